// The US PC keyboard: each key's virtual-key code and set-1 scan code, the
// characters it types unshifted and with Shift, and the control character
// it gives with Ctrl.  Everything that builds or reads key events in the
// runtime's terms takes the layout from here: the terminal's key decoder and
// its keyboard-protocol mapping, the keyboard layer's Alt + keypad digits,
// the memory console's typing, and the page's table of the keys
// (web/us_keyboard.js, which web/tools/us_keyboard_js writes from here).  It lives in the core layer, which every
// build has, so the console driver reads it without depending on a backend.
// Pure tables, no state.
#pragma once

#include <cstdint>

namespace terminal::us_keyboard {

// Virtual-key codes of the keys that have no character of their own, or a
// code apart from their character.
namespace vk {
inline constexpr uint16_t Back = 8, Tab = 9, Clear = 12, Return = 13, Shift = 16, Control = 17,
                          Menu = 18, Capital = 20, Escape = 27, Space = 32, Prior = 33, Next = 34,
                          End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
                          Insert = 45, Delete = 46, Numpad0 = 96, Multiply = 106, Add = 107,
                          Separator = 108, Subtract = 109, Decimal = 110, Divide = 111, F1 = 112,
                          NumLock = 144, ScrollLock = 145;
}  // namespace vk

struct Key {
  uint16_t vk;      // virtual-key code
  uint8_t scan;     // set-1 scan code
  bool enhanced;    // on the enhanced part of the keyboard: the separate cursor
                    // and editing block, keypad Enter and slash, right Ctrl and Alt
  uint8_t plain;    // the character it types; 0 for none
  uint8_t shifted;  // the character it types with Shift
  uint8_t control;  // the character with Ctrl, as a PC console reports it; 0 for none
                    // (Ctrl+Space and Ctrl+2 give NUL, which is 0 as well)
};

// Keys without a character, or with a control character of their own.
inline constexpr Key Escape{vk::Escape, 1, false, 0x1B, 0x1B, 0x1B};
inline constexpr Key Backspace{vk::Back, 14, false, 0x08, 0x08, 0x7F};
inline constexpr Key Tab{vk::Tab, 15, false, '\t', '\t', 0};
inline constexpr Key Enter{vk::Return, 28, false, '\r', '\r', '\n'};
inline constexpr Key Space{vk::Space, 57, false, ' ', ' ', 0};

// The separate cursor and editing block.
inline constexpr Key Home{vk::Home, 71, true, 0, 0, 0};
inline constexpr Key Up{vk::Up, 72, true, 0, 0, 0};
inline constexpr Key PageUp{vk::Prior, 73, true, 0, 0, 0};
inline constexpr Key Left{vk::Left, 75, true, 0, 0, 0};
inline constexpr Key Right{vk::Right, 77, true, 0, 0, 0};
inline constexpr Key End{vk::End, 79, true, 0, 0, 0};
inline constexpr Key Down{vk::Down, 80, true, 0, 0, 0};
inline constexpr Key PageDown{vk::Next, 81, true, 0, 0, 0};
inline constexpr Key Insert{vk::Insert, 82, true, 0, 0, 0};
inline constexpr Key Delete{vk::Delete, 83, true, 0, 0, 0};

// The numeric keypad.  Its block has its own scan codes, which the cursor
// block shares; only keypad slash and keypad Enter are enhanced keys.
inline constexpr uint8_t KeypadDigitScan[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
inline constexpr Key KeypadDigit(int digit) {
  const auto c = static_cast<uint8_t>('0' + digit);
  return Key{static_cast<uint16_t>(vk::Numpad0 + digit), KeypadDigitScan[digit], false, c, c, 0};
}
inline constexpr Key KeypadPoint{vk::Decimal, 83, false, '.', '.', 0};
inline constexpr Key KeypadSeparator{vk::Separator, 83, false, ',', ',', 0};  // the point key of
                                                                              // layouts with ','
inline constexpr Key KeypadSlash{vk::Divide, 53, true, '/', '/', 0};
inline constexpr Key KeypadAsterisk{vk::Multiply, 55, false, '*', '*', 0};
inline constexpr Key KeypadMinus{vk::Subtract, 74, false, '-', '-', 0};
inline constexpr Key KeypadPlus{vk::Add, 78, false, '+', '+', 0};
inline constexpr Key KeypadEnter{vk::Return, 28, true, '\r', '\r', '\n'};
inline constexpr Key KeypadEquals{187, 13, false, '=', '=', 0};  // a PC keypad has none: the = key
inline constexpr Key KeypadBegin{vk::Clear, 76, false, 0, 0, 0};  // keypad 5 without Num Lock
// The keypad's keys without Num Lock: the cursor block's codes at the
// keypad's positions, not enhanced.
inline constexpr Key KeypadHome{vk::Home, 71, false, 0, 0, 0};
inline constexpr Key KeypadUp{vk::Up, 72, false, 0, 0, 0};
inline constexpr Key KeypadPageUp{vk::Prior, 73, false, 0, 0, 0};
inline constexpr Key KeypadLeft{vk::Left, 75, false, 0, 0, 0};
inline constexpr Key KeypadRight{vk::Right, 77, false, 0, 0, 0};
inline constexpr Key KeypadEnd{vk::End, 79, false, 0, 0, 0};
inline constexpr Key KeypadDown{vk::Down, 80, false, 0, 0, 0};
inline constexpr Key KeypadPageDown{vk::Next, 81, false, 0, 0, 0};
inline constexpr Key KeypadInsert{vk::Insert, 82, false, 0, 0, 0};
inline constexpr Key KeypadDelete{vk::Delete, 83, false, 0, 0, 0};

// Modifier and lock keys.
inline constexpr Key LeftShift{vk::Shift, 42, false, 0, 0, 0};
inline constexpr Key RightShift{vk::Shift, 54, false, 0, 0, 0};
inline constexpr Key LeftCtrl{vk::Control, 29, false, 0, 0, 0};
inline constexpr Key RightCtrl{vk::Control, 29, true, 0, 0, 0};
inline constexpr Key LeftAlt{vk::Menu, 56, false, 0, 0, 0};
inline constexpr Key RightAlt{vk::Menu, 56, true, 0, 0, 0};
inline constexpr Key CapsLock{vk::Capital, 58, false, 0, 0, 0};
inline constexpr Key NumLock{vk::NumLock, 69, false, 0, 0, 0};
inline constexpr Key ScrollLock{vk::ScrollLock, 70, false, 0, 0, 0};

// Keys that no terminal sends, which the page reports from the browser's
// keyboard: Print Screen, Pause, and the key beside left Shift of a
// 102-key keyboard.
inline constexpr Key PrintScreen{44, 55, true, 0, 0, 0};
inline constexpr Key Pause{19, 69, false, 0, 0, 0};
inline constexpr Key Oem102{226, 86, false, 0, 0, 0};

// F1 to F12.
inline constexpr Key FunctionKey(int n) {
  return Key{static_cast<uint16_t>(vk::F1 + n - 1), static_cast<uint8_t>(n <= 10 ? 58 + n : 76 + n),
             false, 0, 0, 0};
}

// The key that types a character, and whether Shift is held for it: the
// printable ASCII characters, and the control characters that keys of their
// own type (Backspace, Tab, Enter, Escape).  False for any other.
bool KeyTyping(uint8_t character, Key* key, bool* shift);

// The key that gives a control character (0 to 31) with Ctrl, and whether
// Shift is held too (Ctrl+^ and Ctrl+_ are Ctrl+Shift+6 and Ctrl+Shift+-);
// NUL is Ctrl+Space.
bool KeyWithControl(uint8_t control, Key* key, bool* shift);

// The character a key gives with Shift, for the character it gives alone;
// the character itself where Shift changes nothing or where it has no key.
uint8_t ShiftedCharacter(uint8_t character);

// The control character of the key whose unshifted character this is;
// 0 for keys that give none.
uint8_t ControlCharacter(uint8_t character);

// The digit that a keypad position (scan code) stands for, or -1.
int KeypadDigitAt(uint8_t scan);

}  // namespace terminal::us_keyboard
