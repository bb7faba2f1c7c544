#include "core/terminal/key_decoder.h"

#include "core/terminal/cp1252.h"
#include "core/terminal/kitty_keys.h"

namespace platform {
namespace {

constexpr uint8_t Esc = 0x1B;

// Virtual-key codes and set-1 scan codes of a US keyboard.
namespace vk {
constexpr uint16_t Back = 8, Tab = 9, Clear = 12, Return = 13, Shift = 16, Control = 17;
constexpr uint16_t Escape = 27, Space = 32;
constexpr uint16_t Prior = 33, Next = 34, End = 35, Home = 36;
constexpr uint16_t Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46;
constexpr uint16_t Numpad0 = 96, Multiply = 106, Add = 107, Separator = 108, Subtract = 109;
constexpr uint16_t Decimal = 110, Divide = 111, F1 = 112;
constexpr uint16_t Oem1 = 186, OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190;
constexpr uint16_t Oem2 = 191, Oem3 = 192, Oem4 = 219, Oem5 = 220, Oem6 = 221, Oem7 = 222;
}  // namespace vk

// Scan codes of the letters a to z.
constexpr uint8_t LetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// Scan codes of the keypad digits 0 to 9 (the numeric block's positions).
constexpr uint8_t KeypadDigitScan[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};

struct KeyPosition {
  uint16_t vk;
  uint8_t scan;
  bool shift;
};

// The punctuation keys: unshifted and shifted character on each.
struct Punctuation {
  char plain;
  char shifted;
  uint16_t vk;
  uint8_t scan;
};
constexpr Punctuation PunctuationKeys[] = {
    {'-', '_', vk::OemMinus, 12}, {'=', '+', vk::OemPlus, 13},  {'[', '{', vk::Oem4, 26},
    {']', '}', vk::Oem6, 27},     {';', ':', vk::Oem1, 39},     {'\'', '"', vk::Oem7, 40},
    {'`', '~', vk::Oem3, 41},     {'\\', '|', vk::Oem5, 43},    {',', '<', vk::OemComma, 51},
    {'.', '>', vk::OemPeriod, 52}, {'/', '?', vk::Oem2, 53},
};
// The shifted top-row characters, for the digits 0 to 9.
constexpr char ShiftedDigits[] = ")!@#$%^&*(";

constexpr uint8_t DigitScan(int digit) { return static_cast<uint8_t>(digit == 0 ? 11 : digit + 1); }

// Where a printable ASCII character sits on the keyboard.
KeyPosition PositionOf(uint8_t c) {
  if (c == ' ') return {vk::Space, 57, false};
  if (c >= 'a' && c <= 'z') return {static_cast<uint16_t>(c - 'a' + 'A'), LetterScan[c - 'a'], false};
  if (c >= 'A' && c <= 'Z') return {c, LetterScan[c - 'A'], true};
  if (c >= '0' && c <= '9') return {c, DigitScan(c - '0'), false};
  for (int d = 0; d < 10; ++d) {
    if (ShiftedDigits[d] == c) return {static_cast<uint16_t>('0' + d), DigitScan(d), true};
  }
  for (const auto& p : PunctuationKeys) {
    if (p.plain == c) return {p.vk, p.scan, false};
    if (p.shifted == c) return {p.vk, p.scan, true};
  }
  return {0, 0, false};
}

// The character a key gives with Shift, on a US keyboard (letters also in
// the Latin-1 range); the character itself where Shift changes nothing.
char32_t ShiftedCharacter(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(ShiftedDigits[c - '0']);
  for (const auto& p : PunctuationKeys) {
    if (static_cast<char32_t>(p.plain) == c) return static_cast<unsigned char>(p.shifted);
  }
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  return c;
}

// The control character of a key with Ctrl, as a PC console reports it;
// 0 for keys that have none.
uint8_t ControlCharacter(char32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 1);
  switch (c) {
    case '[': return 0x1B;
    case '\\': return 0x1C;
    case ']': return 0x1D;
    case '6': return 0x1E;
    case '-': return 0x1F;
    default: return 0;  // Ctrl+Space and Ctrl+2 too, as a terminal sends NUL for them
  }
}

// Keys without a character of their own (or with a fixed one).
struct NamedKey {
  uint16_t vk;
  uint8_t scan;
  bool enhanced;
  uint8_t ch;
};
constexpr NamedKey Up{vk::Up, 72, true, 0}, Down{vk::Down, 80, true, 0};
constexpr NamedKey Right{vk::Right, 77, true, 0}, Left{vk::Left, 75, true, 0};
constexpr NamedKey Home{vk::Home, 71, true, 0}, End{vk::End, 79, true, 0};
constexpr NamedKey Insert{vk::Insert, 82, true, 0}, Delete{vk::Delete, 83, true, 0};
constexpr NamedKey PageUp{vk::Prior, 73, true, 0}, PageDown{vk::Next, 81, true, 0};
constexpr NamedKey Begin{vk::Clear, 76, false, 0};  // keypad 5 without Num Lock
constexpr NamedKey KeypadEnter{vk::Return, 28, true, '\r'};
constexpr NamedKey Tab{vk::Tab, 15, false, '\t'};
constexpr NamedKey Escape{vk::Escape, 1, false, Esc};
constexpr NamedKey None{0, 0, false, 0};

constexpr NamedKey Function(int n) {  // F1 to F12
  return NamedKey{static_cast<uint16_t>(vk::F1 + n - 1),
                  static_cast<uint8_t>(n <= 10 ? 58 + n : 76 + n), false, 0};
}

constexpr NamedKey KeypadDigit(int d) {
  return NamedKey{static_cast<uint16_t>(vk::Numpad0 + d), KeypadDigitScan[d], false,
                  static_cast<uint8_t>('0' + d)};
}

// The final byte of CSI 1;m X and SS3 X forms.
NamedKey LetterKey(uint8_t final) {
  switch (final) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'H': return Home;
    case 'F': return End;
    case 'E': return Begin;
    case 'P': return Function(1);
    case 'Q': return Function(2);
    case 'R': return Function(3);
    case 'S': return Function(4);
    default: return None;
  }
}

