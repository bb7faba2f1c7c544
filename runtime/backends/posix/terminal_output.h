// The terminal as the console output backend: the glue between the pure
// terminal screen (terminal/terminal_screen.h) and the terminal's
// descriptor, the clock of the hold policy, and the handle writes that go
// to the same terminal.
#pragma once

#include <cstdint>

#include "core/console_backend.h"

namespace platform::posix {

class TerminalOutput final : public ConsoleOutputBackend {
 public:
  // The shadow laid out for the terminal's size, and its resizes watched,
  // ahead of Start, while the terminal answers where its cursor stands.
  void Prepare(int rows, int cols);
  // The terminal on standard output (a handle of the terminal device): its
  // size and where its cursor stands (0-based), when that is known; after
  // Prepare.
  void Start(int rows, int cols, int cursorRow, int cursorCol, bool known);
  // Called each time drawing goes out while the program goes on drawing
  // without waiting for keys (so that a key that interrupts is seen then).
  void SetWhileDrawing(void (*hook)());

  bool GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) override;
  bool GetCursorInfo(CONSOLE_CURSOR_INFO* info) override;
  bool SetCursorPosition(COORD position) override;
  bool WriteCharacters(const char* chars, uint32_t length, COORD position,
                       uint32_t* written) override;
  bool WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position,
                       uint32_t* written) override;
  bool Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
              const CHAR_INFO& fill) override;
  uint32_t GetOutputCP() override;
  bool SetOutputCP(uint32_t codePage) override;
  void FlushPending() override;
  bool WriteThrough(THandle handle, const void* bytes, uint32_t count, uint32_t* written) override;
  void Restore() override;
  void Replaced() override;
};

// The one terminal output backend, and how it becomes the active one.
extern TerminalOutput TheTerminalOutput;
void InstallTerminalOutput(TerminalOutput* terminal);

}  // namespace platform::posix
