// Standard output redirected to a pipe or file: the console as a teletype
// (teletype.h).  Characters go out in order as the cell writes bring them,
// the moves between them as the bytes a teletype takes (CR LF to the start
// of the next line, LF alone down one line in the same column, BS back one
// column, CR back to the start, blanks forward).  Attributes, bells and
// scrolling leave no trace.  The echo of typed keys is part of it, so a
// transcript reads like the screen.
//
// A terminal that cannot be driven is written the same way; when the keys
// come from it too, it (or the editor around it) has shown them as they
// were typed, so the driver's echo is left out: the driver echoes a key
// right after taking it and before it next asks where the cursor stands
// (which every write statement does first), and what it puts in between
// moves the head without being written.
//
// The bytes are gathered in one static buffer and go out in one write when
// the program is about to wait for input, when the buffer is full, and at
// every exit (run-time error, signal, end of input).
#pragma once

#include <cstdint>

#include "core/console_backend.h"
#include "backends/posix/teletype.h"

namespace platform::posix {

class StreamOutput final : public ConsoleOutputBackend {
 public:
  void Start(int fd, bool keysShown) { TheTeletype.Start(fd, keysShown); }

  bool GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) override {
    return TheTeletype.ReadScreenBufferInfo(info);
  }
  bool GetCursorInfo(CONSOLE_CURSOR_INFO* info) override;
  bool SetCursorPosition(COORD position) override;
  bool WriteCharacters(const char* chars, uint32_t length, COORD position,
                       uint32_t* written) override;
  bool WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position,
                       uint32_t* written) override;
  bool Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
              const CHAR_INFO& fill) override;
  uint32_t GetOutputCP() override { return TheTeletype.OutputCP(); }
  bool SetOutputCP(uint32_t codePage) override { return TheTeletype.SetOutputCP(codePage); }
  void FlushPending() override { TheTeletype.Send(); }
  void Restore() override { TheTeletype.Send(); }
  void Leave() override;
  void Replaced() override { TheTeletype.Stop(); }
};

}  // namespace platform::posix