// The number of CSI n ~ (also with rxvt's finals $ ^ @).  rxvt sends its
// Shift+F3 to Shift+F10 as 25~ to 34~; Shift+F1 and Shift+F2 there are the
// same bytes as F11 and F12, which they are taken as.
NamedKey TildeKey(int n, bool* shift) {
  *shift = false;
  switch (n) {
    case 1: case 7: return Home;
    case 2: return Insert;
    case 3: return Delete;
    case 4: case 8: return End;
    case 5: return PageUp;
    case 6: return PageDown;
    case 11: case 12: case 13: case 14: case 15: return Function(n - 10);
    case 17: case 18: case 19: case 20: case 21: return Function(n - 11);
    case 23: case 24: return Function(n - 12);
    case 25: case 26: *shift = true; return Function(n - 22);
    case 28: case 29: *shift = true; return Function(n - 23);
    case 31: case 32: case 33: case 34: *shift = true; return Function(n - 24);
    default: return None;
  }
}

// SS3 forms of the application keypad.
NamedKey KeypadKey(uint8_t final) {
  switch (final) {
    case 'M': return KeypadEnter;
    case 'j': return NamedKey{vk::Multiply, 55, false, '*'};
    case 'k': return NamedKey{vk::Add, 78, false, '+'};
    case 'l': return NamedKey{vk::Separator, 83, false, ','};
    case 'm': return NamedKey{vk::Subtract, 74, false, '-'};
    case 'n': return NamedKey{vk::Decimal, 83, false, '.'};
    case 'o': return NamedKey{vk::Divide, 53, true, '/'};
    case 'X': return NamedKey{vk::OemPlus, 13, false, '='};
    case 'I': return Tab;
    default:
      if (final >= 'p' && final <= 'y') return KeypadDigit(final - 'p');
      return None;
  }
}

// rxvt's Shift (CSI) and Ctrl (SS3) cursor keys: a to d for Up, Down,
// Right, Left.
NamedKey RxvtArrow(uint8_t final) {
  switch (final) {
    case 'a': return Up;
    case 'b': return Down;
    case 'c': return Right;
    case 'd': return Left;
    default: return None;
  }
}

}  // namespace

KeyDecoder::KeyDecoder(KeyDecoderOptions options) : options_(options) {}

void KeyDecoder::Push(const KEY_EVENT_RECORD& event) {
  if (count_ == QueueCapacity) return;  // the backend keeps room; never overwrite
  queue_[(head_ + count_) % QueueCapacity] = event;
  ++count_;
}

