// Joins the page's ES modules into one classic script, so that the page runs
// where module scripts are refused (a folder opened from file://) and loads
// one script instead of several.  The modules import only from each other
// with named imports, and are given in an order where each comes after what
// it imports; their imports are dropped and their exports become plain
// declarations inside one function scope.
//   node bundle_scripts.mjs OUT.js MODULE.js...
import {readFileSync, writeFileSync} from 'node:fs';
import {basename} from 'node:path';

const [out, ...modules] = process.argv.slice(2);
const parts = modules.map((file) => {
  const source = readFileSync(file, 'utf8')
      .replace(/^import \{[^}]*\} from '\.\/[a-z_]+\.js';\n/gm, '')
      .replace(/^export (const|let|function|class|async function) /gm, '$1 ');
  if (/^\s*(import|export)\b/m.test(source)) {
    throw new Error(`${file}: an import or export that the bundle cannot take`);
  }
  return `// ---- ${basename(file)}\n${source}`;
});
writeFileSync(out, `// The page's script, made from its modules at build time.\n(() => {\n'use strict';\n${parts.join('\n')}})();\n`);
