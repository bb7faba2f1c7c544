// From the browser's keyboard events to console key events.  The event's
// code is the physical key, so its set-1 scan code, virtual-key code, the
// keypad apart from the cursor block and the left and right modifiers are
// all real; the character comes from its key.  Pure: no page, no module.
// The keys' codes are the runtime's US keyboard (us_keyboard.js).

import {KeypadDigits, Keys} from './us_keyboard.js';

// Control-key state bits of a console key event.
export const RIGHT_ALT_PRESSED = 0x0001, LEFT_ALT_PRESSED = 0x0002;
export const RIGHT_CTRL_PRESSED = 0x0004, LEFT_CTRL_PRESSED = 0x0008;
export const SHIFT_PRESSED = 0x0010, NUMLOCK_ON = 0x0020, SCROLLLOCK_ON = 0x0040;
export const CAPSLOCK_ON = 0x0080, ENHANCED_KEY = 0x0100;

const ModifierBits = new Map([
  ['ShiftLeft', SHIFT_PRESSED], ['ShiftRight', SHIFT_PRESSED],
  ['ControlLeft', LEFT_CTRL_PRESSED], ['ControlRight', RIGHT_CTRL_PRESSED],
  ['AltLeft', LEFT_ALT_PRESSED], ['AltRight', RIGHT_ALT_PRESSED],
]);

// Which of the left and right modifier keys are held, followed from their
// own events and checked against each event's flags (a release that happened
// while the page had no focus is never seen).
export class HeldModifiers {
  constructor() { this.bits = 0; }

  // The control-key state of an event, after taking its own key into account.
  state(event) {
    const bit = ModifierBits.get(event.code);
    if (bit !== undefined) {
      if (event.type === 'keydown') this.bits |= bit;
      else this.bits &= ~bit;
    }
    const shift = event.shiftKey ? SHIFT_PRESSED : 0;
    let ctrl = this.bits & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
    let alt = this.bits & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
    if (!event.ctrlKey) ctrl = 0; else if (ctrl === 0) ctrl = LEFT_CTRL_PRESSED;
    if (!event.altKey) alt = 0; else if (alt === 0) alt = LEFT_ALT_PRESSED;
    this.bits = (this.bits & SHIFT_PRESSED) | ctrl | alt;
    let locks = 0;
    if (event.getModifierState) {
      if (event.getModifierState('NumLock')) locks |= NUMLOCK_ON;
      if (event.getModifierState('CapsLock')) locks |= CAPSLOCK_ON;
      if (event.getModifierState('ScrollLock')) locks |= SCROLLLOCK_ON;
    }
    return shift | ctrl | alt | locks;
  }
}

// The keys an on-screen keyboard reports by name alone, with no physical
// key (an empty code): they are the keys of those names.
const NamedKeys = new Set(['Enter', 'Backspace', 'Tab', 'Escape', 'ArrowLeft', 'ArrowRight',
                           'ArrowUp', 'ArrowDown', 'Home', 'End', 'Delete', 'Insert',
                           'PageUp', 'PageDown']);

// The physical key of an event: its code, or for a named key reported
// without one, the key of that name.
function codeOf(event) {
  if (event.code) return event.code;
  return NamedKeys.has(event.key) ? event.key : '';
}

// The single character of a key value, or null for a named key.
function characterOf(key) {
  const chars = [...key];
  return chars.length === 1 ? chars[0] : null;
}

// The console key event of a keydown or keyup, or null for an event that is
// no console key (unknown codes, the system keys, dead keys and composition,
// and what an input method or an on-screen keyboard is still working on,
// keyCode 229: its text comes as input events).  A key "Unidentified" with a
// known code is that key (WebKit reports Shift+Tab so).  The character is a
// Unicode code point, 0 for none.
export function consoleKeyEvent(event, held) {
  const down = event.type === 'keydown';
  if (event.isComposing || event.key === 'Dead' || event.key === 'Process' ||
      event.keyCode === 229) return null;
  const code = codeOf(event);
  const state = held.state(event);
  const ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) !== 0;
  const alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) !== 0;
  const typed = characterOf(event.key);

  const digit = KeypadDigits.get(code);
  if (digit !== undefined) {
    // Num Lock on, the key types its digit; off, it is the cursor key.
    const [scan, cursorKey, character] = digit;
    const numLock = typed !== null;
    const vk = numLock ? (character === '.' ? 110 : 96 + Number(character)) : cursorKey;
    const ch = numLock && !ctrl ? typed.codePointAt(0) : 0;
    return {down, vk, scan, character: ch, state};
  }

  const known = Keys.get(code);
  if (known === undefined) return null;
  const [scan, vk, enhanced = false, controlCharacter = 0] = known;
  let ch = 0;
  switch (code) {
    case 'Enter': case 'NumpadEnter': ch = ctrl ? 10 : 13; break;
    case 'Tab': ch = ctrl ? 0 : 9; break;
    case 'Backspace': ch = ctrl ? 0x7f : 8; break;
    case 'Escape': ch = 27; break;
    default:
      if (typed === null) break;
      if (ctrl && !alt) {
        // Ctrl turns letters and a few keys into control characters and
        // takes the character of every other key away.
        ch = vk >= 65 && vk <= 90 ? vk - 64 : controlCharacter;
        if (code === 'Space') ch = 32;
        if (code.startsWith('Numpad')) ch = 0;
      } else {
        ch = typed.codePointAt(0);  // with Ctrl and Alt both, AltGr's character
      }
  }
  return {down, vk, scan, character: ch, state: state | (enhanced ? ENHANCED_KEY : 0)};
}
