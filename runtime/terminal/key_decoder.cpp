#include "terminal/key_decoder.h"

#include "core/key_path.h"
#include "terminal/cp1252.h"
#include "terminal/key_event.h"
#include "terminal/kitty_keys.h"
#include "terminal/legacy_keys.h"

namespace terminal {
namespace {

namespace kb = us_keyboard;
constexpr uint8_t Esc = 0x1B;

}  // namespace

KeyDecoder::KeyDecoder(KeyDecoderOptions options) : options_(options) {}

KEY_PATH void KeyDecoder::Push(const KEY_EVENT_RECORD& event) {
  lastWasCr_ = false;
  replies_.NoteKey();
  if (count_ == QueueCapacity) return;  // the backend keeps room; never overwrite
  queue_[(head_ + count_) % QueueCapacity] = event;
  ++count_;
}

KEY_PATH void KeyDecoder::PushStroke(uint16_t vk, uint16_t scan, uint8_t ch, uint32_t state) {
  Push(KeyEvent(vk, scan, ch, state, true));
}

void KeyDecoder::PushKey(const kb::Key& key, uint8_t ch, uint32_t state, bool down) {
  Push(KeyEvent(key, ch, state, down));
}

KEY_PATH bool KeyDecoder::Pop(KEY_EVENT_RECORD* event) {
  if (count_ == 0) return false;
  *event = queue_[head_];
  head_ = (head_ + 1) % QueueCapacity;
  --count_;
  return true;
}

KEY_PATH bool KeyDecoder::TakeInterrupt() {
  const bool had = interrupt_;
  interrupt_ = false;
  return had;
}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  alt_ = false;
  sequence_.Clear();
  utf8Needed_ = 0;
}

uint32_t KeyDecoder::PrefixAlt() const { return alt_ ? LEFT_ALT_PRESSED : 0; }

// The modifier parameter m = 1 + (Shift 1, Alt 2, Ctrl 4, ...), as
// control-key state.
uint32_t KeyDecoder::Modifiers(int index) const {
  return kitty::ModifierState(sequence_.Parameter(index, 1) - 1, held_);
}

void KeyDecoder::Feed(const char* bytes, size_t count, uint32_t nowMs) {
  for (size_t i = 0; i < count; ++i) Feed(static_cast<uint8_t>(bytes[i]), nowMs);
}

void KeyDecoder::Feed(uint8_t byte, uint32_t nowMs) {
  if (state_ != State::Ground && nowMs - lastByteMs_ >= EscapeTimeoutMs) Settle();
  lastByteMs_ = nowMs;
  if (state_ == State::Ground && byte == '\n' && options_.lineEndsAreEnter && lastWasCr_) {
    lastWasCr_ = false;
    return;  // CR LF: one Enter, whatever input that is no key came between
  }
  Step(byte);
  if (byte == '\r' && state_ == State::Ground) lastWasCr_ = true;
}

