#include "terminal/us_keyboard.h"

#include "core/key_path.h"

#include <iterator>

namespace terminal::us_keyboard {
namespace {

constexpr Key Letter(char c, uint8_t scan) {
  return Key{static_cast<uint16_t>(c - 'a' + 'A'), scan, false, static_cast<uint8_t>(c),
             static_cast<uint8_t>(c - 'a' + 'A'), static_cast<uint8_t>(c - 'a' + 1)};
}
constexpr Key Digit(char c, char shifted, uint8_t control) {
  return Key{static_cast<uint16_t>(c), static_cast<uint8_t>(c == '0' ? 11 : c - '0' + 1), false,
             static_cast<uint8_t>(c), static_cast<uint8_t>(shifted), control};
}
constexpr Key Punctuation(char plain, char shifted, uint16_t vk, uint8_t scan, uint8_t control) {
  return Key{vk, scan, false, static_cast<uint8_t>(plain), static_cast<uint8_t>(shifted), control};
}

// The keys that type characters.
constexpr Key TypingKeys[] = {
    Space,
    Letter('a', 30), Letter('b', 48), Letter('c', 46), Letter('d', 32), Letter('e', 18),
    Letter('f', 33), Letter('g', 34), Letter('h', 35), Letter('i', 23), Letter('j', 36),
    Letter('k', 37), Letter('l', 38), Letter('m', 50), Letter('n', 49), Letter('o', 24),
    Letter('p', 25), Letter('q', 16), Letter('r', 19), Letter('s', 31), Letter('t', 20),
    Letter('u', 22), Letter('v', 47), Letter('w', 17), Letter('x', 45), Letter('y', 21),
    Letter('z', 44),
    Digit('1', '!', 0), Digit('2', '@', 0), Digit('3', '#', 0), Digit('4', '$', 0),
    Digit('5', '%', 0), Digit('6', '^', 0x1E), Digit('7', '&', 0), Digit('8', '*', 0),
    Digit('9', '(', 0), Digit('0', ')', 0),
    Punctuation('-', '_', 189, 12, 0x1F), Punctuation('=', '+', 187, 13, 0),
    Punctuation('[', '{', 219, 26, 0x1B), Punctuation(']', '}', 221, 27, 0x1D),
    Punctuation(';', ':', 186, 39, 0), Punctuation('\'', '"', 222, 40, 0),
    Punctuation('`', '~', 192, 41, 0), Punctuation('\\', '|', 220, 43, 0x1C),
    Punctuation(',', '<', 188, 51, 0), Punctuation('.', '>', 190, 52, 0),
    Punctuation('/', '?', 191, 53, 0),
};

// The keys whose own character is a control character.
constexpr Key ControlKeys[] = {Backspace, Tab, Enter, Escape};

// The key that types each ASCII character, looked up once per key typed:
// the first of the control keys, then of the typing keys, that types it,
// and whether Shift is held for it.
struct Typed {
  const Key* key = nullptr;
  bool shift = false;
};
constexpr struct TypingTable {
  Typed of[128];
  constexpr TypingTable() : of() {
    for (const Key& k : ControlKeys) of[k.plain] = Typed{&k, false};
    for (const Key& k : TypingKeys) {
      if (of[k.plain].key == nullptr) of[k.plain] = Typed{&k, false};
      if (of[k.shifted].key == nullptr) of[k.shifted] = Typed{&k, true};
    }
  }
} Typing;

}  // namespace

KEY_PATH bool KeyTyping(uint8_t character, Key* key, bool* shift) {
  if (character >= std::size(Typing.of) || Typing.of[character].key == nullptr) return false;
  *key = *Typing.of[character].key;
  *shift = Typing.of[character].shift;
  return true;
}

bool KeyWithControl(uint8_t control, Key* key, bool* shift) {
  if (control >= 0x20) return false;
  *shift = false;
  if (control == 0) {
    *key = Space;
    return true;
  }
  for (const Key& k : TypingKeys) {
    if (k.control == control) {
      *key = k;
      // A terminal names a control character after the character in 0x40
      // to 0x5F that gives it: where that is the key's shifted one, Shift
      // is held.
      *shift = (k.plain & 0x1F) != control;
      return true;
    }
  }
  return false;
}

uint8_t ShiftedCharacter(uint8_t character) {
  for (const Key& k : TypingKeys) {
    if (k.plain == character) return k.shifted;
  }
  return character;
}

uint8_t ControlCharacter(uint8_t character) {
  if (character == 0) return 0;
  for (const Key& k : TypingKeys) {
    if (k.plain == character) return k.control;
  }
  return 0;
}

KEY_PATH int KeypadDigitAt(uint8_t scan) {
  for (int d = 0; d < 10; ++d) {
    if (KeypadDigitScan[d] == scan) return d;
  }
  return -1;
}

}  // namespace terminal::us_keyboard
