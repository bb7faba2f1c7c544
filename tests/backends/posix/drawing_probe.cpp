// Draws numbered lines through the console platform for ever and never asks
// for a key, as a program does while it prints a long result: the pty tests
// end it with Ctrl+C while it draws.  Prints "drawing" first.
#include <cstdio>

#include "core/platform.h"

using namespace platform;

int main() {
  InitConsolePlatform();
  const THandle out = GetStdHandle(STD_OUTPUT_HANDLE);
  const char ready[] = "drawing";
  uint32_t written = 0;
  WriteConsoleOutputCharacterA(out, ready, sizeof ready - 1, COORD{0, 0}, &written);
  SetConsoleCursorPosition(out, COORD{0, 1});
  for (unsigned n = 0;; ++n) {
    char line[16];
    const int length = std::snprintf(line, sizeof line, "%10u", n);
    WriteConsoleOutputCharacterA(out, line, static_cast<uint32_t>(length), COORD{0, 1}, &written);
    SetConsoleCursorPosition(out, COORD{static_cast<int16_t>(length), 1});
  }
}