void KeyDecoder::PushKey(uint16_t vkCode, uint16_t scan, uint8_t ch, uint32_t state, bool down) {
  KEY_EVENT_RECORD e{};
  e.bKeyDown = down ? 1 : 0;
  e.wRepeatCount = 1;
  e.wVirtualKeyCode = vkCode;
  e.wVirtualScanCode = scan;
  e.AsciiChar = static_cast<char>(ch);
  e.dwControlKeyState = state;
  Push(e);
}

bool KeyDecoder::Pop(KEY_EVENT_RECORD* event) {
  if (count_ == 0) return false;
  *event = queue_[head_];
  head_ = (head_ + 1) % QueueCapacity;
  --count_;
  return true;
}

bool KeyDecoder::TakeCursorReport(int* row, int* col) {
  if (!haveCursorReport_) return false;
  haveCursorReport_ = false;
  *row = reportRow_;
  *col = reportCol_;
  return true;
}

bool KeyDecoder::TakeDeviceAttributes() {
  bool had = haveDeviceAttributes_;
  haveDeviceAttributes_ = false;
  return had;
}

bool KeyDecoder::TakeKeyboardFlags(int* flags) {
  if (!haveKeyboardFlags_) return false;
  haveKeyboardFlags_ = false;
  *flags = keyboardFlags_;
  return true;
}

bool KeyDecoder::TakeInterrupt() {
  const bool had = interrupt_;
  interrupt_ = false;
  return had;
}

bool KeyDecoder::Holding(uint32_t* deadlineMs) const {
  if (state_ == State::Ground) return false;
  if (deadlineMs != nullptr) *deadlineMs = lastByteMs_ + EscapeTimeoutMs;
  return true;
}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  alt_ = false;
  paramLength_ = 0;
  overflow_ = false;
  intermediate_ = 0;
  utf8Needed_ = 0;
}

// The n-th number of the parameters (0-based), split at ';'; a sub-parameter
// after ':' is skipped.  A private marker in front (? > < =) is skipped too.
int KeyDecoder::Parameter(int index, int fallback) const { return SubParameter(index, 0, fallback); }

// The sub-th number (0-based) after ':' in the index-th parameter.
int KeyDecoder::SubParameter(int index, int sub, int fallback) const {
  int i = 0;
  if (paramLength_ > 0 && params_[0] >= '<' && params_[0] <= '?') i = 1;
  for (int n = 0; n < index; ++n) {
    while (i < paramLength_ && params_[i] != ';') ++i;
    if (i >= paramLength_) return fallback;
    ++i;
  }
  for (int n = 0; n < sub; ++n) {
    while (i < paramLength_ && params_[i] != ':' && params_[i] != ';') ++i;
    if (i >= paramLength_ || params_[i] == ';') return fallback;
    ++i;
  }
  int value = 0;
  bool any = false;
  for (; i < paramLength_ && params_[i] >= '0' && params_[i] <= '9'; ++i) {
    if (value < 1000000) value = value * 10 + (params_[i] - '0');
    any = true;
  }
  return any ? value : fallback;
}

// The modifier parameter m = 1 + (Shift 1, Alt 2, Ctrl 4, ...), as
// control-key state.
uint32_t KeyDecoder::Modifiers(int index) const { return ModifierState(Parameter(index, 1) - 1); }

// Modifier bits as control-key state.  Which of the left and right keys is
// held is known only from the modifier keys' own events (kitty protocol);
// without them the left one is reported.  Super, Hyper and Meta have no
// counterpart and are left out.
uint32_t KeyDecoder::ModifierState(int bits) const {
  using kitty::Modifier;
  auto held = [this](Modifier m) { return (held_ & (1u << static_cast<int>(m))) != 0; };
  if (bits <= 0) return 0;
  uint32_t state = 0;
  if (bits & kitty::ModShift) state |= SHIFT_PRESSED;
  if (bits & kitty::ModAlt) {
    if (held(Modifier::LeftAlt) || !held(Modifier::RightAlt)) state |= LEFT_ALT_PRESSED;
    if (held(Modifier::RightAlt)) state |= RIGHT_ALT_PRESSED;
  }
  if (bits & kitty::ModCtrl) {
    if (held(Modifier::LeftCtrl) || !held(Modifier::RightCtrl)) state |= LEFT_CTRL_PRESSED;
    if (held(Modifier::RightCtrl)) state |= RIGHT_CTRL_PRESSED;
  }
  if (bits & kitty::ModCapsLock) state |= CAPSLOCK_ON;
  if (bits & kitty::ModNumLock) state |= NUMLOCK_ON;
  return state;
}

