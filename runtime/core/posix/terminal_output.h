// The terminal screen as the console output backend of the platform
// interface (see terminal_screen.h for the drawing).
#pragma once

#include <cstdint>

#include "core/console_backend.h"
#include "core/posix/terminal_screen.h"

namespace platform {

// Adapts the virtual backend interface to the non-virtual drawing code in TerminalScreen by plain
// forwarding. Calls made through ActiveTerminal reach the same base object, so both routes share
// one shadow, cursor and pending buffer. The qualified calls matter: an unqualified name would
// pick the override again and recurse without end.
class TerminalOutput final : public ConsoleOutputBackend, public TerminalScreen {
 public:
  // Only binds the reference, so the shadow must outlive this object, and Start must set up its
  // cells and dirty ranges before drawing.
  constexpr explicit TerminalOutput(Shadow& shadow) : TerminalScreen(shadow) {}

  bool GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) override {
    return TerminalScreen::GetScreenBufferInfo(info);
  }
  bool GetCursorInfo(CONSOLE_CURSOR_INFO* info) override { return TerminalScreen::GetCursorInfo(info); }
  bool SetCursorPosition(COORD position) override { return TerminalScreen::SetCursorPosition(position); }
  // With 80 columns, 100 characters from column 70 fill 10, 80 and 10 cells on successive rows;
  // what passes the last row is dropped and not counted in written.
  bool WriteCharacters(const char* chars, uint32_t length, COORD position,
                       uint32_t* written) override {
    return TerminalScreen::WriteCharacters(chars, length, position, written);
  }
  bool WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position,
                       uint32_t* written) override {
    return TerminalScreen::WriteAttributes(attributes, length, position, written);
  }
  bool Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
              const CHAR_INFO& fill) override {
    return TerminalScreen::Scroll(scroll, clip, destination, fill);
  }
  uint32_t GetOutputCP() override { return TerminalScreen::GetOutputCP(); }
  bool SetOutputCP(uint32_t codePage) override { return TerminalScreen::SetOutputCP(codePage); }
  void FlushPending() override { TerminalScreen::FlushPending(); }
  // Updates cells without marking them dirty, since the terminal already shows these bytes.
  void DeviceWritten(const char* bytes, uint32_t count) override {
    TerminalScreen::DeviceWritten(bytes, count);
  }
  void Restore() override { TerminalScreen::Restore(); }
  // Clears ActiveTerminal, so the direct one-cell path stops bypassing the new backend.
  void Replaced() override;
};

// Installs the terminal as the output backend, and as ActiveTerminal.
void InstallTerminalOutput(TerminalOutput* terminal);

}  // namespace platform
