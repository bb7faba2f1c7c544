// The keyboard: console input events become single key codes.  A key that
// produces a character is that character; an extended key is 0 on one call
// and its code on the next.  Alt held while digits are typed on the numeric
// keypad enters the character with that decimal code.
//
// States: idle (ScanCode 0), key pending (ScanCode set, SpecialKey false),
// lead pending (SpecialKey true: the 0 comes first).  The pause for a key and
// the line editor share them, so the second byte of an extended key left at
// one is the first key of the other.
#include "console/crt.h"
#include "core/key_path.h"
#include "terminal/us_keyboard.h"

KEY_PATH_DATA uint8_t ScanCode = 0;
KEY_PATH_DATA bool SpecialKey = false;
bool DoingNumChars = false;
uint8_t DoingNumCode = 0;

// The keys of the numeric keypad block (scan codes 71 to 83) with Ctrl.
const uint8_t CtrlKeypadKeys[13] = {
    0x77,  // 71 Home, keypad 7
    0x8D,  // 72 Up, keypad 8
    0x84,  // 73 Page Up, keypad 9
    0x8E,  // 74 keypad minus
    0x73,  // 75 Left, keypad 4
    0x8F,  // 76 keypad 5
    0x74,  // 77 Right, keypad 6
    0x4E,  // 78 keypad plus
    0x75,  // 79 End, keypad 1
    0x91,  // 80 Down, keypad 2
    0x76,  // 81 Page Down, keypad 3
    0x92,  // 82 Insert, keypad 0
    0x93,  // 83 Delete, keypad point
};

namespace {

constexpr uint32_t AltPressed = platform::RIGHT_ALT_PRESSED | platform::LEFT_ALT_PRESSED;
constexpr uint32_t CtrlPressed = platform::RIGHT_CTRL_PRESSED | platform::LEFT_CTRL_PRESSED;

namespace vk = terminal::us_keyboard::vk;

bool InRange(uint8_t value, uint8_t low, uint8_t high) { return value >= low && value <= high; }

bool IsLoneModifier(uint16_t virtualKey) {
  return virtualKey == vk::Shift || virtualKey == vk::Control || virtualKey == vk::Menu ||
         virtualKey == vk::Capital || virtualKey == vk::NumLock || virtualKey == vk::ScrollLock;
}

// One key press: classifies it into ScanCode and SpecialKey.  Returns false
// when it was a code digit of an Alt + keypad entry, which yields no key.
bool TakePress(const platform::KEY_EVENT_RECORD& key) {
  const uint32_t state = key.dwControlKeyState;
  const bool altHeld = (state & AltPressed) != 0;
  const auto character = static_cast<uint8_t>(key.AsciiChar);
  const auto scan = static_cast<uint8_t>(key.wVirtualScanCode & 0xFF);

  if (character == 0 || (state & (platform::ENHANCED_KEY | platform::LEFT_ALT_PRESSED)) != 0) {
    SpecialKey = true;
    ScanCode = RemapScanCode(scan, static_cast<uint8_t>(state & 0xFF), key.wVirtualKeyCode);
  } else if (character == 9 && (state & platform::SHIFT_PRESSED) != 0) {
    SpecialKey = true;
    ScanCode = 15;
  } else {
    SpecialKey = false;
    ScanCode = character;
  }

  const int digit = terminal::us_keyboard::KeypadDigitAt(scan);
  if (altHeld && digit >= 0) {
    DoingNumChars = true;
    DoingNumCode = static_cast<uint8_t>(DoingNumCode * 10 + digit);
    ScanCode = 0;
    SpecialKey = false;
    return false;
  }
  return true;
}

// One event from the queue; true when it yields a key.
bool TakeEvent(const platform::INPUT_RECORD& event) {
  if (event.EventType != platform::KEY_EVENT) return false;
  const platform::KEY_EVENT_RECORD& key = event.KeyEvent;
  if (key.bKeyDown == 0) {
    // Releasing Alt ends a keypad code entry; a code of 0 delivers nothing.
    if (key.wVirtualKeyCode == vk::Menu && DoingNumChars && DoingNumCode != 0) {
      ScanCode = DoingNumCode;
      DoingNumChars = false;
      DoingNumCode = 0;
      return true;
    }
    return false;
  }
  if (IsLoneModifier(key.wVirtualKeyCode)) return false;
  return TakePress(key);
}

}  // namespace

uint8_t RemapScanCode(uint8_t scanCode, uint8_t state, int32_t) {
  const uint8_t s = scanCode;
  if ((state & AltPressed) != 0) {
    if (InRange(s, 2, 13)) return static_cast<uint8_t>(s + 118);
    if (s == 28) return 166;
    if (s == 53) return 164;
    if (InRange(s, 59, 68)) return static_cast<uint8_t>(s + 45);
    if (InRange(s, 71, 73) || s == 75 || s == 77 || InRange(s, 79, 83)) {
      return static_cast<uint8_t>(s + 80);
    }
    if (s == 87 || s == 88) return static_cast<uint8_t>(s + 52);
    return s;
  }
  if ((state & CtrlPressed) != 0) {
    if (s == 15) return 148;
    if (s == 28) {  // Ctrl + Enter is the plain line feed
      SpecialKey = false;
      return 10;
    }
    if (s == 53) return 149;
    if (s == 55) return 150;
    if (InRange(s, 59, 68)) return static_cast<uint8_t>(s + 35);
    if (InRange(s, 71, 83)) return CtrlKeypadKeys[s - 71];
    if (s == 87 || s == 88) return static_cast<uint8_t>(s + 50);
    return s;
  }
  if ((state & platform::SHIFT_PRESSED) != 0) {
    if (s == 28) {  // Shift + Enter is the plain carriage return
      SpecialKey = false;
      return 13;
    }
    if (InRange(s, 59, 68)) return static_cast<uint8_t>(s + 25);
    if (s == 87 || s == 88) return static_cast<uint8_t>(s + 48);
    return s;
  }
  if (s == 28) {  // keypad Enter is the plain carriage return
    SpecialKey = false;
    return 13;
  }
  if (s == 87 || s == 88) return static_cast<uint8_t>(s + 46);
  return s;
}

KEY_PATH bool KeyPressed() {
  if (ScanCode != 0) return true;
  const THandle input = Input.Handle;
  // A failed count counts as no waiting events.
  uint32_t count = 0;
  platform::GetNumberOfConsoleInputEvents(input, &count);
  while (count > 0) {
    platform::INPUT_RECORD event = {};
    uint32_t read = 0;
    platform::ReadConsoleInputA(input, &event, 1, &read);
    if (TakeEvent(event)) return true;
    count = 0;
    platform::GetNumberOfConsoleInputEvents(input, &count);
  }
  return false;
}

KEY_PATH char ReadKey() {
  while (!KeyPressed()) platform::Sleep(1);
  if (SpecialKey) {
    SpecialKey = false;  // the code stays pending for the next call
    return 0;
  }
  const auto key = static_cast<char>(ScanCode);
  ScanCode = 0;
  return key;
}
