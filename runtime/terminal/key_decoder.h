// Turns the bytes a terminal sends into console key events.  A pure state
// machine: bytes go in through Feed with the time they arrived, key events
// come out of a small queue, and a lone ESC is settled only by time passed
// in (Tick), so the decoder runs and is tested without any terminal.
//
// This is the parser; what its sequences mean is elsewhere:
//   legacy_keys.h       the terminals' own key forms and typed characters
//   kitty_keys.h        the kitty keyboard protocol and modifyOtherKeys
//   terminal_replies.h  the answers to the runtime's queries
// It accepts every common form at once, since terminals differ and TERM may
// lie; ESC before a key or a whole sequence is Alt.  Typed UTF-8 becomes the
// 1252 byte, '?' where there is none.  Ctrl+C, the terminal's interrupt
// character that the protocol sends as a sequence, is no key: the backend
// takes it with TakeInterrupt and interrupts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "terminal/records.h"
#include "terminal/control_sequence.h"
#include "terminal/terminal_replies.h"
#include "terminal/us_keyboard.h"

namespace terminal {

struct KeyDecoderOptions {
  uint8_t eraseCharacter = 0x7F;  // the terminal's erase (termios VERASE): Backspace
  bool lineEndsAreEnter = false;  // redirected input: LF, CR and CR LF are one Enter
  int interruptCharacter = -1;    // the terminal's interrupt (termios VINTR); -1 for none
};

class KeyDecoder {
 public:
  static constexpr uint32_t EscapeTimeoutMs = 50;
  static constexpr int QueueCapacity = 128;
  static constexpr int MaxParameterBytes = ControlSequence::MaxParameterBytes;
  // The first bytes of a string control kept to be given back as keys.
  static constexpr int MaxStringHeld = 8;
  // The most bytes a string control holds between its introducer and its
  // terminator; a byte past them ends it and is read anew, so that one
  // whose terminator was lost cannot swallow the input for ever.
  static constexpr int MaxStringLength = 4096;
  // The most key events one byte (or a Tick) can release: a string control
  // given back as keys.  A caller keeps this much room per byte it feeds.
  static constexpr int MaxEventsPerByte = MaxStringHeld + 3;

  explicit KeyDecoder(KeyDecoderOptions options = {});

  // One byte, arrived at nowMs (any monotonic millisecond clock).  A byte
  // that completes nothing is held until the next byte or the timeout.
  void Feed(uint8_t byte, uint32_t nowMs);
  void Feed(const char* bytes, size_t count, uint32_t nowMs);
  // A printable ASCII byte outside any sequence, fed as Feed would, with
  // no time: it completes its key at once and nothing is held, so the time
  // it came is never asked for.  False, with nothing done, for any other
  // byte or while a sequence is being read.
  bool FeedPrintable(uint8_t byte) {
    if (state_ != State::Ground || byte < 0x20 || byte >= 0x7F) return false;
    Ground(byte);
    return true;
  }
  // Settles what is held once EscapeTimeoutMs have passed since the last
  // byte: a lone ESC becomes the Escape key.
  void Tick(uint32_t nowMs);
  // Settles what is held now (the input has ended).
  void Finish();
  // True while bytes are held; then *deadlineMs is when Tick settles them.
  bool Holding(uint32_t* deadlineMs) const {
    if (state_ == State::Ground) return false;
    if (deadlineMs != nullptr) *deadlineMs = lastByteMs_ + EscapeTimeoutMs;
    return true;
  }

  // Key events, oldest first.
  int Count() const { return count_; }
  int Room() const { return QueueCapacity - count_; }
  bool Pop(KEY_EVENT_RECORD* event);

  // Terminal replies (see terminal_replies.h).  A query is noted before it
  // is sent; false when too many are outstanding, and then it is not sent.
  bool NoteQuerySent(Query query) { return replies_.NoteQuerySent(query); }
  int Outstanding(Query query) const { return replies_.Outstanding(query); }
  void ExpectCursorReport() { replies_.NoteQuerySent(Query::CursorPosition); }
  bool TakeCursorReport(int* row, int* col) { return replies_.TakeCursorReport(row, col); }
  bool TakeDeviceAttributes() { return replies_.TakeDeviceAttributes(); }
  bool TakeKeyboardFlags(int* flags) { return replies_.TakeKeyboardFlags(flags); }
  bool AnswersTwice() const { return replies_.AnswersTwice(); }
  // The interrupt character came as a protocol key sequence (Ctrl+C).
  bool TakeInterrupt();

 private:
  enum class State : uint8_t {
    Ground, Escape, Csi, CsiBracket, Ss3, Utf8,
    Mouse,         // the three bytes of an X10 mouse report
    String,        // a string control, up to BEL or ST
    StringEscape,  // an ESC inside it: ST when a backslash follows
  };

  void Step(uint8_t byte);
  void Ground(uint8_t byte);
  void StringByte(uint8_t byte);
  void StringBrokenOff();
  void Character(uint8_t byte, uint32_t extraState);
  void Dispatch();
  void DispatchSs3();
  void Settle();
  void Reset();
  void Push(const KEY_EVENT_RECORD& event);
  void PushKey(const us_keyboard::Key& key, uint8_t ch, uint32_t state, bool down = true);
  void PushStroke(uint16_t vk, uint16_t scan, uint8_t ch, uint32_t state);
  uint32_t Modifiers(int index) const;
  uint32_t PrefixAlt() const;

  KeyDecoderOptions options_;
  State state_ = State::Ground;
  bool alt_ = false;        // an ESC prefix came before what is being read
  bool lastWasCr_ = false;  // the last key was a CR's Enter: a LF next is part of it
  uint32_t lastByteMs_ = 0;

  ControlSequence sequence_;  // the sequence being read
  int mouseBytes_ = 0;        // of an X10 mouse report, still to come

  // A string control being read: its introducer, and its first bytes, kept
  // so that it can be given back as the keys it was when no terminator
  // comes (Alt+] typed, then ESC settled by time); past the room it is a
  // terminal's string for sure and is dropped up to its terminator (or
  // MaxStringLength).
  uint8_t stringIntroducer_ = 0;
  uint8_t stringHeld_[MaxStringHeld] = {};
  int stringLength_ = 0;  // of those held
  int stringRead_ = 0;    // of the whole string so far
  bool stringOverflow_ = false;

  // UTF-8 being read.
  char32_t codePoint_ = 0;
  int utf8Needed_ = 0;
  int utf8Length_ = 0;
  char32_t utf8Minimum_ = 0;

  KEY_EVENT_RECORD queue_[QueueCapacity] = {};
  int head_ = 0;
  int count_ = 0;

  TerminalReplies replies_;
  bool interrupt_ = false;

  // The modifier keys held, as their own protocol events told (bits 1 << kitty::Modifier).
  uint8_t held_ = 0;
};

}  // namespace terminal
