// The kitty keyboard protocol (and xterm's modifyOtherKeys, tmux's extended
// keys), as console key events.  A terminal sends
//   CSI code[:shifted[:base]] ; mods[:event] [; text] u
//   CSI 27 ; mods ; code ~
// and the legacy forms with an event type after the modifiers.  Presses
// and repeats become key-down events, releases key-up events; left and
// right Shift, Ctrl and Alt are told apart from the modifier keys' own
// events; the numeric keypad has its own positions; the lock states come
// with every key.  The functional key numbers (keys without a character of
// their own, and those whose character is a control code) map to the US
// keyboard's keys.  Pure: the modifier keys held are the caller's.
#pragma once

#include <cstdint>

#include "terminal/records.h"
#include "terminal/us_keyboard.h"

namespace terminal::kitty {

// Bits of the protocol's modifier field, which is sent as 1 + these bits.
inline constexpr int ModShift = 1, ModAlt = 2, ModCtrl = 4, ModSuper = 8, ModHyper = 16,
                     ModMeta = 32, ModCapsLock = 64, ModNumLock = 128;

// Event types, sent after the modifiers as mods:event (press when absent).
inline constexpr int EventPress = 1, EventRepeat = 2, EventRelease = 3;

// Which modifier key a key is, for telling left from right.
enum class Modifier : uint8_t { None, LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt };

struct FunctionalKey {
  us_keyboard::Key key;
  Modifier modifier;
};

// The console key of a functional key number; false for numbers that have
// none here (F13 and up, media keys, Super, Hyper, Meta and the level
// shifts): those give no key event, as on a terminal without the protocol.
bool FindFunctionalKey(uint32_t code, FunctionalKey* key);

// Modifier bits as control-key state.  Which of the left and right keys is
// held is known only from the modifier keys' own events (held: bits
// 1 << Modifier); without them the left one is reported.  Super, Hyper and
// Meta have no counterpart and are left out.
uint32_t ModifierState(int bits, uint8_t held);

// One key as the protocol reports it: code is the key's number (the
// unshifted character, or a functional key number), shifted and base its
// alternates (0 when not sent), mods 1 + the modifier bits, event press,
// repeat or release, text the first character the key types (0 when not
// sent).
struct KeyReport {
  uint32_t code;
  uint32_t shifted;
  uint32_t base;
  int mods;
  int event;
  char32_t text;
};

enum class Outcome : uint8_t { None, Key, Interrupt };

// The key event of a report.  held is updated by the modifier keys' own
// events.  Ctrl+C pressed, where the terminal's interrupt character is 3
// (interruptCharacter, -1 for none), is the interrupt and no key.
Outcome Translate(const KeyReport& report, int interruptCharacter, uint8_t* held,
                  KEY_EVENT_RECORD* event);

}  // namespace terminal::kitty
