// The last steps of a program of the page, after it is linked:
// - its script loses the glue it never calls and its white space, with
//   emscripten's own optimizer (the link keeps the script as it is, since it
//   keeps the debug information for the side file);
// - NAME.wasm.js holds the code as base64 for a page opened from file://,
//   where the browser fetches no file.
//   node finish_program.mjs PROGRAM.js [ACORN_OPTIMIZER.js]
// (the link step of every executable of the wasm build runs it)
import {execFileSync} from 'node:child_process';
import {existsSync, readFileSync, writeFileSync} from 'node:fs';
import {basename} from 'node:path';

const [script, optimizer] = process.argv.slice(2);
if (optimizer && existsSync(optimizer)) {
  // The optimizer loads acorn from Debian's node modules, as emscripten does.
  const modules = [process.env.NODE_PATH, '/usr/share/nodejs'].filter(Boolean).join(':');
  const optimized = execFileSync(process.execPath, [optimizer, script, 'AJSDCE', 'minifyWhitespace'],
                                 {encoding: 'utf8', maxBuffer: 64 << 20,
                                  env: {...process.env, NODE_PATH: modules}});
  writeFileSync(script, optimized);
} else {
  console.log(`${basename(script)}: emscripten's optimizer is missing: the script stays as linked`);
}
const wasm = script.replace(/\.js$/, '.wasm');
const name = basename(script, '.js');
writeFileSync(`${wasm}.js`,
              `// ${name}.wasm as base64, for the page opened from file://.\n` +
              `(self.consoleProgramCode = self.consoleProgramCode || {})[${JSON.stringify(name)}] = ` +
              `${JSON.stringify(readFileSync(wasm).toString('base64'))};\n`);
