// The web console: the console output and input backends of the browser
// build.  Output goes into the screen cells, which the page draws whenever
// the program waits for a key and when it ends (the browser then lays the
// page out once per frame, however much was written in between).  Input is
// a queue of key events that the page fills from the browser's keyboard
// events; the wait for one sleeps until the page delivers the next.
#pragma once

#include <cstdint>

#include "core/console_backend.h"
#include "backends/web/screen_cells.h"
#include "terminal/output_code_page.h"

namespace platform::web {

class WebConsoleOutput final : public ConsoleOutputBackend {
 public:
  explicit WebConsoleOutput(ScreenCells& screen) : Screen(screen) {}

  bool GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) override;
  bool GetCursorInfo(CONSOLE_CURSOR_INFO* info) override;
  bool SetCursorPosition(COORD position) override;
  bool WriteCharacters(const char* chars, uint32_t length, COORD position,
                       uint32_t* written) override;
  bool WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position,
                       uint32_t* written) override;
  bool Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
              const CHAR_INFO& fill) override;
  // The page shows every byte in the system's ANSI code page; the code page
  // that a caller sets is kept and reported back, and changes nothing else.
  uint32_t GetOutputCP() override { return CodePage.Get(); }
  bool SetOutputCP(uint32_t codePage) override { return CodePage.Set(codePage); }

 private:
  ScreenCells& Screen;
  terminal::OutputCodePage CodePage{CodePageAnsi};
};

class WebConsoleInput final : public ConsoleInputBackend {
 public:
  static constexpr int Capacity = 256;

  uint32_t PendingEvents() override { return static_cast<uint32_t>(Count); }
  bool ReadEvent(INPUT_RECORD* record) override;
  // Sleeps until the page delivers a key event; the page draws the screen
  // first.  Never a timer: the program wakes when the event arrives.
  void Wait(uint32_t milliseconds) override;

  // A key event from the page; false when the queue is full.
  bool Push(const KEY_EVENT_RECORD& key);

 private:
  INPUT_RECORD Queue[Capacity] = {};
  int Head = 0;
  int Count = 0;
};

// The console of the page, installed by InitConsolePlatform.
extern ScreenCells TheScreen;
extern WebConsoleOutput TheConsoleOutput;
extern WebConsoleInput TheConsoleInput;

}  // namespace platform::web
