// The teletype that redirected output (and a terminal that cannot be
// driven) is: where its head stands and the bytes gathered for it, with the
// short paths that the platform interface takes inline for every character
// the driver puts.  The stream output backend (stream_output.h) is its
// glue to the dispatch and the descriptor.
//
// A transcript has no window: the one reported ends at column and row -1
// (Right and Bottom -2), which the driver takes as 0xFFFFFFFF, so it never
// wraps a line nor scrolls.  Its 16-bit cell coordinates then wrap around
// on a long line (and after many lines), and the head follows them as
// steps from where it stands.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/platform_records.h"
#include "terminal/output_code_page.h"

namespace platform::posix {

class Teletype {
 public:
  static constexpr int16_t NoWindowEdge = -2;
  static constexpr int PendingCapacity = 32 * 1024;

  constexpr explicit Teletype(char (&pending)[PendingCapacity]) : pending_(pending) {}

  // Writes to fd from now on.  `keysShown`: the keys come from a terminal
  // that shows them itself, so the driver's echo of them is left out.
  void Start(int fd, bool keysShown);
  // No longer the output backend: every short path declines.
  void Stop() { active_ = false; }
  bool Active() const { return active_; }
  // A key has been taken from the input: the driver's echo of it follows.
  void KeyTaken() {
    if (keysShown_) echoing_ = true;
  }

  // ---- The short paths, inline; false when the general way must be taken.
  // A printable ASCII character at the head, with room for it.
  bool PutCharacter(char c, COORD at) {
    const int length = pendingLength_;
    if (!active_ || echoing_ || static_cast<uint8_t>(c) - 0x20u >= 0x5Fu || length == PendingCapacity ||
        !AtHead(at)) {
      return false;
    }
    pending_[length] = c;
    std::atomic_signal_fence(std::memory_order_release);
    pendingLength_ = length + 1;
    ++headCol_;
    return true;
  }
  // Attributes leave no trace.
  bool PutAttribute() const { return active_; }
  // The cursor placed where the head stands already.
  bool PlaceCursorAtOnce(COORD at) {
    if (!active_ || !AtHead(at)) return false;
    cursor_ = at;
    return true;
  }
  bool ReadScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) {
    if (info == nullptr) return false;
    // The driver asks first in every write statement: what follows is its
    // own output, no echo.
    echoing_ = false;
    info->dwSize = COORD{INT16_MAX, INT16_MAX};
    info->dwCursorPosition = cursor_;
    info->wAttributes = 7;
    info->srWindow = SMALL_RECT{0, 0, NoWindowEdge, NoWindowEdge};
    info->dwMaximumWindowSize = info->dwSize;
    return true;
  }
  uint32_t OutputCP() const { return codePage_.Get(); }
  bool SetOutputCP(uint32_t codePage) { return codePage_.Set(codePage); }

  // ---- The general way.
  // The head follows the cursor at once, so that a line end typed at a
  // prompt is in the transcript before whatever comes next.
  void PlaceCursor(COORD at);
  void WriteCharacters(const char* chars, uint32_t length, COORD at);

  // Sends what is gathered, in one write.  Async-signal-safe.
  void Send();

 private:
  bool AtHead(COORD at) const {
    return static_cast<uint16_t>(at.X) == headCol_ && static_cast<uint16_t>(at.Y) == headRow_;
  }
  void MoveHead(COORD to);
  void Append(const char* bytes, int count);

  int fd_ = 1;
  bool active_ = false;
  bool keysShown_ = false;
  bool echoing_ = false;  // what the driver puts now is the echo of a key
  COORD cursor_{0, 0};
  // Where the teletype's head stands, in the driver's 16-bit coordinates.
  uint16_t headRow_ = 0;
  uint16_t headCol_ = 0;
  terminal::OutputCodePage codePage_{437};

  char* pending_;
  // Read by a signal handler that sends what is gathered: it counts only
  // bytes already stored.
  volatile int pendingLength_ = 0;
};

// The one teletype of the process.
extern Teletype TheTeletype;

}  // namespace platform::posix
