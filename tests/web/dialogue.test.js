// Each program's dialogue in the page, as a user types it.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';
import {ConsolePage, Site, skipReason, startBrowser} from './support/browser.js';

const skip = skipReason();
// The console's font as the build made it: its glyphs as WOFF2, or the whole
// font where Debian's fonttools were missing.
const ConsoleFont = existsSync(`${Site}/console.woff2`) ? 'console.woff2' : 'DejaVuSansMono.ttf';
if (skip) console.log(skip);

describe('the programs in the page', {skip: skip || false}, () => {
  let session;
  before(async () => { session = await startBrowser(); });
  after(async () => { await session?.close(); });

  // [program, what is typed, the rows the screen then shows from the top]
  const passes = [
    ['perimeter', '5\r3\r', ['Enter width =  5', 'Enter height =  3', 'Perimeter = 16']],
    ['weight', '10 20\r', ['Enter volume =  10 20', 'Enter density =  Weight = 200']],
    ['division', '7\r2\r', ['Enter first number =  7', 'Enter second number =  2', 'Result = 3']],
    ['division', '5\r0\r', ['Enter first number =  5', 'Enter second number =  0',
                           'Error, second number = 0']],
    ['naturals', '12\r', ['Enter N =  12', '123456789101112']],
  ];
  for (const [program, typed, rows] of passes) {
    test(`${program}: ${JSON.stringify(typed)}, a key, and the next prompt`, async () => {
      const page = await ConsolePage.open(session, program);
      try {
        assert.equal((await page.screen())[0], rows[0].slice(0, rows[0].indexOf('=') + 2).trimEnd());
        await page.type(typed);
        assert.deepEqual((await page.screen()).slice(0, rows.length), rows);
        await page.press('Space');
        const screen = await page.screen();
        assert.equal(screen[rows.length], rows[0].slice(0, rows[0].indexOf('=') + 2).trimEnd());
        const stats = await page.stats();
        assert.equal(stats.state, 'running');
        assert.deepEqual(page.errors, []);
      } finally {
        await page.close();
      }
    });
  }

  test('the console: light grey on black, control bytes in the console font the page ships', async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    try {
      await page.press('Tab');
      await page.press('KeyA', 'ControlLeft');
      assert.equal((await page.screen())[0], 'Enter width =  \u25CB\u263A');  // bytes 9 and 1
      const looks = await page.evaluate(async () => {
        await document.fonts.ready;
        const row = document.querySelector('#screen .row');
        const style = getComputedStyle(row);
        const face = [...document.fonts].find((font) => font.family.replace(/"/g, '') === 'Console');
        const loaded = performance.getEntriesByType('resource').map((entry) => entry.name)
            .filter((name) => /\.(woff2|ttf)$/.test(name));
        return {color: style.color, background: getComputedStyle(document.getElementById('console')).backgroundColor,
                family: style.fontFamily.split(',')[0].replace(/"/g, ''), face: face && face.status,
                loaded: loaded.map((name) => name.replace(/^.*\//, ''))};
      });
      assert.deepEqual(looks, {color: 'rgb(170, 170, 170)', background: 'rgb(0, 0, 0)', family: 'Console',
                               face: 'loaded', loaded: [ConsoleFont]});
    } finally {
      await page.close();
    }
  });

  test('the picker starts another program in place of the running one', async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    try {
      await page.type('12');
      await page.click('#picker button[data-program="division"]');
      await page.waitFor(() => window.consoleStats.program === 'division');
      await page.settled();
      assert.deepEqual((await page.screen()).filter(Boolean), ['Enter first number =']);
      assert.match(await page.url(), /program=division/);
      await page.focus('#console');
      await page.type('9\r3\r');
      assert.equal((await page.screen())[2], 'Result = 3');
    } finally {
      await page.close();
    }
  });

  test('table: the first two passes from the generator\'s initial state', async () => {
    const page = await ConsolePage.open(session, 'table');
    try {
      const first = ['|4|8|17|28|8|', '|29|4|28|-6|10|', '|12|-9|-5|-16|32|', '|-36|38|-18|-9|-2|',
                     '|24|25|2|-2|6|', '|-9|34|27|-35|-13|', 'Result = 496'];
      assert.deepEqual((await page.screen()).slice(0, 7), first);
      await page.press('Enter');
      const screen = await page.screen();
      assert.equal(screen[7], '|-33|12|-39|-11|27|');
      assert.equal(screen[13], 'Result = 601');
    } finally {
      await page.close();
    }
  });

  test('naturals 32767: every number once, wrapped at the right edge, the top in the scrollback', async () => {
    const page = await ConsolePage.open(session, 'naturals');
    try {
      await page.type('32767');
      const draws = (await page.stats()).draws;
      await page.down('Enter');
      await page.settled();
      assert.equal((await page.stats()).draws, draws + 1, 'the whole output in one draw');
      await page.up('Enter');
      await page.settled();
      const rows = await page.allRows();
      const prompt = rows.findIndex((row) => row.startsWith('Enter N =  32767'));
      assert.ok(prompt >= 0, 'the prompt is in the scrollback');
      let expected = '';
      for (let n = 1; n <= 32767; ++n) expected += n;
      const lines = Math.ceil(expected.length / 80);
      const printed = rows.slice(prompt + 1, prompt + 1 + lines).join('').trimEnd();
      assert.equal(printed.length, expected.length);
      assert.ok(printed === expected, 'the numbers 1 to 32767 without separators');
      // The line end after 32767 and then the pause: the next row is empty.
      assert.equal(rows[prompt + 1 + lines].trim(), '');
      const scrollback = await page.scrollback();
      assert.ok(scrollback.length >= lines + 1 - 25, `scrollback of ${scrollback.length} rows`);
      await page.press('KeyA');
      assert.equal((await page.screen()).filter((row) => row === 'Enter N =').length, 1);
    } finally {
      await page.close();
    }
  });
});