void KeyDecoder::Feed(const char* bytes, size_t count, uint32_t nowMs) {
  for (size_t i = 0; i < count; ++i) Feed(static_cast<uint8_t>(bytes[i]), nowMs);
}

void KeyDecoder::Feed(uint8_t byte, uint32_t nowMs) {
  if (state_ != State::Ground && nowMs - lastByteMs_ >= EscapeTimeoutMs) Settle();
  lastByteMs_ = nowMs;
  const bool crBefore = lastWasCr_;
  lastWasCr_ = false;

  switch (state_) {
    case State::Ground:
      if (byte == '\n' && options_.lineEndsAreEnter && crBefore) return;  // CR LF: one Enter
      Ground(byte);
      break;

    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
      } else if (byte == 'O') {
        state_ = State::Ss3;
      } else if (byte == Esc) {
        if (alt_) {
          PushKey(Escape.vk, Escape.scan, Escape.ch, LEFT_ALT_PRESSED);
          alt_ = false;
        } else {
          alt_ = true;  // ESC as Alt before another ESC or a whole sequence
        }
      } else {
        // ESC before a key is Alt; of ESC ESC before a key, the first is
        // the Escape key.
        if (alt_) PushKey(Escape.vk, Escape.scan, Escape.ch, 0);
        state_ = State::Ground;
        alt_ = true;
        Ground(byte);
      }
      break;

    case State::Csi:
      if (byte >= 0x30 && byte <= 0x3F) {
        if (paramLength_ < MaxParameterBytes) {
          params_[paramLength_++] = static_cast<char>(byte);
        } else {
          overflow_ = true;
        }
      } else if (byte >= 0x20 && byte <= 0x2F) {
        if (byte == '$' && intermediate_ == 0) {
          Dispatch(byte);  // rxvt: Shift with CSI n $
          Reset();
        } else {
          intermediate_ = byte;
        }
      } else if (byte >= 0x40 && byte <= 0x7E) {
        if (byte == '[' && paramLength_ == 0 && intermediate_ == 0) {
          state_ = State::CsiBracket;
        } else {
          Dispatch(byte);
          Reset();
        }
      } else {
        // A control or high byte breaks the sequence off; it is read anew.
        Reset();
        Ground(byte);
      }
      break;

    case State::CsiBracket: {
      // The Linux console's F1 to F5: CSI [ A to CSI [ E.
      const bool alt = alt_;
      Reset();
      if (byte >= 'A' && byte <= 'E') {
        NamedKey key = Function(byte - 'A' + 1);
        PushKey(key.vk, key.scan, 0, alt ? LEFT_ALT_PRESSED : 0);
      } else if (byte < 0x20 || byte >= 0x7F) {
        Ground(byte);  // a control byte (ESC too) or a high one is read anew
      }
      break;
    }

    case State::Ss3:
      if (byte >= '0' && byte <= '9' && paramLength_ < MaxParameterBytes) {
        params_[paramLength_++] = static_cast<char>(byte);
      } else if (byte >= 0x40 && byte <= 0x7E) {
        DispatchSs3(byte);
        Reset();
      } else {
        Reset();
        Ground(byte);
      }
      break;

    case State::Utf8:
      if (byte >= 0x80 && byte <= 0xBF) {
        codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
        if (++utf8Length_ == utf8Needed_) {
          const bool valid = codePoint_ >= utf8Minimum_ && codePoint_ <= 0x10FFFF &&
                             !(codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF);
          const uint32_t alt = alt_ ? LEFT_ALT_PRESSED : 0;
          Reset();
          Character(valid ? cp1252::FromUnicode(codePoint_) : '?', alt);
        }
      } else {
        // An unfinished character: one '?', then the byte is read anew.
        const uint32_t alt = alt_ ? LEFT_ALT_PRESSED : 0;
        Reset();
        Character('?', alt);
        Ground(byte);
      }
      break;
  }
  if (byte == '\r' && state_ == State::Ground) lastWasCr_ = true;
}

