/*
 * Turns the bytes a terminal sends for its keys into console keys, without keeping any state
 * between calls. Control sequences are looked up in one constant table by introducer, final byte
 * and first parameter, and a hit gives a key plus the modifiers that the form itself implies.
 * Numbered forms are stored only with the final ~, so the finals $, ^ and @ are recognised by a
 * separate function that gives just their modifiers. Bytes outside a sequence skip the table and
 * go through an ordered chain of tests, ending in the US keyboard's lookups.
 */
#include "terminal/legacy_keys.h"

#include "core/key_path.h"
#include "terminal/records.h"

namespace terminal::legacy {
namespace {

namespace kb = us_keyboard;
using In = Introducer;

// These forms do not tell left from right, so an implied Ctrl is reported as the left key.
constexpr uint32_t Shift = SHIFT_PRESSED, Ctrl = LEFT_CTRL_PRESSED;

struct Row {
  Introducer introducer;
  uint8_t final;
  uint8_t number;  // of CSI n ~; 0 for the letter forms, whose number is not looked at
  kb::Key key;
  // Only what the form implies, such as Shift for CSI Z; a modifier parameter sent with the
  // sequence is not seen here.
  uint32_t state;
};

// Every form of every key.  rxvt sends its Shift+F3 to Shift+F10 as 25~ to
// 34~; its Shift+F1 and Shift+F2 are the same bytes as F11 and F12, which
// they are taken as.
constexpr Row Rows[] = {
    {In::Csi, 'A', 0, kb::Up, 0},
    {In::Csi, 'B', 0, kb::Down, 0},
    {In::Csi, 'C', 0, kb::Right, 0},
    {In::Csi, 'D', 0, kb::Left, 0},
    {In::Csi, 'H', 0, kb::Home, 0},
    {In::Csi, 'F', 0, kb::End, 0},
    {In::Csi, 'E', 0, kb::KeypadBegin, 0},
    {In::Csi, 'G', 0, kb::KeypadBegin, 0},  // the Linux console
    {In::Csi, 'P', 0, kb::FunctionKey(1), 0},
    {In::Csi, 'Q', 0, kb::FunctionKey(2), 0},
    {In::Csi, 'R', 0, kb::FunctionKey(3), 0},
    {In::Csi, 'S', 0, kb::FunctionKey(4), 0},
    {In::Csi, 'Z', 0, kb::Tab, Shift},
    {In::Csi, 'a', 0, kb::Up, Shift},
    {In::Csi, 'b', 0, kb::Down, Shift},
    {In::Csi, 'c', 0, kb::Right, Shift},
    {In::Csi, 'd', 0, kb::Left, Shift},

    {In::Csi, '~', 1, kb::Home, 0},
    {In::Csi, '~', 2, kb::Insert, 0},
    {In::Csi, '~', 3, kb::Delete, 0},
    {In::Csi, '~', 4, kb::End, 0},
    {In::Csi, '~', 5, kb::PageUp, 0},
    {In::Csi, '~', 6, kb::PageDown, 0},
    {In::Csi, '~', 7, kb::Home, 0},
    {In::Csi, '~', 8, kb::End, 0},
    {In::Csi, '~', 11, kb::FunctionKey(1), 0},
    {In::Csi, '~', 12, kb::FunctionKey(2), 0},
    {In::Csi, '~', 13, kb::FunctionKey(3), 0},
    {In::Csi, '~', 14, kb::FunctionKey(4), 0},
    {In::Csi, '~', 15, kb::FunctionKey(5), 0},
    {In::Csi, '~', 17, kb::FunctionKey(6), 0},
    {In::Csi, '~', 18, kb::FunctionKey(7), 0},
    {In::Csi, '~', 19, kb::FunctionKey(8), 0},
    {In::Csi, '~', 20, kb::FunctionKey(9), 0},
    {In::Csi, '~', 21, kb::FunctionKey(10), 0},
    {In::Csi, '~', 23, kb::FunctionKey(11), 0},
    {In::Csi, '~', 24, kb::FunctionKey(12), 0},
    {In::Csi, '~', 25, kb::FunctionKey(3), Shift},
    {In::Csi, '~', 26, kb::FunctionKey(4), Shift},
    {In::Csi, '~', 28, kb::FunctionKey(5), Shift},
    {In::Csi, '~', 29, kb::FunctionKey(6), Shift},
    {In::Csi, '~', 31, kb::FunctionKey(7), Shift},
    {In::Csi, '~', 32, kb::FunctionKey(8), Shift},
    {In::Csi, '~', 33, kb::FunctionKey(9), Shift},
    {In::Csi, '~', 34, kb::FunctionKey(10), Shift},

    {In::Ss3, 'A', 0, kb::Up, 0},
    {In::Ss3, 'B', 0, kb::Down, 0},
    {In::Ss3, 'C', 0, kb::Right, 0},
    {In::Ss3, 'D', 0, kb::Left, 0},
    {In::Ss3, 'H', 0, kb::Home, 0},
    {In::Ss3, 'F', 0, kb::End, 0},
    {In::Ss3, 'E', 0, kb::KeypadBegin, 0},
    {In::Ss3, 'P', 0, kb::FunctionKey(1), 0},
    {In::Ss3, 'Q', 0, kb::FunctionKey(2), 0},
    {In::Ss3, 'R', 0, kb::FunctionKey(3), 0},
    {In::Ss3, 'S', 0, kb::FunctionKey(4), 0},
    {In::Ss3, 'a', 0, kb::Up, Ctrl},
    {In::Ss3, 'b', 0, kb::Down, Ctrl},
    {In::Ss3, 'c', 0, kb::Right, Ctrl},
    {In::Ss3, 'd', 0, kb::Left, Ctrl},
    // The application keypad.
    {In::Ss3, 'M', 0, kb::KeypadEnter, 0},
    {In::Ss3, 'j', 0, kb::KeypadAsterisk, 0},
    {In::Ss3, 'k', 0, kb::KeypadPlus, 0},
    {In::Ss3, 'l', 0, kb::KeypadSeparator, 0},
    {In::Ss3, 'm', 0, kb::KeypadMinus, 0},
    {In::Ss3, 'n', 0, kb::KeypadPoint, 0},
    {In::Ss3, 'o', 0, kb::KeypadSlash, 0},
    {In::Ss3, 'X', 0, kb::KeypadEquals, 0},
    {In::Ss3, 'I', 0, kb::Tab, 0},
    {In::Ss3, 'p', 0, kb::KeypadDigit(0), 0},
    {In::Ss3, 'q', 0, kb::KeypadDigit(1), 0},
    {In::Ss3, 'r', 0, kb::KeypadDigit(2), 0},
    {In::Ss3, 's', 0, kb::KeypadDigit(3), 0},
    {In::Ss3, 't', 0, kb::KeypadDigit(4), 0},
    {In::Ss3, 'u', 0, kb::KeypadDigit(5), 0},
    {In::Ss3, 'v', 0, kb::KeypadDigit(6), 0},
    {In::Ss3, 'w', 0, kb::KeypadDigit(7), 0},
    {In::Ss3, 'x', 0, kb::KeypadDigit(8), 0},
    {In::Ss3, 'y', 0, kb::KeypadDigit(9), 0},

    {In::CsiBracket, 'A', 0, kb::FunctionKey(1), 0},
    {In::CsiBracket, 'B', 0, kb::FunctionKey(2), 0},
    {In::CsiBracket, 'C', 0, kb::FunctionKey(3), 0},
    {In::CsiBracket, 'D', 0, kb::FunctionKey(4), 0},
    {In::CsiBracket, 'E', 0, kb::FunctionKey(5), 0},
};

}  // namespace

// Scans the table from the top and writes found only on a match, so a caller must not read it
// after false.
bool FindSequenceKey(Introducer introducer, uint8_t final, int number, SequenceKey* found) {
  for (const Row& row : Rows) {
    // A row with number 0 accepts any number: CSI 1;5 A arrives with number 1 and still finds Up.
    // The ~ rows need an exact match, so 5 finds PageUp, while 0 or 27 finds nothing.
    if (row.introducer == introducer && row.final == final &&
        (row.number == 0 || row.number == number)) {
      *found = SequenceKey{row.key, row.state};
      return true;
    }
  }
  return false;
}

// Writes state only when it returns true. The final ~ gives false, as it implies no modifier.
bool RxvtFinal(uint8_t final, uint32_t* state) {
  switch (final) {
    case '$': *state = Shift; return true;
    case '^': *state = Ctrl; return true;
    case '@': *state = Ctrl | Shift; return true;
    default: return false;
  }
}

// The order of the tests decides the key, since several control codes could also be read as Ctrl
// with a letter.
KEY_PATH Stroke CharacterStroke(uint8_t c, uint8_t erase, bool lineEndsAreEnter) {
  kb::Key key{};
  bool shift = false;
  // An LF taken as Enter also carries CR as its character, so both line ends give the same stroke.
  if (c == '\r' || (c == '\n' && lineEndsAreEnter)) return Stroke{kb::Enter.vk, kb::Enter.scan, '\r', 0};
  // LF and Tab are kept from the erase comparison, so neither becomes Backspace even if erase has
  // that value.
  if (c != '\n' && c != '\t') {
    // The stroke carries 0x08 whichever byte erase is. With erase 0x7F, a typed 0x7F gives
    // Backspace with 0x08, and a typed 0x08 gives Ctrl+Backspace with 0x7F.
    if (c == erase) return Stroke{kb::Backspace.vk, kb::Backspace.scan, 0x08, 0};
    if (c == 0x08 || c == 0x7F) {
      return Stroke{kb::Backspace.vk, kb::Backspace.scan, 0x7F, Ctrl};  // the other of BS and DEL
    }
  }
  // Must come before the control range below, which would report these two as Ctrl combinations
  // instead of their own keys.
  if (c == '\t' || c == 0x1B) {
    kb::KeyTyping(c, &key, &shift);
    return Stroke{key.vk, key.scan, c, 0};
  }
  if (c < 0x20) {
    kb::KeyWithControl(c, &key, &shift);  // Ctrl+J for LF, Ctrl+Space for NUL
    return Stroke{key.vk, key.scan, c, Ctrl | (shift ? Shift : 0)};
  }
  // Only 0x20 to 0x7E reach the lookup here; a capital such as A comes back with shift set and is
  // reported with Shift held.
  if (c < 0x7F && kb::KeyTyping(c, &key, &shift)) {
    return Stroke{key.vk, key.scan, c, shift ? Shift : 0};
  }
  // Key and scan code are 0, so the character alone identifies the input; bytes from 0x80 up end
  // here unless one is the erase character.
  return Stroke{0, 0, c, 0};  // a character with no key of its own on a US keyboard
}

}  // namespace terminal::legacy
