// Writes the page's media worker as one minified script: web/worker/main.js
// with the modules it imports and what it uses of the media library, tree-shaken by esbuild, both as
// package-lock.json pins them. The script starts with the library's name,
// version, licence and where its source is, and --notice writes them as JSON
// for the page to show.
//   node bundle-media-worker.mjs --entry web/worker/main.js --out media-worker.min.js --notice notice.json
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { bundleScript } from './bundle.mjs';

function fail(message) {
  console.error(`bundle-media-worker: ${message}`);
  process.exit(1);
}

const { values: options } = parseArgs({
  options: { entry: { type: 'string' }, out: { type: 'string' }, notice: { type: 'string' } },
});
for (const name of ['entry', 'out', 'notice']) if (!options[name]) fail(`--${name} is missing`);

const require = createRequire(resolve(options.entry));

// The package.json of an installed package, above the file it resolves to
// (the package exports nothing else).
function packageOf(name) {
  for (let folder = dirname(require.resolve(name)); folder !== dirname(folder); folder = dirname(folder)) {
    try {
      const found = JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8'));
      if (found.name === name) return found;
    } catch {
      // not this folder
    }
  }
  throw new Error(`no package.json of ${name}`);
}

// From the node_modules that npm ci installs at the repository's root.
let library;
try {
  library = packageOf('mediabunny');
} catch (error) {
  fail(`${error.message}: run 'npm ci' at the repository's root`);
}
const notice = {
  name: library.name,
  version: library.version,
  license: library.license,
  source: library.repository.url.replace(/^git\+/, '').replace(/\.git$/, ''),
};

let code;
try {
  ({ code } = bundleScript(options.entry, {
    target: 'es2022',
    legalComments: 'eof', // the library's copyright and licence header, once
    banner: `/* ${notice.name} ${notice.version}, ${notice.license}; source: ${notice.source} */`,
  }));
} catch (error) {
  fail(error.message);
}
writeFileSync(options.out, code);
writeFileSync(options.notice, `${JSON.stringify(notice)}\n`);
