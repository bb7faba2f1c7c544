// Pastes and screen readers: the clipboard's text goes to the program as
// typed keys (a line end as Enter) up to the stated bound, the keys that
// paste never reach the program, and the program's finished lines reach a
// polite live region, each once.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {ConsolePage, skipReason, startBrowser, unlessAble} from './support/browser.js';

const skip = skipReason();
if (skip) console.log(skip);
const noClipboard = unlessAble('clipboard');
if (!skip && noClipboard) console.log(`Ctrl+V and Shift+Insert not checked: ${noClipboard}`);

// A paste as the browser's own paste (its menu, a long press) sends it.
// Firefox fills the event's data from dataType and data, not clipboardData.
function pasteEvent(text) {
  const data = new DataTransfer();
  data.setData('text/plain', text);
  document.getElementById('console').dispatchEvent(new ClipboardEvent('paste', {
    clipboardData: data, dataType: 'text/plain', data: text, bubbles: true, cancelable: true}));
}

describe('pastes and the live region', {skip: skip || false}, () => {
  let session;
  before(async () => { session = await startBrowser(); });
  after(async () => { await session?.close(); });

  test('a paste of "5 3\\n" gives Perimeter = 16; longer than the key queue, it arrives in order', async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    try {
      await page.evaluate(pasteEvent, '5 3\n');
      await page.settled();
      assert.deepEqual((await page.screen()).slice(0, 2), ['Enter width =  5 3', 'Enter height =  Perimeter = 16']);
      await page.press('Space');
      // 244 characters, 488 key events: more than the program's queue holds.
      await page.evaluate(pasteEvent, `4${' '.repeat(120)}\r\n${' '.repeat(120)}2\r\n`);
      await page.settled();
      const rows = await page.allRows();
      assert.ok(rows.some((row) => row.startsWith('Perimeter = 12')), rows.join('\n'));
      assert.equal((await page.status()), 'perimeter is running.');
    } finally {
      await page.close();
    }
  });

  test('a paste past 4096 characters is cut there, and the status line says so', async () => {
    for (const [length, said] of [[5000, '904 were dropped'], [4097, '1 was dropped']]) {
      const page = await ConsolePage.open(session, 'perimeter');
      try {
        await page.evaluate(pasteEvent, '7'.repeat(length));
        await page.settled();
        assert.equal(await page.status(), `The paste was cut to its first 4096 characters: ${said}.`);
        assert.equal((await page.stats()).state, 'running');
      } finally {
        await page.close();
      }
    }
  });

  for (const [code, modifier, needs] of [['KeyV', 'ControlLeft', 'clipboard'], ['Insert', 'ShiftLeft', 'shiftInsertPaste']]) {
    test(`${modifier}+${code} pastes the clipboard; the program never sees the keys`,
         {skip: noClipboard || unlessAble(needs) || false}, async () => {
      const page = await ConsolePage.open(session, 'perimeter');
      try {
        await page.setClipboard('5 3\n');
        await page.press(code, modifier);
        assert.deepEqual((await page.screen()).slice(0, 2), ['Enter width =  5 3', 'Enter height =  Perimeter = 16']);
        await page.press('Space');
        await page.setClipboard('8');
        await page.press(code, modifier);
        assert.equal((await page.screen())[2], 'Enter width =  8');
      } finally {
        await page.close();
      }
    });
  }

  test('the live region holds the finished lines, each once, and not the line being typed', async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    const spoken = () => page.evaluate(() => {
      const region = document.getElementById('spoken');
      return {live: region.getAttribute('aria-live'), role: region.getAttribute('role'),
              lines: [...region.children].map((line) => line.textContent)};
    });
    try {
      await page.type('5\r');
      await page.type('3');
      assert.deepEqual(await spoken(), {live: 'polite', role: 'log', lines: ['Enter width =  5']});
      await page.type('\r');
      await page.press('Space');
      await page.type('2');
      assert.deepEqual((await spoken()).lines, ['Enter width =  5', 'Enter height =  3', 'Perimeter = 16']);
      // A run's last line is finished when the run ends.
      await page.press('KeyC', 'ControlLeft');
      assert.deepEqual((await spoken()).lines,
                       ['Enter width =  5', 'Enter height =  3', 'Perimeter = 16', 'Enter width =  2']);
    } finally {
      await page.close();
    }
  });
});
