// Figures of the programs' web page in Debian's headless chromium, for
// BENCHMARKS.md: the first prompt after navigation, a key to the cell in
// the DOM, naturals 32767 to the last frame (with the layouts it costs),
// and the bytes the page loads, and the page's bounds for three of them.
// Each timing is interleaved with a
// reference measured in the same run; the ratio of the medians is the
// figure to compare across runs of a shared machine.  Run after the wasm
// build:
//   RTL_WEB_SITE=build/web/site RTL_CHROMIUM=/usr/bin/chromium node bench/web/page_figures.mjs
import {existsSync, readFileSync, statSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';
import {ConsolePage, Site, skipReason, startBrowser} from '../../tests/web/support/browser.js';

const Navigations = 20;
const Keys = 200;
const NaturalsRuns = 5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
}
const ms = (value) => `${value.toFixed(2)} ms`;
const ratio = (a, b) => `${(median(a) / median(b)).toFixed(2)}x`;

const skip = skipReason();
if (skip) {
  console.log(skip);
  process.exit(0);
}

// The page with no program: the page's own HTML, script and style, to its
// load event.
async function pageAlone(session) {
  const page = await session.browser.newPage();
  await page.goto(`${session.server.url}index.html`, {waitUntil: 'load'});
  const loaded = await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
  return {page, loaded};
}

