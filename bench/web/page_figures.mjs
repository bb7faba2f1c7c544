// Figures of the programs' web page in Debian's headless chromium, for
// BENCHMARKS.md: the first prompt after navigation, a key to the cell in
// the DOM, naturals 32767 to the last frame (with the layouts it costs),
// and the bytes the page loads.  Run after the wasm build:
//   RTL_WEB_SITE=build/web/site RTL_CHROMIUM=/usr/bin/chromium node bench/web/page_figures.mjs
import {ConsolePage, skipReason, startBrowser} from '../../tests/web/support/browser.js';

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

const skip = skipReason();
if (skip) {
  console.log(skip);
  process.exit(0);
}
const session = await startBrowser();
try {
  // First prompt after navigation, in a fresh page each time (the browser's
  // cache warm after the first).
  const prompts = [];
  let loaded = null;
  for (let i = 0; i < Navigations; ++i) {
    const page = await ConsolePage.open(session, 'perimeter');
    const stats = await page.stats();
    prompts.push(stats.firstPromptTime);
    if (i === 0) {
      loaded = await page.page.evaluate(() => performance.getEntriesByType('resource')
          .concat(performance.getEntriesByType('navigation'))
          .map((entry) => ({name: entry.name.replace(/^.*\//, ''), bytes: entry.encodedBodySize})));
    }
    await page.close();
  }
  console.log(`first prompt after navigation: median ${ms(median(prompts))}, ` +
              `first (cold) ${ms(prompts[0])}, max ${ms(Math.max(...prompts))} (${Navigations} navigations)`);

  // A key to the cell in the DOM: digits typed into a line, Backspace
  // between them so the line never fills.
  const typing = await ConsolePage.open(session, 'perimeter');
  for (let i = 0; i < Keys / 2; ++i) {
    await typing.page.keyboard.press('Digit7');
    await typing.settled();
    await typing.page.keyboard.press('Backspace');
    await typing.settled();
  }
  const keys = (await typing.stats()).keyToDraw.slice(-Keys);
  console.log(`key to DOM: median ${ms(median(keys))}, 95th percentile ${ms(percentile(keys, 0.95))} ` +
              `(${keys.length} keys)`);
  await typing.close();

  // naturals 32767: from Enter to the animation frame after the last draw,
  // and the layouts that the browser made meanwhile.
  const runs = [];
  const drawing = [];
  const layouts = [];
  for (let i = 0; i < NaturalsRuns; ++i) {
    const page = await ConsolePage.open(session, 'naturals');
    await page.page.keyboard.type('32767');
    await page.settled();
    const before = await page.page.metrics();
    await page.page.keyboard.press('Enter');
    await page.settled();
    await page.page.waitForFunction(() => consoleStats.lastFrameTime > consoleStats.lastDrawTime);
    const after = await page.page.metrics();
    const stats = await page.stats();
    runs.push(stats.lastFrameTime - stats.lastKeyTime);
    drawing.push(stats.longestDraw);
    layouts.push(after.LayoutCount - before.LayoutCount);
    await page.close();
  }
  console.log(`naturals 32767, Enter to the last frame: median ${ms(median(runs))}, ` +
              `min ${ms(Math.min(...runs))}, of which the draw ${ms(median(drawing))}; ` +
              `layouts ${layouts.join(', ')} (${NaturalsRuns} runs)`);

  const total = loaded.reduce((sum, entry) => sum + entry.bytes, 0);
  console.log(`what the page loads for one program: ${total} bytes`);
  for (const entry of loaded) console.log(`  ${entry.name.padEnd(28)} ${entry.bytes}`);
} finally {
  await session.close();
}