// A byte outside any sequence.
void KeyDecoder::Ground(uint8_t byte) {
  const uint32_t alt = alt_ ? LEFT_ALT_PRESSED : 0;
  if (byte == Esc) {
    alt_ = false;
    state_ = State::Escape;
    return;
  }
  if (byte >= 0x80) {
    int needed = 0;
    if (byte >= 0xC2 && byte <= 0xDF) {
      needed = 1;
      codePoint_ = byte & 0x1F;
      utf8Minimum_ = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed = 2;
      codePoint_ = byte & 0x0F;
      utf8Minimum_ = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed = 3;
      codePoint_ = byte & 0x07;
      utf8Minimum_ = 0x10000;
    }
    if (needed == 0) {
      alt_ = false;
      Character('?', alt);  // a byte that starts no UTF-8 character
      return;
    }
    state_ = State::Utf8;
    utf8Needed_ = needed;
    utf8Length_ = 0;
    return;  // alt_ stays for the character
  }
  alt_ = false;
  Character(byte, alt);
}

// The key event of a character (a 1252 byte), with any Alt of a prefix.
void KeyDecoder::Character(uint8_t c, uint32_t extra) {
  if (c == '\r' || (c == '\n' && options_.lineEndsAreEnter)) {
    PushKey(vk::Return, 28, '\r', extra);
  } else if (c == '\n') {
    PushKey('J', LetterScan['j' - 'a'], '\n', extra | LEFT_CTRL_PRESSED);  // Ctrl+J
  } else if (c == '\t') {
    PushKey(Tab.vk, Tab.scan, '\t', extra);
  } else if (c == options_.eraseCharacter) {
    PushKey(vk::Back, 14, 8, extra);
  } else if (c == 0x08 || c == 0x7F) {
    PushKey(vk::Back, 14, 0x7F, extra | LEFT_CTRL_PRESSED);  // the other of BS and DEL
  } else if (c == Esc) {
    PushKey(Escape.vk, Escape.scan, Esc, extra);
  } else if (c == 0) {
    PushKey(vk::Space, 57, 0, extra | LEFT_CTRL_PRESSED);  // Ctrl+Space, Ctrl+@
  } else if (c <= 26) {
    PushKey(static_cast<uint16_t>('A' + c - 1), LetterScan[c - 1], c, extra | LEFT_CTRL_PRESSED);
  } else if (c < 0x20) {
    // Ctrl+\ Ctrl+] Ctrl+^ Ctrl+_
    static constexpr KeyPosition Keys[4] = {
        {vk::Oem5, 43, false}, {vk::Oem6, 27, false}, {'6', 7, true}, {vk::OemMinus, 12, true}};
    const KeyPosition& k = Keys[c - 28];
    PushKey(k.vk, k.scan, c, extra | LEFT_CTRL_PRESSED | (k.shift ? SHIFT_PRESSED : 0));
  } else if (c < 0x7F) {
    KeyPosition k = PositionOf(c);
    PushKey(k.vk, k.scan, c, extra | (k.shift ? SHIFT_PRESSED : 0));
  } else {
    PushKey(0, 0, c, extra);  // a character with no key of its own on a US keyboard
  }
}

