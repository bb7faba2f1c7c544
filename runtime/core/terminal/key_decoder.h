// Turns the bytes a terminal sends into console key events.  A pure state
// machine: bytes go in through Feed with the time they arrived, key events
// come out of a small queue, and a lone ESC is settled only by time passed
// in (Tick), so the decoder runs and is tested without any terminal.
//
// It accepts every common form at once, since terminals differ and TERM may
// lie: CSI and SS3 cursor keys; CSI 1;m X and CSI n;m ~ with the modifier
// parameter m = 1 + (Shift 1, Alt 2, Ctrl 4); Home/End as CSI H/F, SS3 H/F,
// CSI 1~/4~ and CSI 7~/8~; F1-F4 as SS3 P-S, CSI 11~-14~ and CSI [A-[E;
// rxvt's modified forms (CSI a-d, SS3 a-d, finals $ ^ @); Shift+Tab as
// CSI Z; ESC before a key or a whole sequence as Alt.  Typed UTF-8 becomes
// the 1252 byte, '?' where there is none.
//
// Terminals that speak the kitty keyboard protocol (and xterm's
// modifyOtherKeys, tmux's extended keys) send CSI code[:shifted[:base]] ;
// mods[:event] [; text] u, CSI 27 ; mods ; code ~, and the legacy forms with
// an event type after the modifiers.  Those become key-down events for
// presses and repeats and key-up events for releases, with left and right
// Shift, Ctrl and Alt told apart from the modifier keys' own events, the
// numeric keypad with its own scan codes, and the lock states.  Ctrl+C, the
// terminal's interrupt character that the protocol sends as a sequence, is
// no key: the backend takes it with TakeInterrupt and interrupts.
//
// Replies of the terminal are not keys: a cursor position report (only while
// one is expected; otherwise CSI 1;2 R is Shift+F3), the primary device
// attributes (CSI ? ... c) and the keyboard protocol flags (CSI ? flags u)
// are kept for the backend to take.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/platform.h"

namespace platform {

struct KeyDecoderOptions {
  uint8_t eraseCharacter = 0x7F;  // the terminal's erase (termios VERASE): Backspace
  bool lineEndsAreEnter = false;  // redirected input: LF, CR and CR LF are one Enter
  int interruptCharacter = -1;    // the terminal's interrupt (termios VINTR); -1 for none
};

class KeyDecoder {
 public:
  static constexpr uint32_t EscapeTimeoutMs = 50;
  static constexpr int QueueCapacity = 128;
  static constexpr int MaxParameterBytes = 64;

  explicit KeyDecoder(KeyDecoderOptions options = {});

  // One byte, arrived at nowMs (any monotonic millisecond clock).  A byte
  // that completes nothing is held until the next byte or the timeout.
  void Feed(uint8_t byte, uint32_t nowMs);
  void Feed(const char* bytes, size_t count, uint32_t nowMs);
  // Settles what is held once EscapeTimeoutMs have passed since the last
  // byte: a lone ESC becomes the Escape key.
  void Tick(uint32_t nowMs);
  // Settles what is held now (the input has ended).
  void Finish();
  // True while bytes are held; then *deadlineMs is when Tick settles them.
  bool Holding(uint32_t* deadlineMs) const;

  // Key events, oldest first.
  int Count() const { return count_; }
  int Room() const { return QueueCapacity - count_; }
  bool Pop(KEY_EVENT_RECORD* event);

  // Terminal replies.
  void ExpectCursorReport() { expectCursorReport_ = true; }
  bool TakeCursorReport(int* row, int* col);  // 1-based, as the terminal sends it
  bool TakeDeviceAttributes();                // a DA1 answer arrived
  bool TakeKeyboardFlags(int* flags);         // a CSI ? flags u answer arrived
  // The interrupt character came as a protocol key sequence (Ctrl+C).
  bool TakeInterrupt();

 private:
  enum class State : uint8_t { Ground, Escape, Csi, CsiBracket, Ss3, Utf8 };

  void Ground(uint8_t byte);
  void Character(uint8_t byte, uint32_t extraState);
  void Dispatch(uint8_t final);
  void DispatchSs3(uint8_t final);
  void Settle();
  void Reset();
  void Push(const KEY_EVENT_RECORD& event);
  void PushKey(uint16_t vk, uint16_t scan, uint8_t ch, uint32_t state, bool down = true);
  void ProtocolKey(uint32_t code, uint32_t shifted, uint32_t base, int mods, int event,
                   char32_t text);
  int Parameter(int index, int fallback) const;
  int SubParameter(int index, int sub, int fallback) const;
  uint32_t Modifiers(int index) const;
  uint32_t ModifierState(int bits) const;

  KeyDecoderOptions options_;
  State state_ = State::Ground;
  bool alt_ = false;        // an ESC prefix came before what is being read
  bool lastWasCr_ = false;  // for CR LF as one Enter
  uint32_t lastByteMs_ = 0;

  // The sequence being read: parameter bytes, and their numbers split at ';'.
  char params_[MaxParameterBytes] = {};
  int paramLength_ = 0;
  bool overflow_ = false;
  uint8_t intermediate_ = 0;

  // UTF-8 being read.
  char32_t codePoint_ = 0;
  int utf8Needed_ = 0;
  int utf8Length_ = 0;
  char32_t utf8Minimum_ = 0;

  KEY_EVENT_RECORD queue_[QueueCapacity] = {};
  int head_ = 0;
  int count_ = 0;

  bool expectCursorReport_ = false;
  bool haveCursorReport_ = false;
  int reportRow_ = 0;
  int reportCol_ = 0;
  bool haveDeviceAttributes_ = false;
  bool haveKeyboardFlags_ = false;
  int keyboardFlags_ = 0;
  bool interrupt_ = false;

  // The modifier keys held, as their own protocol events told (kitty::Modifier bits).
  uint8_t held_ = 0;
};

}  // namespace platform
