// Runs a wasm32-wasi command under Node's WASI, as qemu runs the 32-bit
// programs: node run-wasi.mjs PROGRAM.wasm [ARGS...]. The program sees the
// host's file system from its root (give it absolute paths), and its exit
// status becomes ours.
import { readFile } from 'node:fs/promises';
import { argv, env, exit } from 'node:process';
import { WASI } from 'node:wasi';

const [program, ...args] = argv.slice(2);
if (!program) {
  console.error('usage: node run-wasi.mjs PROGRAM.wasm [ARGS...]');
  exit(2);
}
const wasi = new WASI({
  version: 'preview1',
  args: [program, ...args],
  env,
  preopens: { '/': '/' },
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
exit(wasi.start(instance));
