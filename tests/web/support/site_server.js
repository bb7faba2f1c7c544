// A static file server for the page's folder on 127.0.0.1, on a port the
// system picks; the tests and benchmarks start one and close it.  prelude:
// a function giving a script for the head of each HTML page served (for an
// engine whose driver cannot run one before the page's own), or ''.  The
// page gets a tag that loads it from /harness-prelude.js, never stored, so
// that a page the site's service worker serves from its cache still runs
// the script of the moment.  The service worker (sw.js) is served only when
// serviceWorker is set: otherwise its cache would answer in place of the
// server, and a page would keep what was served first.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, sep} from 'node:path';

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.ttf': 'font/ttf', '.woff2': 'font/woff2',
};
const PreludePath = '/harness-prelude.js';

export async function serveSite(root, {prelude = () => '', serviceWorker = false} = {}) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (path === PreludePath) {
      response.writeHead(200, {'Content-Type': Types['.js'], 'Cache-Control': 'no-store'});
      response.end(prelude());
      return;
    }
    if (path === '/sw.js' && !serviceWorker) {
      response.writeHead(404).end();
      return;
    }
    const file = join(root, path.endsWith('/') ? join(path, 'index.html') : path);
    if (!file.startsWith(root + sep) && file !== root) {
      response.writeHead(403).end();
      return;
    }
    try {
      let body = await readFile(file);
      if (extname(file) === '.html' && prelude()) {
        const text = body.toString('utf8');
        const head = text.indexOf('<head>');
        const at = head < 0 ? 0 : head + '<head>'.length;
        body = Buffer.from(`${text.slice(0, at)}<script src="${PreludePath}"></script>${text.slice(at)}`);
      }
      response.writeHead(200, {'Content-Type': Types[extname(file)] || 'application/octet-stream',
                               'Content-Length': body.length});
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
