// Keys in the page as a keyboard sends them: the line editor's keys, the
// second byte that an extended key pressed at the pause leaves for the next
// line, and Alt with a code on the numeric keypad.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {ConsolePage, skipReason, startBrowser, unlessAble} from './support/browser.js';

const skip = skipReason();
if (skip) console.log(skip);

describe('keys in the page', {skip: skip || false}, () => {
  let session;
  before(async () => { session = await startBrowser(); });
  after(async () => { await session?.close(); });

  test('the line editor: typing over after Left, Backspace only at the end, Home, End, Esc, Ctrl+S, Ctrl+Y', async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    const line = async () => (await page.screen())[0];
    try {
      assert.deepEqual(await page.cursor(), {row: 0, column: 15}, 'the cursor behind the prompt');
      await page.type('123');
      await page.press('ArrowLeft');
      await page.press('ArrowLeft');
      assert.deepEqual(await page.cursor(), {row: 0, column: 16}, 'the cursor on the 2');
      await page.press('Backspace');  // in the middle of the line: nothing
      await page.type('9');           // overwrites the 2
      assert.equal(await line(), 'Enter width =  193');
      await page.press('End');
      assert.deepEqual(await page.cursor(), {row: 0, column: 18});
      await page.press('Backspace');
      assert.equal(await line(), 'Enter width =  19');
      await page.press('Home');
      assert.deepEqual(await page.cursor(), {row: 0, column: 15});
      await page.type('7');
      await page.press('ArrowRight');
      await page.type('x');           // after the 9, at the end
      assert.equal(await line(), 'Enter width =  79x');
      await page.press('Escape');     // erases the line and its echo
      assert.equal(await line(), 'Enter width =');

      // Keys that a browser would take for itself are the editor's here.
      await page.type('56');
      await page.press('KeyS', 'ControlLeft');  // Ctrl+S: Backspace
      assert.equal(await line(), 'Enter width =  5');
      await page.press('NumpadDivide');         // 0 then 53: an ordinary "/"
      await page.press('KeyZ', 'ControlLeft');  // Ctrl+Z: ignored, end of input is not checked
      assert.equal(await line(), 'Enter width =  5/');
      await page.press('KeyY', 'ControlLeft');  // Ctrl+Y: erases the line
      assert.equal(await line(), 'Enter width =');
      assert.deepEqual(await page.cursor(), {row: 0, column: 15});

      await page.press('Enter');      // an empty line: the next row, no new prompt
      await page.type('4 1\r');
      assert.deepEqual((await page.screen()).slice(0, 3),
                       ['Enter width =', '4 1', 'Enter height =  Perimeter = 10']);
    } finally {
      await page.close();
    }
  });

  // Keys that a browser acts on by default (focus, history, reload, find,
  // save, scrolling, its menu) and that the page hands to the program.
  const browserKeys = [
    ['Tab'], ['Tab', 'ShiftLeft'], ['Backspace'], ['Space'], ['Escape'],
    ['F1'], ['F3'], ['F5'], ['F6'], ['F7'], ['F10'], ['F11'], ['F12'],
    ['KeyS', 'ControlLeft'], ['KeyF', 'ControlLeft'], ['KeyL', 'ControlLeft'],
    ['KeyP', 'ControlLeft'], ['KeyR', 'ControlLeft'], ['KeyD', 'ControlLeft'],
    ['KeyO', 'ControlLeft'], ['KeyH', 'ControlLeft'], ['KeyA', 'ControlRight'],
    ['F5', 'ControlLeft'], ['AltLeft'], ['KeyF', 'AltLeft'], ['ArrowLeft', 'AltLeft'],
    ['ArrowUp'], ['ArrowDown'], ['PageUp'], ['PageDown'], ['Home'], ['End'],
  ];
  test('keys the browser would act on go to the program, not to the page', async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    try {
      await page.evaluate(() => {
        window.keysLeftToThePage = [];
        window.addEventListener('keydown', (event) => {
          if (!event.defaultPrevented) window.keysLeftToThePage.push(event.code);
        });
      });
      const url = await page.url();
      await page.press('Tab');
      assert.equal((await page.screen())[0], 'Enter width =  \u25CB');  // the glyph of byte 9
      for (const [code, ...modifiers] of browserKeys) {
        await page.press(code, ...modifiers);
        await page.press('Escape');
      }
      assert.deepEqual(await page.evaluate(() => window.keysLeftToThePage), []);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'console');
      assert.equal(await page.url(), url);
      assert.equal((await page.stats()).state, 'running');
      assert.equal((await page.screen())[0], 'Enter width =');
    } finally {
      await page.close();
    }
  });

  // Keys of other layouts, as the browser reports them: the presses
  // (releases follow, innermost first) as [code, key, modifiers held, in
  // CDP bits: Alt 1, Ctrl 2], and what the echo shows.
  const layouts = [
    [[['Digit2', '\u00E9', 0]], '\u00E9'],  // é on a French keyboard: byte 233
    [[['KeyS', '\u0161', 0]], '\u0161'],    // š on a Czech keyboard: byte 154
    [[['KeyL', '\u0142', 0]], '?'],         // ł, which 1252 lacks
    // AltGr+E on a German keyboard as Windows reports it: Ctrl, AltGr,
    // then E with both flags; right Alt and left Ctrl give the character.
    [[['ControlLeft', 'Control', 2], ['AltRight', 'AltGraph', 3], ['KeyE', '\u20AC', 3]], '\u20AC'],
  ];
  test('the character of a key comes from the browser and arrives in 1252', {skip: unlessAble('layoutKeys')}, async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    try {
      const send = (type, code, key, modifiers) => page.layoutKey(type, code, key, modifiers);
      for (const [presses, shown] of layouts) {
        for (const [code, key, modifiers] of presses) await send('keyDown', code, key, modifiers);
        for (let i = presses.length - 1; i >= 0; --i) {
          const [code, key] = presses[i];
          await send('keyUp', code, key, i > 0 ? presses[i - 1][2] : 0);
        }
        await page.settled();
        assert.equal((await page.screen())[0], `Enter width =  ${shown}`, presses.map((p) => p[1]).join('+'));
        await page.press('Backspace');
      }
    } finally {
      await page.close();
    }
  });

  // Characters typed on a real layout's keys: [layout, character, what the
  // echo shows].  The key that layout gives the character is the event's
  // code (é: Digit2 in French, š: Digit3 in Czech, € KeyE in German, where
  // it is AltGr's: the driver sends the key with its character, no AltGr).
  const onLayouts = [['fr', '\u00E9', '\u00E9'], ['cz', '\u0161', '\u0161'], ['pl', '\u0142', '?'],
                     ['de', '\u20AC', '\u20AC']];
  test('characters typed on the keys of other layouts arrive in 1252', {skip: unlessAble('keyboardLayouts')}, async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    try {
      for (const [layout, typed, shown] of onLayouts) {
        await session.keyboardLayout(layout);
        await page.type(typed);
        assert.equal((await page.screen())[0], `Enter width =  ${shown}`, `${typed} on ${layout}`);
        await page.press('Backspace');
      }
    } finally {
      await session.keyboardLayout('us');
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
      await page.down('AltLeft');
      await page.press('Numpad6');
      await page.press('Numpad5');
      assert.equal((await page.screen())[0], 'Enter width =');
      await page.up('AltLeft');
      await page.settled();
      assert.equal((await page.screen())[0], 'Enter width =  A');
    } finally {
      await page.close();
    }
  });

  // Counts the page's timers and posted messages (a loop of either is a
  // poll), leaving out the test driver's own.
  function countTimers() {
    window.timersStarted = {setTimeout: 0, setInterval: 0, postMessage: 0, requestAnimationFrame: 0};
    const count = (target, name) => {
      const original = target[name];
      target[name] = function (...args) {
        if (!String(new Error().stack).includes('pptr:')) window.timersStarted[name] += 1;
        return original.apply(this, args);
      };
    };
    count(window, 'setTimeout');
    count(window, 'setInterval');
    count(window, 'postMessage');
    count(MessagePort.prototype, 'postMessage');
    count(window, 'requestAnimationFrame');
  }

  test('the wait for a key sleeps until the key arrives: no timer, no draw', async () => {
    const page = await ConsolePage.open(session, 'perimeter', {beforeLoad: countTimers});
    try {
      const snapshot = () => page.evaluate(() => ({...window.timersStarted,
                                                        draws: window.consoleStats.draws}));
      const waiting = await snapshot();
      assert.deepEqual({...waiting, requestAnimationFrame: 0, draws: 0},
                       {setTimeout: 0, setInterval: 0, postMessage: 0, requestAnimationFrame: 0, draws: 0},
                       'no timer on the way to the first prompt');
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.deepEqual(await snapshot(), waiting, 'nothing runs while the program waits');
      await page.down('Digit7');
      await page.settled();
      assert.equal((await page.screen())[0], 'Enter width =  7');
      const woken = await snapshot();
      assert.equal(woken.draws, waiting.draws + 1, 'one draw for the key');
      await page.up('Digit7');
      assert.deepEqual([woken.setTimeout, woken.setInterval, woken.postMessage], [0, 0, 0]);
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
