// ./run web as a user runs it: it says the page's address on 127.0.0.1,
// taking a free port when the one asked for is taken, and the page it
// serves there runs a program picked in the picker.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {createServer} from 'node:net';
import {fileURLToPath} from 'node:url';
import {ConsolePage, skipReason, startBrowser} from './support/browser.js';

const Run = fileURLToPath(new URL('../../run', import.meta.url));

// ./run web installs what is missing; a test leaves that to ./test.
function missingPackages() {
  const asRoot = process.getuid?.() === 0 ? ['python3-fonttools', 'python3-brotli'] : [];
  return ['cmake', 'ninja-build', 'emscripten', 'fonts-dejavu-core', ...asRoot].filter((name) => {
    try {
      return !execFileSync('dpkg-query', ['-W', '-f=${Status}', name], {encoding: 'utf8'})
          .includes('ok installed');
    } catch {
      return true;
    }
  });
}

let skip = skipReason();
if (!skip && missingPackages().length) skip = `browser tests skipped: ./run web would install ${missingPackages().join(' ')}`;
if (skip) console.log(skip);

// Runs ./run web PORT until its first line of output; the server and that line.
function runWeb(port) {
  const server = spawn(Run, ['web', String(port)], {stdio: ['ignore', 'pipe', 'pipe']});
  let output = '';
  const said = new Promise((resolve, reject) => {
    server.stdout.on('data', (data) => {
      output += data;
      if (output.includes('\n')) resolve(output.split('\n')[0]);
    });
    server.on('exit', (code) => reject(new Error(`./run web ended with ${code}: ${output}`)));
  });
  return {server, said};
}

// Fetches a URL until the server answers (it says the address before it
// listens).
async function fetchServed(url) {
  for (let attempt = 0; ; ++attempt) {
    try {
      return await fetch(url);
    } catch (error) {
      if (attempt === 100) throw error;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
}

describe('./run web', {skip: skip || false}, () => {
  let session;
  let taken;
  let run;
  before(async () => {
    session = await startBrowser();
    taken = createServer();
    await new Promise((resolve) => taken.listen(0, '127.0.0.1', resolve));
  });
  after(async () => {
    if (run && run.server.exitCode === null) {
      const ended = new Promise((resolve) => run.server.on('exit', resolve));
      run.server.kill();
      await ended;
    }
    await new Promise((resolve) => taken.close(resolve));
    await session?.close();
  });

  test('a taken port gives way to a free one, which it names; the page runs a program picked there', async () => {
    const takenPort = taken.address().port;
    run = runWeb(takenPort);
    const line = await run.said;
    const address = line.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
    assert.ok(address, `the address in "${line}"`);
    assert.notEqual(Number(address[1]), takenPort);
    const url = address[0];

    const wasm = await fetchServed(`${url}programs/naturals.wasm`);
    assert.equal(wasm.status, 200);
    assert.equal(wasm.headers.get('content-type'), 'application/wasm');

    // Only this machine reaches it: another loopback address is refused.
    await assert.rejects(fetch(`http://127.0.0.2:${address[1]}/`));

    const console = await ConsolePage.visit(session, url);
    try {
      await console.click('#picker button[data-program="naturals"]');
      await console.settled();
      await console.focus('#console');
      await console.type('3\r');
      assert.deepEqual((await console.screen()).slice(0, 2), ['Enter N =  3', '123']);
      assert.deepEqual(console.errors, []);
    } finally {
      await console.close();
    }
  });
});
