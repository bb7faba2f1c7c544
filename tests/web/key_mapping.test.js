// The page's mapping of keyboard events to console key events, for what a
// test browser's keyboard cannot send: the keypad with Num Lock on, AltGr,
// right-hand modifiers reported without their own events, dead keys.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {consoleKeyEvent, HeldModifiers} from '../../web/keys.js';

function event(type, code, key, flags = {}) {
  return {type, code, key, shiftKey: false, ctrlKey: false, altKey: false, ...flags,
          getModifierState: (name) => Boolean(flags.locks && flags.locks.includes(name))};
}

test('keyboard events become the console key events of a PC keyboard', () => {
  // [events before it, the event, vk, scan, character, state]
  const rows = [
    [[], event('keydown', 'KeyA', 'a'), 65, 30, 97, 0],
    [[], event('keydown', 'KeyA', 'A', {shiftKey: true}), 65, 30, 65, 0x10],
    [[], event('keydown', 'KeyA', 'a', {ctrlKey: true}), 65, 30, 1, 0x08],
    [[], event('keydown', 'BracketLeft', '[', {ctrlKey: true}), 219, 26, 0x1b, 0x08],
    [[], event('keydown', 'Digit1', '1', {ctrlKey: true}), 49, 2, 0, 0x08],
    [[], event('keydown', 'Enter', 'Enter', {ctrlKey: true}), 13, 28, 10, 0x08],
    [[], event('keydown', 'Backspace', 'Backspace', {ctrlKey: true}), 8, 14, 0x7f, 0x08],
    [[], event('keydown', 'NumpadEnter', 'Enter'), 13, 28, 13, 0x100],
    [[], event('keydown', 'Numpad6', '6', {locks: ['NumLock']}), 102, 77, 54, 0x20],
    [[], event('keydown', 'Numpad6', 'ArrowRight'), 39, 77, 0, 0],
    [[], event('keydown', 'NumpadDecimal', '.', {locks: ['NumLock']}), 110, 83, 46, 0x20],
    [[], event('keydown', 'ArrowRight', 'ArrowRight'), 39, 77, 0, 0x100],
    [[], event('keydown', 'NumpadDivide', '/'), 111, 53, 47, 0x100],
    [[], event('keydown', 'KeyE', '€', {ctrlKey: true, altKey: true}), 69, 18, 0x20ac, 0x0a],
    [[event('keydown', 'ControlRight', 'Control', {ctrlKey: true})],
     event('keydown', 'ArrowUp', 'ArrowUp', {ctrlKey: true}), 38, 72, 0, 0x104],
    [[event('keydown', 'AltRight', 'Alt', {altKey: true})],
     event('keyup', 'AltRight', 'Alt'), 18, 56, 0, 0x100],
    [[], event('keydown', 'KeyQ', 'q', {altKey: true}), 81, 16, 113, 0x02],  // Alt alone: left
    // WebKitGTK names Shift+Tab and keypad 5 without Num Lock "Unidentified".
    [[], event('keydown', 'Tab', 'Unidentified', {shiftKey: true}), 9, 15, 9, 0x10],
    [[], event('keydown', 'Numpad5', 'Unidentified', {altKey: true}), 12, 76, 0, 0x02],
  ];
  for (const [before, last, vk, scan, character, state] of rows) {
    const held = new HeldModifiers();
    for (const e of before) consoleKeyEvent(e, held);
    const key = consoleKeyEvent(last, held);
    assert.deepEqual(key, {down: last.type === 'keydown', vk, scan, character, state},
                     `${last.type} ${last.code} ${last.key}`);
  }
});

test('dead keys, composition and keys a PC keyboard lacks give no console key', () => {
  const held = new HeldModifiers();
  assert.equal(consoleKeyEvent(event('keydown', 'BracketLeft', 'Dead'), held), null);
  assert.equal(consoleKeyEvent(event('keydown', 'KeyA', 'a', {isComposing: true}), held), null);
  assert.equal(consoleKeyEvent(event('keydown', 'MetaLeft', 'Meta'), held), null);
  assert.equal(consoleKeyEvent(event('keydown', 'AudioVolumeUp', 'AudioVolumeUp'), held), null);
  // An on-screen keyboard's keydown: its text comes as input events.
  assert.equal(consoleKeyEvent(event('keydown', '', 'Unidentified'), held), null);
  assert.equal(consoleKeyEvent(event('keydown', 'KeyA', 'Unidentified', {keyCode: 229}), held), null);
});
