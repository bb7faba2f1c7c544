// Shows what the windows backends deliver: the screen buffer as found at
// start-up, then one line per key press (virtual-key code, scan code,
// character, control-key state), and ends with exit code 3 after Enter.
#include <cstdio>

#include "core/console_backend.h"
#include "core/platform.h"

namespace {

// Writes `length` bytes as they stand, so the text needs no terminator; the count written comes
// back in `written` and is not looked at.
void Say(const char* text, int length) {
  uint32_t written = 0;
  platform::WriteFile(platform::GetStdHandle(platform::STD_OUTPUT_HANDLE), text,
                      static_cast<uint32_t>(length), &written);
}

}  // namespace

int main() {
  platform::InitConsolePlatform();
  const THandle output = platform::GetStdHandle(platform::STD_OUTPUT_HANDLE);
  const THandle input = platform::GetStdHandle(platform::STD_INPUT_HANDLE);
  char line[128];

  platform::CONSOLE_SCREEN_BUFFER_INFO info{};
  platform::GetConsoleScreenBufferInfo(output, &info);
  // The result of snprintf goes straight to Say as the length. That is the length the whole text
  // would need, so a format must stay under the 128 bytes of `line`, or Say would read past its
  // end.
  Say(line, std::snprintf(line, sizeof line, "window %d,%d-%d,%d cursor %d,%d attr %u\r\n",
                          info.srWindow.Left, info.srWindow.Top, info.srWindow.Right,
                          info.srWindow.Bottom, info.dwCursorPosition.X,
                          info.dwCursorPosition.Y, info.wAttributes));

  for (;;) {
    uint32_t count = 0;
    platform::GetNumberOfConsoleInputEvents(input, &count);
    // With no event waiting, the loop sleeps briefly and asks again, so the read below runs when
    // there is a record to take.
    if (count == 0) {
      platform::Sleep(1);
      continue;
    }
    platform::INPUT_RECORD record{};
    uint32_t read = 0;
    platform::ReadConsoleInputA(input, &record, 1, &read);
    const platform::KEY_EVENT_RECORD& key = record.KeyEvent;
    // The key fields mean something only in a key event, hence the type test first. Key releases
    // are dropped too, so pressing and letting go of a key gives one line.
    if (record.EventType != platform::KEY_EVENT || key.bKeyDown == 0) continue;
    Say(line, std::snprintf(line, sizeof line, "key vk %u sc %u ch %u state %04X\r\n",
                            key.wVirtualKeyCode, key.wVirtualScanCode,
                            static_cast<unsigned char>(key.AsciiChar),
                            static_cast<unsigned>(key.dwControlKeyState)));
    // Tested after the line is written, so the output includes the line for Enter itself.
    if (key.wVirtualKeyCode == 13) platform::ExitProcess(3);
  }
}
