#include "terminal/kitty_keys.h"

#include "terminal/cp1252.h"
#include "terminal/key_event.h"

namespace terminal::kitty {
namespace {

namespace kb = us_keyboard;
using M = Modifier;

struct Entry {
  uint32_t code;
  FunctionalKey key;
};

// The functional key numbers that have a console key.  The protocol's
// keypad keys are the numeric keypad's, apart from the cursor block.
constexpr Entry Keys[] = {
    {9, {kb::Tab, M::None}},
    {13, {kb::Enter, M::None}},
    {27, {kb::Escape, M::None}},
    {127, {kb::Backspace, M::None}},
    {57358, {kb::CapsLock, M::None}},
    {57359, {kb::ScrollLock, M::None}},
    {57360, {kb::NumLock, M::None}},
    {57399, {kb::KeypadDigit(0), M::None}},  // keypad 0 to 9 with Num Lock
    {57400, {kb::KeypadDigit(1), M::None}},
    {57401, {kb::KeypadDigit(2), M::None}},
    {57402, {kb::KeypadDigit(3), M::None}},
    {57403, {kb::KeypadDigit(4), M::None}},
    {57404, {kb::KeypadDigit(5), M::None}},
    {57405, {kb::KeypadDigit(6), M::None}},
    {57406, {kb::KeypadDigit(7), M::None}},
    {57407, {kb::KeypadDigit(8), M::None}},
    {57408, {kb::KeypadDigit(9), M::None}},
    {57409, {kb::KeypadPoint, M::None}},
    {57410, {kb::KeypadSlash, M::None}},
    {57411, {kb::KeypadAsterisk, M::None}},
    {57412, {kb::KeypadMinus, M::None}},
    {57413, {kb::KeypadPlus, M::None}},
    {57414, {kb::KeypadEnter, M::None}},
    {57415, {kb::KeypadEquals, M::None}},
    {57416, {kb::KeypadSeparator, M::None}},
    {57417, {kb::KeypadLeft, M::None}},  // the keypad's keys without Num Lock
    {57418, {kb::KeypadRight, M::None}},
    {57419, {kb::KeypadUp, M::None}},
    {57420, {kb::KeypadDown, M::None}},
    {57421, {kb::KeypadPageUp, M::None}},
    {57422, {kb::KeypadPageDown, M::None}},
    {57423, {kb::KeypadHome, M::None}},
    {57424, {kb::KeypadEnd, M::None}},
    {57425, {kb::KeypadInsert, M::None}},
    {57426, {kb::KeypadDelete, M::None}},
    {57427, {kb::KeypadBegin, M::None}},
    {57441, {kb::LeftShift, M::LeftShift}},
    {57442, {kb::LeftCtrl, M::LeftCtrl}},
    {57443, {kb::LeftAlt, M::LeftAlt}},
    {57447, {kb::RightShift, M::RightShift}},
    {57448, {kb::RightCtrl, M::RightCtrl}},
    {57449, {kb::RightAlt, M::RightAlt}},
};

constexpr uint8_t Bit(Modifier m) { return static_cast<uint8_t>(1u << static_cast<int>(m)); }
constexpr bool Held(uint8_t held, Modifier m) { return (held & Bit(m)) != 0; }

// A modifier key's own event: its side is held from the press to the
// release, and its own state bit follows the key.
KEY_EVENT_RECORD ModifierKeyEvent(const FunctionalKey& key, int bits, bool down, uint8_t* held) {
  *held = static_cast<uint8_t>(down ? *held | Bit(key.modifier) : *held & ~Bit(key.modifier));
  uint32_t state = ModifierState(bits, *held);
  if (key.key.vk == kb::vk::Shift) {
    state &= ~SHIFT_PRESSED;
    if (Held(*held, M::LeftShift) || Held(*held, M::RightShift)) state |= SHIFT_PRESSED;
  } else if (key.key.vk == kb::vk::Control) {
    state &= ~(LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
    if (Held(*held, M::LeftCtrl)) state |= LEFT_CTRL_PRESSED;
    if (Held(*held, M::RightCtrl)) state |= RIGHT_CTRL_PRESSED;
  } else {
    state &= ~(LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
    if (Held(*held, M::LeftAlt)) state |= LEFT_ALT_PRESSED;
    if (Held(*held, M::RightAlt)) state |= RIGHT_ALT_PRESSED;
  }
  return KeyEvent(key.key, 0, state, down);
}

// The character a key gives with Shift, for its unshifted character: the
// US keyboard's, and the Latin-1 letters' capitals.
char32_t ShiftedCharacter(char32_t c) {
  if (c < 0x80) return kb::ShiftedCharacter(static_cast<uint8_t>(c));
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  return c;
}

}  // namespace

bool FindFunctionalKey(uint32_t code, FunctionalKey* key) {
  for (const Entry& e : Keys) {
    if (e.code == code) {
      *key = e.key;
      return true;
    }
  }
  return false;
}

uint32_t ModifierState(int bits, uint8_t held) {
  if (bits <= 0) return 0;
  uint32_t state = 0;
  if (bits & ModShift) state |= SHIFT_PRESSED;
  if (bits & ModAlt) {
    if (Held(held, M::LeftAlt) || !Held(held, M::RightAlt)) state |= LEFT_ALT_PRESSED;
    if (Held(held, M::RightAlt)) state |= RIGHT_ALT_PRESSED;
  }
  if (bits & ModCtrl) {
    if (Held(held, M::LeftCtrl) || !Held(held, M::RightCtrl)) state |= LEFT_CTRL_PRESSED;
    if (Held(held, M::RightCtrl)) state |= RIGHT_CTRL_PRESSED;
  }
  if (bits & ModCapsLock) state |= CAPSLOCK_ON;
  if (bits & ModNumLock) state |= NUMLOCK_ON;
  return state;
}

Outcome Translate(const KeyReport& report, int interruptCharacter, uint8_t* held,
                  KEY_EVENT_RECORD* event) {
  const uint32_t code = report.code;
  if (code == 0) return Outcome::None;
  const int bits = report.mods > 1 ? report.mods - 1 : 0;
  const bool down = report.event != EventRelease;
  const bool ctrl = (bits & ModCtrl) != 0;
  const bool shift = (bits & ModShift) != 0;

  FunctionalKey key{};
  if (FindFunctionalKey(code, &key)) {
    if (key.modifier != M::None) {
      *event = ModifierKeyEvent(key, bits, down, held);
      return Outcome::Key;
    }
    // With Ctrl, Enter is a line feed, Backspace DEL; the other keys (Tab,
    // the keypad) report no character.
    const uint8_t ch = ctrl ? key.key.control : key.key.plain;
    *event = KeyEvent(key.key, ch, ModifierState(bits, *held), down);
    return Outcome::Key;
  }
  // The rest of the private use area: F13 and up, media keys, Super, Hyper,
  // Meta and the level shifts have no console key.
  if (code >= 0xE000 && code <= 0xF8FF) return Outcome::None;

  // A key that types a character: its place on the keyboard from the key
  // itself (or the key in the same place on a US layout, when sent).
  const char32_t place = report.base != 0 ? report.base : code;
  kb::Key position{};
  bool positionShifted = false;
  if (place < 0x20 || place >= 0x7F || !kb::KeyTyping(static_cast<uint8_t>(place), &position, &positionShifted)) {
    position = kb::Key{};
  }
  uint8_t ch = 0;
  if (ctrl && report.text == 0) {
    const char32_t lower = code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
    ch = lower < 0x80 ? kb::ControlCharacter(static_cast<uint8_t>(lower)) : 0;
    if (down && interruptCharacter >= 0 && ch == interruptCharacter && ch != 0) {
      return Outcome::Interrupt;  // Ctrl+C: the terminal would have sent the interrupt
    }
  } else {
    char32_t c = report.text;
    if (c == 0 && shift) c = report.shifted != 0 ? report.shifted : ShiftedCharacter(code);
    if (c == 0) c = code;
    if (report.text == 0 && (bits & ModCapsLock) != 0) {
      // Caps Lock turns the case of letters, even with Shift.
      if (c >= 'a' && c <= 'z') {
        c = c - 'a' + 'A';
      } else if (c >= 'A' && c <= 'Z') {
        c = c - 'A' + 'a';
      }
    }
    ch = cp1252::FromUnicode(c);
  }
  position.enhanced = false;
  *event = KeyEvent(position, ch, ModifierState(bits, *held), down);
  return Outcome::Key;
}

}  // namespace terminal::kitty
