// Writes the one self-contained page: the markup of quorvel.html with its
// style, its script, its data block, the icon, the module and the media
// worker's script inlined, and a policy that lets the page run only its own
// style and script, by their hashes, a worker that it starts itself and a
// preview of a file it made.
// The module and the worker's script go in gzipped: the page undoes the
// module after its first paint and the worker's script only once a video is
// chosen, so that the first paint reads a fraction of the page's bytes.
// The style goes in minified and the script (web/page/main.js with the
// modules it imports) bundled and minified by the esbuild that npm ci
// installs at the repository's root, as the worker's script is.
// Refuses a module that imports anything the page does not provide.
//   node make-page.mjs --source web/page --module quorvel.wasm --data page-data.json --icon icon.png
//                      --worker media-worker.min.js --worker-notice notice.json --out quorvel.html
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';

import { bundleScript, loadEsbuild } from './bundle.mjs';

// What the page's module glue (web/page/module.js) gives the module to import: the field operations, and the
// WASI functions a module built with its assertions imports for their
// message.
const kPageImports = {
  quorvel: ['field_text_stage', 'staged_text_copy', 'field_text_write'],
  wasi_snapshot_preview1: ['fd_write', 'fd_seek', 'fd_close'],
};

function fail(message) {
  console.error(`make-page: ${message}`);
  process.exit(1);
}

const { values: options } = parseArgs({
  options: {
    source: { type: 'string' },
    module: { type: 'string' },
    data: { type: 'string' },
    icon: { type: 'string' },
    worker: { type: 'string' },
    'worker-notice': { type: 'string' },
    out: { type: 'string' },
  },
});
for (const name of ['source', 'module', 'data', 'icon', 'worker', 'worker-notice', 'out']) {
  if (!options[name]) fail(`--${name} is missing`);
}

const read = (name) => readFileSync(join(options.source, name), 'utf8');
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const escapeHtml = (text) =>
  text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

// Minified only: no syntax is lowered, so the page runs what its source says.
let style;
let script;
try {
  style = loadEsbuild()
    .transformSync(read('quorvel.css'), {
      loader: 'css',
      minify: true,
      legalComments: 'none',
      logLevel: 'silent',
    })
    .code.trim();
  script = bundleScript(join(options.source, 'main.js')).code.trim();
} catch (error) {
  fail(error.message);
}
const data = readFileSync(options.data, 'utf8').trim();
// Inside a script element, "<!--" would let a later "<script" change where
// the element ends.
for (const [name, text, tags] of [
  ['quorvel.css', style, ['</style']],
  ['main.js', script, ['</script', '<!--']],
  [options.data, data, ['</script', '<!--']],
]) {
  for (const tag of tags) if (text.toLowerCase().includes(tag)) fail(`${name} must not hold ${tag}`);
}
// gzip's header holds no time stamp here, so the page is the same at every build.
const gzippedBase64 = (bytes) => gzipSync(bytes, { level: 9 }).toString('base64');
const worker = gzippedBase64(readFileSync(options.worker));
const notice = JSON.parse(readFileSync(options['worker-notice'], 'utf8'));

const moduleBytes = readFileSync(options.module);
let module;
try {
  module = new WebAssembly.Module(moduleBytes);
} catch (error) {
  fail(`${options.module} is no WebAssembly module: ${error.message}`);
}
const missing = WebAssembly.Module.imports(module)
  .filter(({ module: from, name, kind }) => kind !== 'function' || !(kPageImports[from] || []).includes(name))
  .map(({ module: from, name, kind }) => `${from}.${name} (${kind})`);
if (missing.length > 0)
  fail(`${options.module} imports what the page does not provide: ${missing.join(', ')}`);

const { caption } = JSON.parse(data);

const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  'img-src data:',
  // The media worker, started from the page's own block of its script
  // through an object URL, only once a video is chosen.
  'worker-src blob:',
  // The file made, played from its object URL before it is saved.
  'media-src blob:',
].join('; ');

const fill = {
  POLICY: policy,
  CAPTION: escapeHtml(caption),
  ICON: readFileSync(options.icon).toString('base64'),
  STYLE: style,
  MODULE: gzippedBase64(moduleBytes),
  DATA: data,
  SCRIPT: script,
  WORKER: worker,
  LIBRARY: escapeHtml(`${notice.name} ${notice.version}`),
  LICENSE: escapeHtml(notice.license),
  LIBRARY_SOURCE: escapeHtml(notice.source),
};
const page = read('quorvel.html').replace(/@([A-Z_]+)@/g, (whole, name) => {
  if (!(name in fill)) fail(`unknown placeholder ${whole}`);
  return fill[name];
});
writeFileSync(options.out, page);
