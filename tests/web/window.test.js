// Any window: from a phone's width to a 4K screen, all 80 x 25 cells are in
// view, the page never scrolls sideways, and with the scrollback full its
// scrollbar covers no column: the 80th character of a row is inside the
// console's visible box, by the geometry the browser laid out.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {ConsolePage, skipReason, startBrowser, unlessNarrow} from './support/browser.js';

const skip = skipReason();
if (skip) console.log(skip);

// Where the console's cells are against the window and the console's own
// visible box (its padding box less the scrollbar), in CSS pixels.
function geometry() {
  const console = document.getElementById('console');
  const box = console.getBoundingClientRect();
  const visible = {left: box.left + console.clientLeft, top: box.top + console.clientTop};
  visible.right = visible.left + console.clientWidth;
  visible.bottom = visible.top + console.clientHeight;
  const rows = [...document.querySelectorAll('#screen .row')];
  // The 80th character of the last row that fills all 80 columns.
  const full = rows.filter((row) => row.textContent.trimEnd().length === 80).pop();
  let last = null;
  if (full) {
    const walker = document.createTreeWalker(full, NodeFilter.SHOW_TEXT);
    let seen = 0;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (seen + node.length >= 80) {
        const range = document.createRange();
        range.setStart(node, 79 - seen);
        range.setEnd(node, 80 - seen);
        const rect = range.getBoundingClientRect();
        last = {left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom,
                character: range.toString()};
        break;
      }
      seen += node.length;
    }
  }
  const first = rows[0].getBoundingClientRect();
  const bottom = rows[rows.length - 1].getBoundingClientRect();
  return {
    window: {width: document.documentElement.clientWidth, height: window.innerHeight},
    scrollWidth: document.documentElement.scrollWidth,
    scrollback: document.querySelectorAll('#scrollback .row').length,
    visible, last, screenTop: first.top, screenBottom: bottom.bottom,
    cellHeight: first.height,
    scrollTop: console.scrollTop, scrollHeight: console.scrollHeight,
    // The page scrolls to the end at the frame after a draw: that frame has come.
    framed: window.consoleStats.lastFrameTime >= window.consoleStats.lastDrawTime,
  };
}

describe('the console in any window', {skip: skip || false}, () => {
  let session;
  before(async () => { session = await startBrowser(); });
  after(async () => { await session?.close(); });

  for (const [width, height] of [[320, 480], [1280, 900], [3840, 2160]]) {
    test(`${width} x ${height}: every cell in view, column 80 beside the scrollbar, no sideways scrolling`,
         {skip: unlessNarrow(width)}, async () => {
      const page = await ConsolePage.open(session, 'naturals');
      try {
        await page.viewport(width, height);
        // Six passes of 32767 fill the scrollback's 10000 rows.
        for (let pass = 0; pass < 6; ++pass) {
          await page.type('32767\r');
          await page.press('Space');
        }
        await page.type('32767\r');
        // The last rows are scrolled into view at the next frame.
        await page.waitFor(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)))));
        const g = await page.evaluate(geometry);
        const at = `in ${JSON.stringify(g)}`;
        assert.equal(g.scrollback, 10000, `a full scrollback ${at}`);
        assert.ok(g.framed, `measured after the frame that follows the last draw ${at}`);
        assert.ok(g.scrollWidth <= g.window.width, `no sideways scrolling ${at}`);
        assert.ok(g.last && /[0-9]/.test(g.last.character), `a full row of digits ${at}`);
        assert.ok(g.last.left >= g.visible.left && g.last.right <= g.visible.right + 0.5,
                  `the 80th cell inside the console's visible box ${at}`);
        assert.ok(g.last.right <= g.window.width, `the 80th cell inside the window ${at}`);
        // A scroll position is a whole pixel in WebKit, so the rows may sit
        // up to a pixel off the box's fractional edges.
        assert.ok(g.screenTop >= g.visible.top - 1 && g.screenBottom <= g.visible.bottom + 1,
                  `the 25 rows of the screen in the console's visible box ${at}`);
        assert.ok(g.visible.top >= 0 && g.visible.bottom <= g.window.height,
                  `the console inside the window ${at}`);
        assert.ok(g.cellHeight >= 4, `cells of a visible size ${at}`);
      } finally {
        await page.close();
      }
    });
  }

  // Zoomed out, the browser draws the scrollbar at the screen's size, so the
  // page sees it wider (45 CSS px at 33 % in chromium): the room beside
  // column 80 follows it.  CSS zoom on the page stands for the browser's, and
  // a resize event for the one the browser sends when its zoom changes.
  for (const zoom of [0.5, 0.33, 0.25]) {
    test(`zoomed out to ${Math.round(zoom * 100)} %: column 80 beside the scrollbar`, async () => {
      const page = await ConsolePage.open(session, 'naturals');
      try {
        await page.viewport(1280, 900);
        await page.type('2000\r');
        await page.evaluate((z) => {
          document.documentElement.style.zoom = String(z);
          window.dispatchEvent(new Event('resize'));
        }, zoom);
        await page.waitFor(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)))));
        // The zoomed page's boxes are not in the window's pixels: the check is
        // that the console's rows need no more width than it shows.
        const g = {...await page.evaluate(geometry), ...await page.evaluate(() => {
          const console = document.getElementById('console');
          return {scrollbar: console.offsetWidth - console.clientWidth,
                  hidden: console.scrollWidth - console.clientWidth};
        })};
        const at = `in ${JSON.stringify(g)}`;
        assert.ok(g.last && /[0-9]/.test(g.last.character), `a full row of digits ${at}`);
        assert.ok(g.hidden <= 0, `no cell past the console's visible box ${at}`);
        assert.ok(g.scrollWidth <= g.window.width, `no sideways scrolling ${at}`);
      } finally {
        await page.close();
      }
    });
  }

  test('the cell size follows the window: larger in a larger window', async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    try {
      const cell = () => page.evaluate(() => document.querySelector('#screen .row').getBoundingClientRect().height);
      await page.viewport(480, 700);
      const small = await cell();
      await page.viewport(1000, 800);
      const large = await cell();
      assert.ok(large > small * 1.5, `${small} px in 480 px, ${large} px in 1000 px`);
    } finally {
      await page.close();
    }
  });
});
