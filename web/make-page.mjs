// Writes the one self-contained page: the markup of quorvel.html with its
// style, its script, the icon and the module inlined, and a policy that lets
// the page run only its own style and script, by their hashes.
//   node make-page.mjs --source DIR --module quorvel.wasm --icon icon.png --out quorvel.html
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

const { values: options } = parseArgs({
  options: {
    source: { type: 'string' },
    module: { type: 'string' },
    icon: { type: 'string' },
    out: { type: 'string' },
  },
});
for (const name of ['source', 'module', 'icon', 'out']) {
  if (!options[name]) throw new Error(`make-page: --${name} is missing`);
}

const read = (name) => readFileSync(join(options.source, name), 'utf8');
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const escapeHtml = (text) =>
  text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

const style = read('quorvel.css').trim();
const script = read('quorvel.js').trim();
for (const [name, text, tag] of [['quorvel.css', style, '</style'], ['quorvel.js', script, '</script']]) {
  if (text.toLowerCase().includes(tag)) throw new Error(`make-page: ${name} must not hold ${tag}`);
}
const moduleBytes = readFileSync(options.module);

// The caption comes from the module, which holds the dialog's table.
const { instance } = await WebAssembly.instantiate(moduleBytes, {
  quorvel: { field_text_length: () => 0, field_text_copy: () => {}, field_text_write: () => {} },
});
instance.exports._initialize();
const memory = new Uint8Array(instance.exports.memory.buffer);
const captionStart = instance.exports.quorvel_caption();
const caption = new TextDecoder().decode(memory.subarray(captionStart, memory.indexOf(0, captionStart)));

const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  'img-src data:',
].join('; ');

const fill = {
  POLICY: policy,
  CAPTION: escapeHtml(caption),
  ICON: readFileSync(options.icon).toString('base64'),
  STYLE: style,
  MODULE: moduleBytes.toString('base64'),
  SCRIPT: script,
};
const page = read('quorvel.html').replace(/@([A-Z]+)@/g, (whole, name) => {
  if (!(name in fill)) throw new Error(`make-page: unknown placeholder ${whole}`);
  return fill[name];
});
writeFileSync(options.out, page);
