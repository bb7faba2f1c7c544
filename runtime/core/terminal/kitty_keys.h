// The functional keys of the kitty keyboard protocol: the key numbers a
// terminal sends in CSI number u for keys that have no Unicode character
// (the numeric keypad, the modifier and lock keys) and for the keys whose
// character is a control code (Enter, Tab, Backspace, Escape), with the
// console key each one is on a PC keyboard.  Pure tables, no state.
#pragma once

#include <cstdint>

namespace platform::kitty {

// Bits of the protocol's modifier field, which is sent as 1 + these bits.
inline constexpr int ModShift = 1, ModAlt = 2, ModCtrl = 4, ModSuper = 8, ModHyper = 16,
                     ModMeta = 32, ModCapsLock = 64, ModNumLock = 128;

// Event types, sent after the modifiers as mods:event (press when absent).
inline constexpr int EventPress = 1, EventRepeat = 2, EventRelease = 3;

// Which modifier key a key is, for telling left from right.
enum class Modifier : uint8_t { None, LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt };

struct FunctionalKey {
  uint16_t vk;
  uint8_t scan;
  bool enhanced;   // on the enhanced part of a PC keyboard
  uint8_t ch;      // the character the key produces; 0 for none
  Modifier modifier;
};

// The console key of a functional key number; false for numbers that have
// none here (F13 and up, media keys, Super, Hyper, Meta and the level
// shifts): those give no key event, as on a terminal without the protocol.
bool FindFunctionalKey(uint32_t code, FunctionalKey* key);

}  // namespace platform::kitty
