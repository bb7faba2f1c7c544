// The site with no web server and with no network: opened from file:// (a
// downloaded folder) it runs every program; after one visit over http its
// service worker serves it with the server gone, and a new build on the
// server replaces the one it keeps.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';
import {ConsolePage, Site, skipReason, startBrowser} from './support/browser.js';
import {serveSite} from './support/site_server.js';

const skip = skipReason();
if (skip) console.log(skip);

// [program, what is typed, a row the screen then shows]
const dialogues = [
  ['perimeter', '5\r3\r', 'Perimeter = 16'],
  ['weight', '10 20\r', 'Enter density =  Weight = 200'],
  ['division', '7\r2\r', 'Result = 3'],
  ['naturals', '12\r', '123456789101112'],
  ['table', '', '|4|8|17|28|8|'],
];

// A copy of the site in a folder of its own, served over http with its
// service worker, for a test to change or stop.
async function servedCopy() {
  const dir = mkdtempSync(join(tmpdir(), 'console-site-'));
  cpSync(Site, dir, {recursive: true});
  const server = await serveSite(dir, {serviceWorker: true});
  return {dir, server, url: server.url};
}

// Until a check in the page, which may wait for a promise, is true.
async function until(page, check, what) {
  const deadline = Date.now() + 20000;
  while (!(await page.evaluate(check))) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Until the service worker controls the page and keeps the site.
function keptOffline(page) {
  return until(page, async () => Boolean(navigator.serviceWorker.controller) &&
                                 (await caches.keys()).some((name) => name.startsWith('console-site-')),
               'the service worker');
}

// The copy's service worker gets another build number: the next visit
// finds a new build on the server.
function nextBuildNumber(copy) {
  const worker = join(copy.dir, 'sw.js');
  writeFileSync(worker, readFileSync(worker, 'utf8').replace(/const Build = "([0-9a-f]+)"/, 'const Build = "$1-next"'));
}

describe('the site without a server', {skip: skip || false}, () => {
  let session;
  const copies = [];
  before(async () => { session = await startBrowser(); });

  // A visit, served from the build kept, that brings the new build in.
  async function visitBringsNewBuild(copy) {
    const page = await ConsolePage.open(session, 'perimeter', {site: copy.url});
    try {
      await until(page, async () => {
        const names = await caches.keys();
        return names.length === 1 && names[0].endsWith('-next');
      }, 'the new build');
    } finally {
      await page.close();
    }
  }

  // A served copy of the site and the page of a first visit, once the
  // service worker keeps the site; null, the test skipped, where the
  // engine has no service workers.  The caller closes the page.
  async function visitedOnce(t) {
    const copy = await servedCopy();
    copies.push(copy);
    const first = await ConsolePage.open(session, 'perimeter', {site: copy.url});
    try {
      if (!(await first.evaluate(() => 'serviceWorker' in navigator))) {
        t.skip(`${session.engine} has no service workers here`);
        await first.close();
        return null;
      }
      await keptOffline(first);
    } catch (error) {
      await first.close();
      throw error;
    }
    return {copy, first};
  }
  after(async () => {
    await session?.close();
    for (const copy of copies) rmSync(copy.dir, {recursive: true, force: true});
  });

  test('opened from file://, every program runs', async () => {
    const site = `${pathToFileURL(Site).href}/`;
    for (const [program, typed, shown] of dialogues) {
      const page = await ConsolePage.open(session, program, {site});
      try {
        assert.equal((await page.stats()).state, 'running', `${program} from ${site}`);
        await page.type(typed);
        assert.ok((await page.screen()).includes(shown), `${program}: ${shown}`);
        assert.deepEqual(page.errors, []);
      } finally {
        await page.close();
      }
    }
  });

  test('after one visit over http, a second load with the server gone runs the programs', async (t) => {
    const visit = await visitedOnce(t);
    if (!visit) return;
    const {copy, first} = visit;
    await first.close();
    await copy.server.close();
    await assert.rejects(fetch(copy.url), 'the server is gone');

    const page = await ConsolePage.open(session, 'perimeter', {site: copy.url});
    try {
      await page.type('5 3\r');
      assert.equal((await page.screen())[1], 'Enter height =  Perimeter = 16');
      // Another program than the one visited.
      await page.click('#picker button[data-program="weight"]');
      await page.waitFor(() => window.consoleStats.program === 'weight');
      await page.settled();
      await page.focus('#console');
      await page.type('10 20\r');
      assert.equal((await page.screen())[1], 'Enter density =  Weight = 200');
    } finally {
      await page.close();
    }
  });

  // The page of the first visit, still open when a new build comes (brought
  // in by another visit): its next run loads the page anew, so that it runs
  // the new build's program, not the old one it holds.
  test('a page open when a new build takes over runs the new build next', async (t) => {
    const visit = await visitedOnce(t);
    if (!visit) return;
    const {copy, first} = visit;
    try {
      // A new build whose perimeter is another program.
      for (const ext of ['js', 'wasm', 'wasm.js']) {
        cpSync(join(copy.dir, 'programs', `weight.${ext}`), join(copy.dir, 'programs', `perimeter.${ext}`));
      }
      nextBuildNumber(copy);
      await visitBringsNewBuild(copy);
      await until(first, async () => (await navigator.serviceWorker.getRegistration())?.active?.scriptURL &&
                                      (await caches.keys()).every((name) => name.endsWith('-next')),
                  'the new build in the first page');
      await first.press('KeyC', 'ControlLeft');
      await first.click('#again');
      // The page loads anew: a look while it does may find no page to ask.
      const deadline = Date.now() + 20000;
      const started = () => first.evaluate(() => window.consoleStats?.state === 'running' &&
                                                  window.consoleStats.waiting).catch(() => false);
      while (!(await started())) {
        if (Date.now() > deadline) throw new Error('timed out waiting for the run again');
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      assert.equal((await first.screen())[0], 'Enter volume =');
    } finally {
      await first.close();
      await copy.server.close().catch(() => {});
    }
  });

  test('a new build on the server takes the place of the one kept', async (t) => {
    const visit = await visitedOnce(t);
    if (!visit) return;
    const {copy, first} = visit;
    const title = (page) => page.evaluate(() => document.title);
    try {
      await first.close();
      // A new build: another page and another build number in the worker.
      const index = join(copy.dir, 'index.html');
      writeFileSync(index, readFileSync(index, 'utf8').replace('<title>Console exercises', '<title>New build'));
      nextBuildNumber(copy);

      // The next visit is served from the old build, and brings the new one in.
      await visitBringsNewBuild(copy);
      const third = await ConsolePage.open(session, 'perimeter', {site: copy.url});
      try {
        assert.equal(await title(third), 'New build');
        assert.equal((await third.stats()).state, 'running');
      } finally {
        await third.close();
      }
    } finally {
      await copy.server.close().catch(() => {});
    }
  });
});