void KeyDecoder::Dispatch(uint8_t final) {
  const uint32_t alt = alt_ ? LEFT_ALT_PRESSED : 0;
  const char marker = paramLength_ > 0 ? params_[0] : 0;
  if (overflow_) return;

  // Replies of the terminal.
  if (marker == '?') {
    if (final == 'c') {
      haveDeviceAttributes_ = true;
    } else if (final == 'u') {
      haveKeyboardFlags_ = true;
      keyboardFlags_ = Parameter(0, 0);
    }
    return;
  }
  if (marker >= '<' && marker <= '>') return;  // mouse reports, secondary attributes
  if (final == 'R' && expectCursorReport_ && Parameter(1, -1) >= 0) {
    expectCursorReport_ = false;
    haveCursorReport_ = true;
    reportRow_ = Parameter(0, 1);
    reportCol_ = Parameter(1, 1);
    return;
  }
  if (intermediate_ != 0) return;

  // CSI code[:shifted[:base]] ; mods[:event] ; text u, and xterm's
  // CSI 27 ; mods ; code ~ (modifyOtherKeys).
  if (final == 'u') {
    ProtocolKey(static_cast<uint32_t>(Parameter(0, 0)), static_cast<uint32_t>(SubParameter(0, 1, 0)),
                static_cast<uint32_t>(SubParameter(0, 2, 0)), Parameter(1, 1),
                SubParameter(1, 1, kitty::EventPress), static_cast<char32_t>(Parameter(2, 0)));
    return;
  }
  if (final == '~' && Parameter(0, 0) == 27 && Parameter(2, -1) >= 0) {
    ProtocolKey(static_cast<uint32_t>(Parameter(2, 0)), 0, 0, Parameter(1, 1), kitty::EventPress, 0);
    return;
  }

  // The protocol's event type after the modifiers: a release is a key-up.
  const bool down = SubParameter(1, 1, kitty::EventPress) != kitty::EventRelease;
  NamedKey key = None;
  uint32_t state = 0;
  bool shift = false;
  switch (final) {
    case '~': case '$': case '^': case '@':
      key = TildeKey(Parameter(0, 0), &shift);
      state = final == '~' ? Modifiers(1)
              : final == '$' ? SHIFT_PRESSED
              : final == '^' ? LEFT_CTRL_PRESSED
                             : LEFT_CTRL_PRESSED | SHIFT_PRESSED;
      break;
    case 'Z':
      key = Tab;
      state = SHIFT_PRESSED | Modifiers(1);
      break;
    case 'a': case 'b': case 'c': case 'd':
      key = RxvtArrow(final);
      state = SHIFT_PRESSED;
      break;
    default:
      key = LetterKey(final);
      state = Modifiers(1);
      break;
  }
  if (key.vk == 0) return;  // focus, mouse and unknown sequences give no key
  if (shift) state |= SHIFT_PRESSED;
  state |= alt | (key.enhanced ? ENHANCED_KEY : 0);
  PushKey(key.vk, key.scan, key.ch, state, down);
}

