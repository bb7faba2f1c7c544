// From the browser's keyboard events to console key events.  The event's
// code is the physical key, so its set-1 scan code, virtual-key code, the
// keypad apart from the cursor block and the left and right modifiers are
// all real; the character comes from its key.  Pure: no page, no module.

// Control-key state bits of a console key event.
export const RIGHT_ALT_PRESSED = 0x0001, LEFT_ALT_PRESSED = 0x0002;
export const RIGHT_CTRL_PRESSED = 0x0004, LEFT_CTRL_PRESSED = 0x0008;
export const SHIFT_PRESSED = 0x0010, NUMLOCK_ON = 0x0020, SCROLLLOCK_ON = 0x0040;
export const CAPSLOCK_ON = 0x0080, ENHANCED_KEY = 0x0100;

// code: [scan code, virtual-key code, enhanced, the character with Ctrl
// where a PC console reports one].
const Keys = new Map([
  ['Escape', [1, 27, false]],
  ['Digit1', [2, 49]], ['Digit2', [3, 50]], ['Digit3', [4, 51]], ['Digit4', [5, 52]],
  ['Digit5', [6, 53]], ['Digit6', [7, 54, false, 0x1e]], ['Digit7', [8, 55]],
  ['Digit8', [9, 56]], ['Digit9', [10, 57]], ['Digit0', [11, 48]],
  ['Minus', [12, 189, false, 0x1f]], ['Equal', [13, 187]], ['Backspace', [14, 8]],
  ['Tab', [15, 9]],
  ['KeyQ', [16, 81]], ['KeyW', [17, 87]], ['KeyE', [18, 69]], ['KeyR', [19, 82]],
  ['KeyT', [20, 84]], ['KeyY', [21, 89]], ['KeyU', [22, 85]], ['KeyI', [23, 73]],
  ['KeyO', [24, 79]], ['KeyP', [25, 80]],
  ['BracketLeft', [26, 219, false, 0x1b]], ['BracketRight', [27, 221, false, 0x1d]],
  ['Enter', [28, 13]], ['ControlLeft', [29, 17]],
  ['KeyA', [30, 65]], ['KeyS', [31, 83]], ['KeyD', [32, 68]], ['KeyF', [33, 70]],
  ['KeyG', [34, 71]], ['KeyH', [35, 72]], ['KeyJ', [36, 74]], ['KeyK', [37, 75]],
  ['KeyL', [38, 76]], ['Semicolon', [39, 186]], ['Quote', [40, 222]],
  ['Backquote', [41, 192]], ['ShiftLeft', [42, 16]],
  ['Backslash', [43, 220, false, 0x1c]],
  ['KeyZ', [44, 90]], ['KeyX', [45, 88]], ['KeyC', [46, 67]], ['KeyV', [47, 86]],
  ['KeyB', [48, 66]], ['KeyN', [49, 78]], ['KeyM', [50, 77]],
  ['Comma', [51, 188]], ['Period', [52, 190]], ['Slash', [53, 191]],
  ['ShiftRight', [54, 16]], ['NumpadMultiply', [55, 106]], ['AltLeft', [56, 18]],
  ['Space', [57, 32]], ['CapsLock', [58, 20]],
  ['F1', [59, 112]], ['F2', [60, 113]], ['F3', [61, 114]], ['F4', [62, 115]],
  ['F5', [63, 116]], ['F6', [64, 117]], ['F7', [65, 118]], ['F8', [66, 119]],
  ['F9', [67, 120]], ['F10', [68, 121]], ['NumLock', [69, 144, true]],
  ['ScrollLock', [70, 145]],
  ['NumpadSubtract', [74, 109]], ['NumpadAdd', [78, 107]],
  ['IntlBackslash', [86, 226]], ['F11', [87, 122]], ['F12', [88, 123]],
  ['NumpadEnter', [28, 13, true]], ['ControlRight', [29, 17, true]],
  ['NumpadDivide', [53, 111, true]], ['PrintScreen', [55, 44, true]],
  ['AltRight', [56, 18, true]], ['Pause', [69, 19]],
  ['Home', [71, 36, true]], ['ArrowUp', [72, 38, true]], ['PageUp', [73, 33, true]],
  ['ArrowLeft', [75, 37, true]], ['ArrowRight', [77, 39, true]], ['End', [79, 35, true]],
  ['ArrowDown', [80, 40, true]], ['PageDown', [81, 34, true]],
  ['Insert', [82, 45, true]], ['Delete', [83, 46, true]],
]);

// The keypad's digit block: code: [scan code, the virtual-key code with Num
// Lock off (the cursor key it doubles as), the digit it types with Num Lock on].
const KeypadDigits = new Map([
  ['Numpad7', [71, 36, '7']], ['Numpad8', [72, 38, '8']], ['Numpad9', [73, 33, '9']],
  ['Numpad4', [75, 37, '4']], ['Numpad5', [76, 12, '5']], ['Numpad6', [77, 39, '6']],
  ['Numpad1', [79, 35, '1']], ['Numpad2', [80, 40, '2']], ['Numpad3', [81, 34, '3']],
  ['Numpad0', [82, 45, '0']], ['NumpadDecimal', [83, 46, '.']],
]);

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
