// What the kitty keyboard protocol's tests share: key events with their
// direction as plain values, and the tables of cases (kitty_cases.cpp).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "decoder_cases.h"
#include "terminal/key_decoder.h"

namespace terminal::kitty_cases {

using decoder_cases::Alt;
using decoder_cases::Ctrl;
using decoder_cases::Enh;
using decoder_cases::Shift;
constexpr uint32_t RCtrl = RIGHT_CTRL_PRESSED;
constexpr uint32_t RAlt = RIGHT_ALT_PRESSED;
constexpr uint32_t Num = NUMLOCK_ON;
constexpr uint32_t Caps = CAPSLOCK_ON;
constexpr bool Down = true, Up = false;

struct Event {
  bool down;
  uint16_t vk;
  uint16_t scan;
  uint8_t ch;
  uint32_t state;
  bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e);

struct Case {
  const char* what;
  std::string bytes;
  std::vector<Event> events;
};

// The tables, each checked by a test of its own.
const std::vector<Case>& AltAndTheModifierKeys();
const std::vector<Case>& KeypadKeys();
const std::vector<Case>& TextKeys();
const std::vector<Case>& EnterTabBackspaceEscape();

}  // namespace terminal::kitty_cases
