// A console key event as every part of the key decoder makes it: one
// stroke, or a key of the US keyboard with its enhanced flag.
#pragma once

#include <cstdint>

#include "terminal/records.h"
#include "terminal/us_keyboard.h"

namespace terminal {

inline KEY_EVENT_RECORD KeyEvent(uint16_t vk, uint16_t scan, uint8_t ch, uint32_t state, bool down) {
  KEY_EVENT_RECORD e{};
  e.bKeyDown = down ? 1 : 0;
  e.wRepeatCount = 1;
  e.wVirtualKeyCode = vk;
  e.wVirtualScanCode = scan;
  e.AsciiChar = static_cast<char>(ch);
  e.dwControlKeyState = state;
  return e;
}

inline KEY_EVENT_RECORD KeyEvent(const us_keyboard::Key& key, uint8_t ch, uint32_t state, bool down) {
  return KeyEvent(key.vk, key.scan, ch, state | (key.enhanced ? ENHANCED_KEY : 0), down);
}

}  // namespace terminal