const session = await startBrowser();
try {
  // First prompt after navigation, in a fresh page each time (the browser's
  // cache warm after the first); the reference is the page alone.
  const prompts = [];
  const alone = [];
  let loaded = null;
  for (let i = 0; i < Navigations; ++i) {
    const page = await ConsolePage.open(session, 'perimeter');
    prompts.push((await page.stats()).firstPromptTime);
    if (i === 0) {
      loaded = await page.page.evaluate(() => performance.getEntriesByType('resource')
          .concat(performance.getEntriesByType('navigation'))
          .map((entry) => ({name: entry.name.replace(/^.*\//, ''), bytes: entry.encodedBodySize})));
    }
    await page.close();
    const reference = await pageAlone(session);
    alone.push(reference.loaded);
    await reference.page.close();
  }
  console.log(`first prompt after navigation: median ${ms(median(prompts))}, ` +
              `first (cold) ${ms(prompts[0])}, max ${ms(Math.max(...prompts))}; ` +
              `the page alone to its load event: median ${ms(median(alone))}; ` +
              `ratio ${ratio(prompts, alone)} (${Navigations} navigations each)`);

  // A key to the cell in the DOM: digits typed into a line, Backspace
  // between them so the line never fills.  The reference: the page alone,
  // whose console gets a keydown handler that puts the key into a row
  // straight away, keys alternating between the two pages.
  const typing = await ConsolePage.open(session, 'perimeter');
  const reference = await pageAlone(session);
  await reference.page.evaluate(() => {
    const console = document.getElementById('console');
    const row = document.createElement('div');
    row.className = 'row';
    document.getElementById('screen').append(row);
    window.referenceKeys = [];
    console.addEventListener('keydown', (event) => {
      const started = performance.now();
      event.preventDefault();
      row.textContent = event.key === 'Backspace' ? '' : event.key;
      window.referenceKeys.push(performance.now() - started);
    });
    console.focus();
  });
  for (let i = 0; i < Keys / 2; ++i) {
    await typing.page.bringToFront();
    await typing.page.keyboard.press('Digit7');
    await typing.settled();
    await typing.page.keyboard.press('Backspace');
    await typing.settled();
    await reference.page.bringToFront();
    await reference.page.keyboard.press('Digit7');
    await reference.page.keyboard.press('Backspace');
  }
  const keys = (await typing.stats()).keyToDraw.slice(-Keys);
  const bare = await reference.page.evaluate(() => window.referenceKeys);
  console.log(`key to DOM: median ${ms(median(keys))}, 95th percentile ${ms(percentile(keys, 0.95))} ` +
              `(${keys.length} keys); a bare keydown handler's DOM update: median ${ms(median(bare))}, ` +
              `95th percentile ${ms(percentile(bare, 0.95))} (${bare.length} keys)`);
  await typing.close();
  await reference.page.close();

  // naturals: from Enter's keydown to the animation frame after the draw
  // that follows it, the program's share (up to the draw) and the draw's,
  // and the layouts that the browser made meanwhile.  Interleaved: a pass
  // of 32767, the same pass with every scrollback row laid out, and a pass
  // of 1 (the reference: prompt, echo, line end, pause).
  async function naturals(typed, {layOutScrollback = false} = {}) {
    const page = await ConsolePage.open(session, 'naturals');
    if (layOutScrollback) {
      await page.page.addStyleTag({content: '#scrollback .rows { content-visibility: visible; }'});
    }
    await page.page.keyboard.type(typed);
    await page.settled();
    const before = await page.page.metrics();
    await page.page.keyboard.down('Enter');
    await page.settled();
    await page.page.waitForFunction(() => consoleStats.lastFrameTime > consoleStats.lastDrawTime);
    const after = await page.page.metrics();
    const stats = await page.stats();
    await page.page.keyboard.up('Enter');
    await page.close();
    return {
      total: stats.lastFrameTime - stats.lastKeyTime,
      program: stats.lastDrawTime - stats.lastDrawDuration - stats.lastKeyTime,
      draw: stats.lastDrawDuration,
      layouts: after.LayoutCount - before.LayoutCount,
    };
  }
  const runs = {full: [], laidOut: [], one: []};
  for (let i = 0; i < NaturalsRuns; ++i) {
    runs.full.push(await naturals('32767'));
    runs.laidOut.push(await naturals('32767', {layOutScrollback: true}));
    runs.one.push(await naturals('1'));
  }
  const series = (name, key) => runs[name].map((run) => run[key]);
  const describe = (name) => `median ${ms(median(series(name, 'total')))} ` +
      `(min ${ms(Math.min(...series(name, 'total')))}), the program ${ms(median(series(name, 'program')))}, ` +
      `the draw ${ms(median(series(name, 'draw')))}, layouts ${series(name, 'layouts').join(', ')}`;
  console.log(`naturals 32767, Enter to the frame after the draw: ${describe('full')}`);
  console.log(`  the same with every scrollback row laid out: ${describe('laidOut')}`);
  console.log(`  naturals 1 (reference): ${describe('one')}`);
  console.log(`  ratio 32767 / 1: ${ratio(series('full', 'total'), series('one', 'total'))} ` +
              `(${NaturalsRuns} runs each)`);

  // The page also fetches its service worker on every visit over http (the
  // tests' server leaves it out, so that no cache answers for it): its
  // bytes count, from the site's folder.  After the first visit the worker
  // fetches its copy of the site once: said apart, not in the bound.
  let copied = null;
  if (existsSync(join(Site, 'sw.js'))) {
    loaded.push({name: 'sw.js', bytes: statSync(join(Site, 'sw.js')).size});
    const listed = readFileSync(join(Site, 'sw.js'), 'utf8').match(/const Files = (\[.*\]);/);
    const files = listed ? JSON.parse(listed[1]) : [];
    copied = {files: files.length, bytes: files.reduce(
        (sum, file) => sum + statSync(join(Site, file === './' ? 'index.html' : file)).size, 0)};
  }
  const total = loaded.reduce((sum, entry) => sum + entry.bytes, 0);
  let compressed = 0;
  for (const entry of loaded) {
    const file = entry.name.startsWith('index.html') ? 'index.html' :
                 entry.name.startsWith('perimeter.') ? join('programs', entry.name) : entry.name;
    entry.gzip = gzipSync(readFileSync(join(Site, file)), {level: 9}).length;
    compressed += entry.gzip;
  }
  console.log(`what the page loads for one program: ${total} bytes, ${compressed} gzipped`);
  for (const entry of loaded) {
    console.log(`  ${entry.name.padEnd(28)} ${String(entry.bytes).padStart(7)} ${String(entry.gzip).padStart(7)}`);
  }
  if (copied) {
    console.log(`the service worker's copy of the site, fetched once after the first visit: ` +
                `${copied.bytes} bytes in ${copied.files} requests`);
  }

  // The page's bounds: the first prompt at most 1.2 x the page alone's load
  // event, a key in the DOM in at most 0.3 ms (median), one program's page
  // at most 150,000 bytes as loaded.
  const within = (value, bound) => (value <= bound ? 'within' : 'OVER');
  const promptRatio = median(prompts) / median(alone);
  console.log(`bounds: first prompt ${promptRatio.toFixed(2)} x the page alone (at most 1.2, ` +
              `${within(promptRatio, 1.2)}); key to DOM ${ms(median(keys))} (at most 0.3 ms, ` +
              `${within(median(keys), 0.3)}); one program's page ${total} bytes (at most 150000, ` +
              `${within(total, 150000)})`);
} finally {
  await session.close();
}
