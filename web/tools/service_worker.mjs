// Writes the site's service worker (sw.js) from its template: the list of
// the site's files and a build number, a hash of their names and contents,
// so that every new build gives a new worker.  The files a page opened from
// file:// alone loads (NAME.wasm.js) stay out.  sw.js is written only when
// it changes.
//   node service_worker.mjs SITE_DIR TEMPLATE.js
import {createHash} from 'node:crypto';
import {existsSync, readdirSync, readFileSync, writeFileSync} from 'node:fs';
import {join, relative, sep} from 'node:path';

const [site, template] = process.argv.slice(2);

function filesIn(dir) {
  return readdirSync(dir, {withFileTypes: true}).flatMap((entry) => {
    const path = join(dir, entry.name);
    return entry.isDirectory() ? filesIn(path) : [relative(site, path).split(sep).join('/')];
  });
}
const files = filesIn(site).filter((file) => file !== 'sw.js' && !file.endsWith('.wasm.js')).sort();
const hash = createHash('sha256');
for (const file of files) hash.update(`${file}\0`).update(readFileSync(join(site, file)));
const build = hash.digest('hex').slice(0, 16);
// The site's address alone stands for its index.html too.
const listed = files.includes('index.html') ? ['./', ...files] : files;
const worker = readFileSync(template, 'utf8')
    .replace("'@BUILD@'", JSON.stringify(build))
    .replace("['@FILES@']", JSON.stringify(listed));
const out = join(site, 'sw.js');
if (!existsSync(out) || readFileSync(out, 'utf8') !== worker) writeFileSync(out, worker);
