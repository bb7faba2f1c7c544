#include "core/terminal/kitty_keys.h"

namespace platform::kitty {
namespace {

using M = Modifier;

struct Entry {
  uint32_t code;
  FunctionalKey key;
};

// Virtual-key codes and set-1 scan codes of a US PC keyboard.  The keypad
// block has its own scan codes, which the cursor block shares; only keypad
// slash and keypad Enter are enhanced keys, as on a PC keyboard.
constexpr Entry Keys[] = {
    {9, {9, 15, false, '\t', M::None}},      // Tab
    {13, {13, 28, false, '\r', M::None}},    // Enter
    {27, {27, 1, false, 0x1B, M::None}},     // Escape
    {127, {8, 14, false, 0x08, M::None}},    // Backspace
    {57358, {20, 58, false, 0, M::None}},    // Caps Lock
    {57359, {145, 70, false, 0, M::None}},   // Scroll Lock
    {57360, {144, 69, false, 0, M::None}},   // Num Lock
    {57399, {96, 82, false, '0', M::None}},  // keypad 0 to 9 with Num Lock
    {57400, {97, 79, false, '1', M::None}},
    {57401, {98, 80, false, '2', M::None}},
    {57402, {99, 81, false, '3', M::None}},
    {57403, {100, 75, false, '4', M::None}},
    {57404, {101, 76, false, '5', M::None}},
    {57405, {102, 77, false, '6', M::None}},
    {57406, {103, 71, false, '7', M::None}},
    {57407, {104, 72, false, '8', M::None}},
    {57408, {105, 73, false, '9', M::None}},
    {57409, {110, 83, false, '.', M::None}},  // keypad decimal point
    {57410, {111, 53, true, '/', M::None}},   // keypad slash
    {57411, {106, 55, false, '*', M::None}},  // keypad asterisk
    {57412, {109, 74, false, '-', M::None}},  // keypad minus
    {57413, {107, 78, false, '+', M::None}},  // keypad plus
    {57414, {13, 28, true, '\r', M::None}},   // keypad Enter
    {57415, {187, 13, false, '=', M::None}},  // keypad equals: the = key
    {57416, {108, 83, false, ',', M::None}},  // keypad separator
    {57417, {37, 75, false, 0, M::None}},     // the keypad's cursor keys without Num Lock
    {57418, {39, 77, false, 0, M::None}},
    {57419, {38, 72, false, 0, M::None}},
    {57420, {40, 80, false, 0, M::None}},
    {57421, {33, 73, false, 0, M::None}},  // Page Up
    {57422, {34, 81, false, 0, M::None}},  // Page Down
    {57423, {36, 71, false, 0, M::None}},  // Home
    {57424, {35, 79, false, 0, M::None}},  // End
    {57425, {45, 82, false, 0, M::None}},  // Insert
    {57426, {46, 83, false, 0, M::None}},  // Delete
    {57427, {12, 76, false, 0, M::None}},  // keypad 5 without Num Lock
    {57441, {16, 42, false, 0, M::LeftShift}},
    {57442, {17, 29, false, 0, M::LeftCtrl}},
    {57443, {18, 56, false, 0, M::LeftAlt}},
    {57447, {16, 54, false, 0, M::RightShift}},
    {57448, {17, 29, true, 0, M::RightCtrl}},
    {57449, {18, 56, true, 0, M::RightAlt}},
};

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

}  // namespace platform::kitty
