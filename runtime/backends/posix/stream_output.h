// Standard output redirected to a pipe or file: the console as a teletype.
// Characters go out in order as the cell writes bring them, the moves
// between them as the bytes a teletype takes (CR LF to the start of the
// next line, LF alone down one line in the same column, BS back one column,
// CR back to the start, blanks forward).  Attributes, bells and scrolling
// leave no trace.  The echo of typed keys is part of it, so a transcript
// reads like the screen.
//
// A transcript has no window: the one reported ends at column and row -1
// (Right and Bottom -2), which the driver takes as 0xFFFFFFFF, so it never
// wraps a line nor scrolls.  Its 16-bit cell coordinates then wrap around
// on a long line (and after many lines), and the head follows them as
// steps from where it stands.
#pragma once

#include <cstdint>

#include "core/console_backend.h"

namespace platform::posix {

class StreamOutput final : public ConsoleOutputBackend {
 public:
  static constexpr int16_t NoWindowEdge = -2;

  void Start(int fd);

  bool GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) override;
  bool GetCursorInfo(CONSOLE_CURSOR_INFO* info) override;
  bool SetCursorPosition(COORD position) override;
  bool WriteCharacters(const char* chars, uint32_t length, COORD position,
                       uint32_t* written) override;
  bool WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position,
                       uint32_t* written) override;
  bool Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
              const CHAR_INFO& fill) override;
  uint32_t GetOutputCP() override { return codePage_; }
  bool SetOutputCP(uint32_t codePage) override;
  void FlushPending() override { Send(); }
  void Restore() override { Send(); }

 private:
  void MoveHead(COORD to);
  void Append(const char* bytes, int count);
  void Send();

  int fd_ = 1;
  COORD cursor_{0, 0};
  // Where the teletype's head stands, in the driver's 16-bit coordinates.
  uint16_t headRow_ = 0;
  uint16_t headCol_ = 0;
  uint32_t codePage_ = 437;

  static constexpr int PendingCapacity = 16 * 1024;
  char pending_[PendingCapacity] = {};
  int pendingLength_ = 0;
};

}  // namespace platform::posix
