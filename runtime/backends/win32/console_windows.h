// The windows backends: the console's own screen buffer and input queue,
// reached through kernel32 on the process's standard handles.
#pragma once

#include "core/console_backend.h"

namespace platform::win32 {

class WindowsConsoleOutput final : public ConsoleOutputBackend {
 public:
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
};

class WindowsConsoleInput final : public ConsoleInputBackend {
 public:
  uint32_t PendingEvents() override;
  bool ReadEvent(INPUT_RECORD* record) override;
  void Wait(uint32_t milliseconds) override;
};

}  // namespace platform::win32