// One byte through the state machine.
void KeyDecoder::Step(uint8_t byte) {
  switch (state_) {
    case State::Ground:
      Ground(byte);
      break;

    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
      } else if (byte == 'O') {
        state_ = State::Ss3;
      } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
        // OSC, DCS, APC, PM, SOS: a string up to BEL or ST.
        state_ = State::String;
        stringIntroducer_ = byte;
        stringLength_ = 0;
        stringRead_ = 0;
        stringOverflow_ = false;
      } else if (byte == '\t') {
        // The Linux console sends Shift+Tab as ESC Tab.
        if (alt_) PushKey(kb::Escape, Esc, 0);
        state_ = State::Ground;
        alt_ = false;
        PushKey(kb::Tab, '\t', SHIFT_PRESSED);
      } else if (byte == Esc) {
        if (alt_) {
          PushKey(kb::Escape, Esc, LEFT_ALT_PRESSED);
          alt_ = false;
        } else {
          alt_ = true;  // ESC as Alt before another ESC or a whole sequence
        }
      } else {
        // ESC before a key is Alt; of ESC ESC before a key, the first is
        // the Escape key.
        if (alt_) PushKey(kb::Escape, Esc, 0);
        state_ = State::Ground;
        alt_ = true;
        Ground(byte);
      }
      break;

    case State::Csi:
      if (byte >= 0x30 && byte <= 0x3F) {
        sequence_.Add(byte);
      } else if (byte >= 0x20 && byte <= 0x2F) {
        if (byte == '$' && sequence_.intermediate == 0 && sequence_.Marker() == 0 &&
            !sequence_.Several()) {
          sequence_.final = byte;  // rxvt: Shift with CSI n $
          Dispatch();
          Reset();
        } else {
          sequence_.intermediate = byte;
        }
      } else if (byte >= 0x40 && byte <= 0x7E) {
        if (byte == '[' && sequence_.Empty()) {
          state_ = State::CsiBracket;
        } else if (byte == 'M' && sequence_.Empty()) {
          state_ = State::Mouse;  // X10 mouse report: button, column, row follow
          mouseBytes_ = 3;
        } else {
          sequence_.final = byte;
          Dispatch();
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
      const uint32_t alt = PrefixAlt();
      Reset();
      legacy::SequenceKey found{};
      if (legacy::FindSequenceKey(legacy::Introducer::CsiBracket, byte, 0, &found)) {
        PushKey(found.key, found.key.plain, found.state | alt);
      } else if (byte < 0x20 || byte >= 0x7F) {
        Ground(byte);  // a control byte (ESC too) or a high one is read anew
      }
      break;
    }

    case State::Ss3:
      if (((byte >= '0' && byte <= '9') || byte == ';') && sequence_.length < MaxParameterBytes) {
        sequence_.Add(byte);
      } else if (byte >= 0x40 && byte <= 0x7E) {
        sequence_.final = byte;
        DispatchSs3();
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
          const uint32_t alt = PrefixAlt();
          Reset();
          Character(valid ? cp1252::FromUnicode(codePoint_) : '?', alt);
        }
      } else {
        // An unfinished character: one '?', then the byte is read anew.
        const uint32_t alt = PrefixAlt();
        Reset();
        Character('?', alt);
        Ground(byte);
      }
      break;

    case State::Mouse:
      if (--mouseBytes_ == 0) Reset();
      break;

    case State::String:
      StringByte(byte);
      break;

    case State::StringEscape:
      if (byte == '\\') {
        Reset();  // ST: the string is whole, and dropped
      } else {
        // ESC breaks the string off and begins a sequence of its own.
        StringBrokenOff();
        state_ = State::Escape;
        Step(byte);
      }
      break;
  }
}

