// What the bytes and control sequences of a terminal's own keyboard forms
// stand for, as console keys: one table maps {introducer, final byte,
// number} to a key and the modifiers the form itself implies, in place of
// a switch per form, and typed characters map through the US keyboard.
//   CSI [1;m] X    cursor keys, Home/End as H/F, keypad 5 as E or G, F1-F4
//                  as P-S, Shift+Tab as Z, rxvt's Shift+cursor as a-d; also
//                  CSI m X, xterm's older form
//   CSI n [;m] ~   editing block and function keys; rxvt also ends them with
//                  $ (Shift), ^ (Ctrl) and @ (Ctrl+Shift)
//   SS3 [[1;]m] X  cursor keys, F1-F4, the application keypad, rxvt's
//                  Ctrl+cursor as a-d
//   CSI [ A-E      the Linux console's F1-F5
// The modifier parameter m is 1 + (Shift 1, Alt 2, Ctrl 4).  Pure tables.
#pragma once

#include <cstdint>

#include "terminal/us_keyboard.h"

namespace terminal::legacy {

enum class Introducer : uint8_t { Csi, Ss3, CsiBracket };

struct SequenceKey {
  us_keyboard::Key key;
  uint32_t state;  // the modifiers the form implies (control-key state)
};

// The key of a sequence; number is the first parameter (0 when absent).
// False for sequences that name no key.
bool FindSequenceKey(Introducer introducer, uint8_t final, int number, SequenceKey* found);

// Whether a CSI final is one of rxvt's modified forms of CSI n ~, and the
// modifiers it stands for.
bool RxvtFinal(uint8_t final, uint32_t* state);

// A key event's fields, for a typed byte.
struct Stroke {
  uint16_t vk;
  uint8_t scan;
  uint8_t ch;
  uint32_t state;
};

// The key of a byte typed outside any sequence (a 1252 character or a
// control character): erase is the terminal's erase character (Backspace;
// the other of BS and DEL is Ctrl+Backspace), and where line ends are Enter
// a LF is Enter too, not Ctrl+J.
Stroke CharacterStroke(uint8_t c, uint8_t erase, bool lineEndsAreEnter);

}  // namespace terminal::legacy