// A key of the kitty keyboard protocol: code is the key's number (the
// unshifted character, or a functional key number), shifted and base its
// alternates (0 when not sent), mods 1 + the modifier bits, event press,
// repeat or release, text the first character the key types (0 when not
// sent).  Repeats are presses; releases are key-up events.
void KeyDecoder::ProtocolKey(uint32_t code, uint32_t shifted, uint32_t base, int mods, int event,
                             char32_t text) {
  using kitty::Modifier;
  if (code == 0) return;
  const int bits = mods > 1 ? mods - 1 : 0;
  const bool down = event != kitty::EventRelease;
  const bool ctrl = (bits & kitty::ModCtrl) != 0;
  const bool shift = (bits & kitty::ModShift) != 0;
  const uint32_t prefixAlt = alt_ ? LEFT_ALT_PRESSED : 0;

  kitty::FunctionalKey key{};
  if (kitty::FindFunctionalKey(code, &key)) {
    if (key.modifier != Modifier::None) {
      // A modifier key's own event: its side is held from the press to the
      // release, and its own state bit follows the key.
      const uint8_t bit = static_cast<uint8_t>(1u << static_cast<int>(key.modifier));
      held_ = static_cast<uint8_t>(down ? held_ | bit : held_ & ~bit);
      auto held = [this](Modifier m) { return (held_ & (1u << static_cast<int>(m))) != 0; };
      uint32_t state = ModifierState(bits);
      if (key.vk == vk::Shift) {
        state &= ~SHIFT_PRESSED;
        if (held(Modifier::LeftShift) || held(Modifier::RightShift)) state |= SHIFT_PRESSED;
      } else if (key.vk == vk::Control) {
        state &= ~(LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
        if (held(Modifier::LeftCtrl)) state |= LEFT_CTRL_PRESSED;
        if (held(Modifier::RightCtrl)) state |= RIGHT_CTRL_PRESSED;
      } else {
        state &= ~(LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
        if (held(Modifier::LeftAlt)) state |= LEFT_ALT_PRESSED;
        if (held(Modifier::RightAlt)) state |= RIGHT_ALT_PRESSED;
      }
      PushKey(key.vk, key.scan, 0, state | prefixAlt | (key.enhanced ? ENHANCED_KEY : 0), down);
      return;
    }
    uint8_t ch = key.ch;
    if (ctrl) {
      // Ctrl+Enter is a line feed, Ctrl+Backspace DEL; the other keys
      // (Tab, the keypad) report no character with Ctrl.
      ch = key.vk == vk::Return ? '\n' : key.vk == vk::Back ? 0x7F : key.vk == vk::Escape ? 0x1B : 0;
    }
    PushKey(key.vk, key.scan, ch, ModifierState(bits) | prefixAlt | (key.enhanced ? ENHANCED_KEY : 0),
            down);
    return;
  }
  // The rest of the private use area: F13 and up, media keys, Super, Hyper,
  // Meta and the level shifts have no console key.
  if (code >= 0xE000 && code <= 0xF8FF) return;

  // A key that types a character: its place on the keyboard from the key
  // itself (or the key in the same place on a US layout, when sent).
  const char32_t place = base != 0 ? base : code;
  const KeyPosition position =
      place < 0x7F ? PositionOf(static_cast<uint8_t>(place)) : KeyPosition{0, 0, false};
  uint8_t ch = 0;
  if (ctrl && text == 0) {
    const char32_t lower = code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
    ch = ControlCharacter(lower);
    if (down && options_.interruptCharacter >= 0 && ch == options_.interruptCharacter && ch != 0) {
      interrupt_ = true;  // Ctrl+C: the terminal would have sent the interrupt
      return;
    }
  } else {
    char32_t c = text;
    if (c == 0 && shift) c = shifted != 0 ? shifted : ShiftedCharacter(code);
    if (c == 0) c = code;
    const bool capsLock = (bits & kitty::ModCapsLock) != 0;
    if (text == 0 && capsLock) {
      // Caps Lock turns the case of letters, even with Shift.
      if (c >= 'a' && c <= 'z') {
        c = c - 'a' + 'A';
      } else if (c >= 'A' && c <= 'Z') {
        c = c - 'A' + 'a';
      }
    }
    ch = cp1252::FromUnicode(c);
  }
  PushKey(position.vk, position.scan, ch, ModifierState(bits) | prefixAlt, down);
}

void KeyDecoder::DispatchSs3(uint8_t final) {
  const uint32_t alt = alt_ ? LEFT_ALT_PRESSED : 0;
  NamedKey key = LetterKey(final);
  uint32_t state = Modifiers(0);  // some terminals send SS3 m X
  if (key.vk == 0) key = KeypadKey(final);
  if (key.vk == 0) {
    key = RxvtArrow(final);
    state = LEFT_CTRL_PRESSED;
  }
  if (key.vk == 0) return;
  uint8_t ch = key.ch;
  if (ch == '\r' && (state & LEFT_CTRL_PRESSED)) ch = '\n';
  PushKey(key.vk, key.scan, ch, state | alt | (key.enhanced ? ENHANCED_KEY : 0));
}

void KeyDecoder::Tick(uint32_t nowMs) {
  if (state_ != State::Ground && nowMs - lastByteMs_ >= EscapeTimeoutMs) Settle();
}

void KeyDecoder::Finish() {
  if (state_ != State::Ground) Settle();
}

// What is held when no more bytes of it come: a lone ESC is the Escape key
// (after another ESC, Alt+Escape); ESC [ and ESC O are Alt+[ and Alt+O, an
// ESC before them the Escape key, as before any other key, and a second [
// after ESC [ the key [; an unfinished sequence with parameters is dropped;
// an unfinished UTF-8 character is '?'.
void KeyDecoder::Settle() {
  const State state = state_;
  const bool alt = alt_;
  const bool bare = paramLength_ == 0 && intermediate_ == 0;
  Reset();
  switch (state) {
    case State::Ground:
      break;
    case State::Escape:
      PushKey(Escape.vk, Escape.scan, Esc, alt ? LEFT_ALT_PRESSED : 0);
      break;
    case State::Csi:
    case State::CsiBracket:
      if (bare && alt) PushKey(Escape.vk, Escape.scan, Escape.ch, 0);
      if (bare) Character('[', LEFT_ALT_PRESSED);
      if (state == State::CsiBracket) Character('[', 0);  // ESC [ [: Alt+[, then [
      break;
    case State::Ss3:
      if (bare && alt) PushKey(Escape.vk, Escape.scan, Escape.ch, 0);
      if (bare) Character('O', LEFT_ALT_PRESSED);
      break;
    case State::Utf8:
      Character('?', alt ? LEFT_ALT_PRESSED : 0);
      break;
  }
}

}  // namespace platform