// A byte outside any sequence.
KEY_PATH void KeyDecoder::Ground(uint8_t byte) {
  const uint32_t alt = PrefixAlt();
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

// A byte inside a string control.  BEL ends it; a control byte other than
// ESC breaks it off (it was typed, not sent), until it is too long to have
// been typed.
void KeyDecoder::StringByte(uint8_t byte) {
  if (byte == 0x07) {
    Reset();
  } else if (byte == Esc) {
    state_ = State::StringEscape;
  } else if (byte < 0x20 && !stringOverflow_) {
    StringBrokenOff();
    Step(byte);
  } else if (stringRead_ == MaxStringLength) {
    // Longer than any terminal's answer: no string after all.  It ends
    // here, dropped, and the byte is read anew.
    Reset();
    Ground(byte);
  } else {
    ++stringRead_;
    if (stringLength_ < MaxStringHeld) {
      stringHeld_[stringLength_++] = byte;
    } else {
      stringOverflow_ = true;
    }
  }
}

// A string control that ended without its terminator: what was held is
// given back as the keys it was (Alt with the introducer, then the typed
// characters); one too long for that is dropped.
void KeyDecoder::StringBrokenOff() {
  const bool alt = alt_;
  const bool overflow = stringOverflow_;
  const int length = stringLength_;
  Reset();
  if (overflow) return;
  if (alt) PushKey(kb::Escape, Esc, 0);
  Character(stringIntroducer_, LEFT_ALT_PRESSED);
  for (int i = 0; i < length; ++i) Step(stringHeld_[i]);
}

// The key event of a character (a 1252 byte), with any Alt of a prefix.
KEY_PATH void KeyDecoder::Character(uint8_t c, uint32_t extra) {
  const legacy::Stroke s =
      legacy::CharacterStroke(c, options_.eraseCharacter, options_.lineEndsAreEnter);
  PushStroke(s.vk, s.scan, s.ch, s.state | extra);
}

// A complete CSI sequence: a reply, a key of the kitty protocol, or a key
// of the legacy forms.
void KeyDecoder::Dispatch() {
  const ControlSequence& s = sequence_;
  const uint32_t alt = PrefixAlt();
  if (s.overflow) return;
  if (replies_.Take(s)) return;
  const uint8_t final = s.final;
  if (s.intermediate != 0) return;

  // CSI code[:shifted[:base]] ; mods[:event] ; text u, and xterm's
  // CSI 27 ; mods ; code ~ (modifyOtherKeys).
  kitty::KeyReport report{};
  bool protocol = false;
  if (final == 'u') {
    report = {static_cast<uint32_t>(s.Parameter(0, 0)), static_cast<uint32_t>(s.SubParameter(0, 1, 0)),
              static_cast<uint32_t>(s.SubParameter(0, 2, 0)), s.Parameter(1, 1),
              s.SubParameter(1, 1, kitty::EventPress), static_cast<char32_t>(s.Parameter(2, 0))};
    protocol = true;
  } else if (final == '~' && s.Parameter(0, 0) == 27 && s.Parameter(2, -1) >= 0) {
    report = {static_cast<uint32_t>(s.Parameter(2, 0)), 0, 0, s.Parameter(1, 1), kitty::EventPress, 0};
    protocol = true;
  }
  if (protocol) {
    KEY_EVENT_RECORD event{};
    switch (kitty::Translate(report, options_.interruptCharacter, &held_, &event)) {
      case kitty::Outcome::Key:
        event.dwControlKeyState |= alt;
        Push(event);
        break;
      case kitty::Outcome::Interrupt:
        interrupt_ = true;
        break;
      case kitty::Outcome::None:
        break;
    }
    return;
  }

  // The protocol's event type after the modifiers: a release is a key-up.
  const bool down = s.SubParameter(1, 1, kitty::EventPress) != kitty::EventRelease;
  legacy::SequenceKey found{};
  uint32_t implied = 0;
  if (legacy::RxvtFinal(final, &implied)) {
    if (!legacy::FindSequenceKey(legacy::Introducer::Csi, '~', s.Parameter(0, 0), &found)) return;
    found.state |= implied;
  } else if (final == '~') {
    if (!legacy::FindSequenceKey(legacy::Introducer::Csi, final, s.Parameter(0, 0), &found)) return;
    found.state |= Modifiers(1);
  } else {
    // A letter form is CSI X, CSI 1;m X or xterm's older CSI m X; with
    // another first number it is no key (a cursor report nobody asked for).
    if (s.Several() && s.Parameter(0, 1) != 1) return;
    if (!legacy::FindSequenceKey(legacy::Introducer::Csi, final, 0, &found)) return;
    found.state |= Modifiers(s.Several() ? 1 : 0);
  }
  PushKey(found.key, found.key.plain, found.state | alt, down);
}

// A complete SS3 sequence; some terminals send SS3 m X, older VTE ones
// SS3 1 ; m X.
void KeyDecoder::DispatchSs3() {
  legacy::SequenceKey found{};
  if (!legacy::FindSequenceKey(legacy::Introducer::Ss3, sequence_.final, 0, &found)) return;
  const uint32_t modifiers = Modifiers(sequence_.Several() ? 1 : 0);
  const uint32_t state = found.state | (found.state == 0 ? modifiers : 0);
  const uint8_t ch = (state & LEFT_CTRL_PRESSED) != 0 && found.key.plain == '\r' ? '\n' : found.key.plain;
  PushKey(found.key, ch, state | PrefixAlt());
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
// an unfinished UTF-8 character is '?'; a string control with no terminator
// was typed (Alt+] and what followed), unless too long for that.
void KeyDecoder::Settle() {
  const State state = state_;
  const bool alt = alt_;
  const bool bare = sequence_.Empty();
  const bool overflow = stringOverflow_;
  Reset();
  switch (state) {
    case State::Ground:
      break;
    case State::Escape:
      PushKey(kb::Escape, Esc, alt ? LEFT_ALT_PRESSED : 0);
      break;
    case State::Csi:
    case State::CsiBracket:
      if (bare && alt) PushKey(kb::Escape, Esc, 0);
      if (bare) Character('[', LEFT_ALT_PRESSED);
      if (state == State::CsiBracket) Character('[', 0);  // ESC [ [: Alt+[, then [
      break;
    case State::Ss3:
      if (bare && alt) PushKey(kb::Escape, Esc, 0);
      if (bare) Character('O', LEFT_ALT_PRESSED);
      break;
    case State::Utf8:
      Character('?', alt ? LEFT_ALT_PRESSED : 0);
      break;
    case State::Mouse:
      break;
    case State::String:
    case State::StringEscape:
      // Settled by time: typed, unless too long for that.
      state_ = state;
      alt_ = alt;
      StringBrokenOff();
      if (state_ != State::Ground) Settle();  // an unfinished character among them
      if (state == State::StringEscape && !overflow) PushKey(kb::Escape, Esc, 0);
      break;
  }
}

}  // namespace terminal
