// The page's and the worker's bundling: their ES modules, and what the
// worker uses of the media library, as one minified script each, by the
// esbuild that npm ci installs at the repository's root (package-lock.json
// pins it). Nothing is lowered for older browsers beyond `target`.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

// esbuild, or a message saying how to install it.
export function loadEsbuild() {
  try {
    return require('esbuild');
  } catch (error) {
    throw new Error(`${error.message}: run 'npm ci' at the repository's root`, { cause: error });
  }
}

// The script of an entry module with every module it imports, as an
// immediately invoked function: its text, and the files it read.
export function bundleScript(entry, { banner = '', legalComments = 'none', target = 'esnext' } = {}) {
  const result = loadEsbuild().buildSync({
    entryPoints: [entry],
    bundle: true,
    write: false,
    minify: true,
    format: 'iife',
    platform: 'browser',
    target,
    legalComments,
    banner: banner ? { js: banner } : {},
    metafile: true,
    logLevel: 'silent',
  });
  return { code: result.outputFiles[0].text, inputs: Object.keys(result.metafile.inputs) };
}
