// Writes the characters that the console shows for the 256 bytes, taken from
// the runtime's own table in a built program (its DisplayCharacter export),
// one hexadecimal code point a line: what the console's font must hold.
//   node display_characters.mjs PROGRAM.wasm OUT.txt
import {readFileSync, writeFileSync} from 'node:fs';

const [wasmFile, out] = process.argv.slice(2);
// The table is constant data: no import is called, so each is a stub.
const stub = new Proxy({}, {get: () => () => 0});
const imports = new Proxy({}, {get: () => stub});
const {instance} = await WebAssembly.instantiate(readFileSync(wasmFile), imports);
const characters = new Set();
for (let byte = 0; byte < 256; ++byte) characters.add(instance.exports.DisplayCharacter(byte));
characters.add(0x3F);  // '?', which stands for a character the code page lacks
const lines = [...characters].sort((a, b) => a - b).map((c) => c.toString(16).padStart(4, '0'));
writeFileSync(out, `${lines.join('\n')}\n`);
