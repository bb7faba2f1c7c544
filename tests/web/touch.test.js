// Phones and tablets: a tap on the console brings up the on-screen keyboard
// (an editable element of the page's takes the focus), whose text,
// compositions, Enter and Backspace reach the program as typed keys, and the
// touch keys give the keys a phone keyboard lacks.  Only where the engine's
// driver can show the page on a touch screen and send what an on-screen
// keyboard sends (chromium).
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {ConsolePage, knownDevice, skipReason, startBrowser, unlessAble} from './support/browser.js';

const unable = unlessAble('touch') || unlessAble('inputMethod');
const skip = skipReason() || (unable && `browser tests skipped (the touch cases): ${unable}`);
if (skip) console.log(skip);

// The focused element inside the console, as the on-screen keyboard needs it.
function focusedInput(page) {
  return page.evaluate(() => {
    const inner = document.getElementById('console').shadowRoot?.activeElement;
    return {outer: document.activeElement.id, tag: inner?.tagName ?? null,
            editable: Boolean(inner && !inner.readOnly && !inner.disabled), shown: inner?.value.trim() ?? null};
  });
}

describe('the page on a phone and a tablet', {skip: skip || false}, () => {
  let session;
  before(async () => { session = await startBrowser(); });
  after(async () => { await session?.close(); });

  for (const name of ['Pixel 5', 'iPad Mini']) {
    test(`${name}: a perimeter dialogue and the pause, by on-screen keyboard and touch keys only`, async () => {
      const page = await ConsolePage.open(session, 'perimeter', {device: knownDevice(name)});
      const line = async (row = 0) => (await page.screen())[row];
      try {
        await page.tap('#console');
        assert.deepEqual(await focusedInput(page), {outer: 'console', tag: 'TEXTAREA', editable: true, shown: ''});

        // Text inserted as a keyboard inserts it, the keyboard's Backspace
        // (as keyCode 229 and an input event: the Android way) and Enter (a
        // key by name, with no physical key).
        await page.insertText('57');
        await page.softKey('rawKeyDown', 'Unidentified', 229, ['deleteBackward']);
        await page.softKey('keyUp', 'Unidentified', 229);
        await page.settled();
        assert.equal(await line(), 'Enter width =  5');
        await page.softKey('keyDown', 'Enter', 13);
        await page.softKey('keyUp', 'Enter', 13);
        await page.settled();

        // A composition gives its text when it is committed, once.
        await page.compose('3');
        await page.settled();
        assert.equal(await line(1), 'Enter height =  3');
        // The touch keys: Home, then End, then Enter by the keyboard.
        await page.tap('#touch-keys [aria-label="Home"]');
        await page.settled();
        assert.deepEqual(await page.cursor(), {row: 1, column: 16});
        await page.tap('#touch-keys [aria-label="End"]');
        await page.insertText('\n');
        await page.settled();
        assert.equal(await line(2), 'Perimeter = 16');

        // F1 at the pause leaves its second half for the next line; Esc
        // clears the line; Tab types its glyph; the arrows move.
        await page.tap('#touch-keys [aria-label="F1"]');
        await page.settled();
        assert.equal(await line(3), 'Enter width =  ;');
        await page.tap('#touch-keys [aria-label="Escape"]');
        await page.settled();
        assert.equal(await line(3), 'Enter width =');
        await page.insertText('12');
        await page.tap('#touch-keys [aria-label="Left arrow"]');
        await page.insertText('9');
        await page.settled();
        assert.equal(await line(3), 'Enter width =  19');
        await page.tap('#touch-keys [aria-label="Tab"]');
        await page.settled();
        assert.equal(await line(3), 'Enter width =  19\u25CB');

        // The on-screen keyboard's element stayed focused and shows nothing.
        assert.deepEqual(await focusedInput(page), {outer: 'console', tag: 'TEXTAREA', editable: true, shown: ''});

        // Ctrl+C ends the program, as the physical keys do.
        await page.tap('#touch-keys [aria-label="Control C"]');
        await page.settled();
        assert.equal((await page.stats()).state, 'ended');
        assert.match(await page.status(), /interrupted/);
        assert.deepEqual(page.errors, []);
      } finally {
        await page.close();
      }
    });
  }

  test('the touch Ctrl+C copies a selection, as the keyboard\'s does, and interrupts without one', async () => {
    const page = await ConsolePage.open(session, 'perimeter', {device: knownDevice('Pixel 5')});
    try {
      await page.tap('#console');
      await page.insertText('5');
      await page.settled();
      await page.evaluate(() => {
        document.addEventListener('copy', () => { window.copied = String(getSelection()); });
        const range = document.createRange();
        range.selectNodeContents(document.querySelector('#screen .row'));
        getSelection().removeAllRanges();
        getSelection().addRange(range);
      });
      await page.tap('#touch-keys [aria-label="Control C"]');
      assert.equal((await page.evaluate(() => window.copied)).trimEnd(), 'Enter width =  5');
      assert.equal((await page.stats()).state, 'running');
      await page.evaluate(() => getSelection().removeAllRanges());
      await page.tap('#touch-keys [aria-label="Control C"]');
      await page.settled();
      assert.equal((await page.stats()).state, 'ended');
    } finally {
      await page.close();
    }
  });

  test('a physical keyboard on a tablet: each key once, no input event typed again', async () => {
    const page = await ConsolePage.open(session, 'perimeter', {device: knownDevice('iPad Mini')});
    try {
      await page.tap('#console');
      await page.type('5 3\r');
      assert.deepEqual((await page.screen()).slice(0, 2), ['Enter width =  5 3', 'Enter height =  Perimeter = 16']);
      assert.equal((await focusedInput(page)).shown, '');
    } finally {
      await page.close();
    }
  });

  test('the touch keys, the console and the picker have names a screen reader reads', async () => {
    const page = await ConsolePage.open(session, 'perimeter', {device: knownDevice('Pixel 5')});
    try {
      const tree = await page.page.accessibility.snapshot({interestingOnly: false});
      const names = [];
      (function walk(node) {
        if (node.role === 'button' || node.role === 'region' || node.role === 'navigation' ||
            node.role === 'toolbar' || node.role === 'log' || node.role === 'textbox') {
          names.push(`${node.role}: ${node.name}`);
        }
        for (const child of node.children || []) walk(child);
      })(tree);
      for (const name of ['navigation: Programs', 'button: 1 perimeter', 'region: Console',
                          'textbox: Console keyboard input', 'toolbar: Keys a touch keyboard lacks',
                          'button: Escape', 'button: Left arrow', 'button: F10', 'button: Control C',
                          'log: Program output']) {
        assert.ok(names.includes(name), `${name} among ${names.join('; ')}`);
      }
    } finally {
      await page.close();
    }
  });
});
