// Keys in the page as a keyboard sends them: the line editor's keys, the
// second byte that an extended key pressed at the pause leaves for the next
// line, and Alt with a code on the numeric keypad.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {ConsolePage, skipReason, startBrowser} from './support/browser.js';

const skip = skipReason();
if (skip) console.log(skip);

describe('keys in the page', {skip: skip || false}, () => {
  let session;
  before(async () => { session = await startBrowser(); });
  after(async () => { await session?.close(); });

  test('the line editor: typing over after Left, Backspace only at the end, Home, End, Esc', async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    try {
      await page.type('123');
      await page.press('ArrowLeft');
      await page.press('ArrowLeft');
      await page.press('Backspace');  // in the middle of the line: nothing
      await page.type('9');           // overwrites the 2
      assert.equal((await page.screen())[0], 'Enter width =  193');
      await page.press('End');
      await page.press('Backspace');
      assert.equal((await page.screen())[0], 'Enter width =  19');
      await page.press('Home');
      await page.type('7');
      await page.press('ArrowRight');
      await page.type('x');           // after the 9, at the end
      assert.equal((await page.screen())[0], 'Enter width =  79x');
      await page.press('Escape');     // erases the line and its echo
      assert.equal((await page.screen())[0], 'Enter width =');
      await page.press('Enter');      // an empty line: the next row, no new prompt
      await page.type('4 1\r');
      assert.deepEqual((await page.screen()).slice(0, 3),
                       ['Enter width =', '4 1', 'Enter height =  Perimeter = 10']);
    } finally {
      await page.close();
    }
  });

  test('Tab and Backspace go to the program, not to the page', async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    try {
      await page.press('Tab');
      assert.equal((await page.screen())[0], 'Enter width =  \u25CB');  // the glyph of byte 9
      assert.equal(await page.page.evaluate(() => document.activeElement.id), 'console');
      await page.press('Backspace');
      assert.equal((await page.screen())[0], 'Enter width =');
    } finally {
      await page.close();
    }
  });

  // A key pressed at the pause: what the next width line then starts with
  // (the key's second byte, as the page's glyph), '' for a key that the
  // pause takes whole.
  const atThePause = [
    [['KeyA'], ''],
    [['Enter'], ''],
    [['F1'], ';'],
    [['F1', 'ShiftLeft'], 'T'],
    [['F1', 'ControlLeft'], '^'],
    [['F1', 'AltLeft'], 'h'],
    [['F10'], 'D'],
    [['F11'], '\u2026'],  // 133
    [['F12'], '\u2020'],  // 134
    [['ArrowUp'], 'H'],
    [['ArrowDown'], 'P'],
    [['ArrowLeft'], 'K'],
    [['ArrowRight'], 'M'],
    [['Home'], 'G'],
    [['End'], 'O'],
    [['PageUp'], 'I'],
    [['PageDown'], 'Q'],
    [['Insert'], 'R'],
    [['Delete'], 'S'],
    [['ArrowLeft', 'ControlLeft'], 's'],      // 115
    [['ArrowUp', 'ControlRight'], '\u00EC'],  // 141, a position 1252 leaves unused
    [['Delete', 'AltLeft'], '\u00A3'],        // 163
    [['KeyA', 'AltLeft'], '\u25B2'],          // 30
    [['Digit1', 'AltLeft'], 'x'],             // 120
    [['Enter', 'AltLeft'], '\u00A6'],         // 166
    [['Tab', 'ShiftLeft'], '\u263C'],         // 15
    [['NumpadDivide'], '5'],                  // 0 then 53: the pause takes the 0
  ];
  test('keys at the pause and the second byte that the next line starts with', async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    try {
      for (const [[code, ...modifiers], second] of atThePause) {
        await page.type('1 1\r');
        await page.press(code, ...modifiers);
        const screen = await page.screen();
        const row = screen.findLastIndex((r) => r.startsWith('Enter width ='));
        assert.equal(screen[row], `Enter width =  ${second}`.trimEnd(),
                     `${[...modifiers, code].join('+')} at the pause`);
        if (second) await page.press('Backspace');
      }
      assert.equal((await page.stats()).state, 'running');
    } finally {
      await page.close();
    }
  });

  test('Alt held with keypad 6 and 5 types A when Alt is released', async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    try {
      await page.page.keyboard.down('AltLeft');
      await page.press('Numpad6');
      await page.press('Numpad5');
      assert.equal((await page.screen())[0], 'Enter width =');
      await page.page.keyboard.up('AltLeft');
      await page.settled();
      assert.equal((await page.screen())[0], 'Enter width =  A');
    } finally {
      await page.close();
    }
  });

  test('Ctrl+C interrupts the program: no report, no exit code', async () => {
    const page = await ConsolePage.open(session, 'naturals');
    try {
      await page.press('KeyC', 'ControlLeft');
      const stats = await page.stats();
      assert.equal(stats.state, 'ended');
      assert.equal(stats.exitCode, null);
      assert.match(await page.status(), /interrupted/);
      assert.ok(!(await page.screen()).some((row) => row.includes('Runtime error')));
    } finally {
      await page.close();
    }
  });
});
