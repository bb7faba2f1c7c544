// A small executable that drives the console platform directly, the way the
// console driver does (per cell: character, then attribute; the cursor set
// once at the end of a call; the output code page 1252 for the call), for
// the pty tests of the terminal backend.  The scenario is argv[1].
//
//   cells   text in colours, every control byte and the 1252 range, cursor at (10, 5)
//   where   an X where the console cursor stood at start-up
//   scroll  24 numbered lines; each key then scrolls as the tests expect
//   stream  the numbers 1 to 3000, one driver call each, wrapped and scrolled
//           as the driver does, then "end" on the next line
//   keys    one line per key event: vk scan char state (hex), until 'q'
//   wait    "ready"; x ends with ExitProcess(5), f faults as a fatal fault
//   handle  "abc", then through the output handle a text longer than a row
//           with a lone line feed in it, then an X where the cursor stands
//   signal  "gathered", then SIGTERM raised before any wait
#include <signal.h>

#include <cstdio>
#include <cstring>

#include "core/console_backend.h"
#include "core/platform.h"

using namespace platform;

namespace {

THandle Out() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// One driver call: the code page set and restored around it, the cursor
// placed at the end.
void Put(int row, int col, const char* text, int length, uint16_t attr, COORD cursor) {
  const uint32_t saved = GetConsoleOutputCP();
  SetConsoleOutputCP(GetACP());
  for (int i = 0; i < length; ++i) {
    COORD at{static_cast<int16_t>(col + i), static_cast<int16_t>(row)};
    uint32_t written = 0;
    WriteConsoleOutputCharacterA(Out(), &text[i], 1, at, &written);
    WriteConsoleOutputAttribute(Out(), &attr, 1, at, &written);
  }
  SetConsoleCursorPosition(Out(), cursor);
  SetConsoleOutputCP(saved);
}

void Put(int row, int col, const char* text, uint16_t attr = 7) {
  const int length = static_cast<int>(std::strlen(text));
  Put(row, col, text, length, attr, COORD{static_cast<int16_t>(col + length), static_cast<int16_t>(row)});
}

// Waits as ReadKey does: ask, then sleep between polls.
KEY_EVENT_RECORD NextKey() {
  for (;;) {
    uint32_t count = 0;
    GetNumberOfConsoleInputEvents(GetStdHandle(STD_INPUT_HANDLE), &count);
    if (count > 0) {
      INPUT_RECORD record{};
      uint32_t read = 0;
      ReadConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &record, 1, &read);
      if (read == 1 && record.EventType == KEY_EVENT && record.KeyEvent.bKeyDown) {
        return record.KeyEvent;
      }
      continue;
    }
    Sleep(1);
  }
}

void Cells() {
  Put(1, 2, "Hello");
  Put(3, 10, "Red", 0x0C);
  Put(5, 0, "Blue", 0x1F);
  Put(6, 0, "Grey", 0x70);
  char controls[33];
  for (int i = 0; i < 32; ++i) controls[i] = static_cast<char>(i);
  controls[32] = 0x7F;
  Put(7, 0, controls, 33, 7, COORD{0, 0});
  char high[32];
  for (int i = 0; i < 32; ++i) high[i] = static_cast<char>(0x80 + i);
  Put(8, 0, high, 32, 7, COORD{0, 0});
  Put(9, 0, "caf\xe9", 7);
  // The last column: shown there, nothing wraps.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(Out(), &info);
  Put(11, info.dwSize.X - 1, "Z", 4, 7, COORD{0, 0});
  Put(0, 0, "", 0, 7, COORD{10, 5});
}

void Where() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(Out(), &info);
  Put(info.dwCursorPosition.Y, info.dwCursorPosition.X, "X");
}

// The driver's scroll of the whole window by one line.
void ScrollWindow(uint16_t fillAttr) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(Out(), &info);
  const SMALL_RECT w = info.srWindow;
  SMALL_RECT scroll{w.Left, static_cast<int16_t>(w.Top + 1), w.Right, w.Bottom};
  CHAR_INFO fill{' ', fillAttr};
  ScrollConsoleScreenBufferA(Out(), &scroll, &w, COORD{w.Left, w.Top}, &fill);
}

void ScrollScenario() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(Out(), &info);
  for (int row = 0; row < info.dwSize.Y; ++row) {
    char text[32];
    std::snprintf(text, sizeof text, "line %02d", row);
    Put(row, 0, text);
  }
  NextKey();
  // Up by one as the driver does at the bottom, the new line in yellow on
  // blue, text put on it in the same call.
  const uint32_t saved = GetConsoleOutputCP();
  SetConsoleOutputCP(GetACP());
  ScrollWindow(0x1E);
  const int16_t bottom = static_cast<int16_t>(info.dwSize.Y - 1);
  const char word[] = "new";
  for (int i = 0; i < 3; ++i) {
    uint16_t attr = 0x1E;
    uint32_t written;
    WriteConsoleOutputCharacterA(Out(), &word[i], 1, COORD{static_cast<int16_t>(i), bottom}, &written);
    WriteConsoleOutputAttribute(Out(), &attr, 1, COORD{static_cast<int16_t>(i), bottom}, &written);
  }
  SetConsoleCursorPosition(Out(), COORD{3, bottom});
  SetConsoleOutputCP(saved);
  NextKey();
  // Rows 2 to 5 of the window only, full width, up by one.
  SMALL_RECT region{0, 2, static_cast<int16_t>(info.dwSize.X - 1), 5};
  SMALL_RECT source{0, 3, region.Right, 5};
  CHAR_INFO blank{' ', 7};
  ScrollConsoleScreenBufferA(Out(), &source, &region, COORD{0, 2}, &blank);
  SetConsoleCursorPosition(Out(), COORD{0, 0});
  NextKey();
  // A rectangle of columns 3 to 5, rows 10 to 12, one row up and two to the
  // right, clipped to columns 3 to 6 and rows 9 to 12, filled with dots.
  SMALL_RECT box{3, 10, 5, 12};
  SMALL_RECT clip{3, 9, 6, 12};
  CHAR_INFO dot{'.', 7};
  ScrollConsoleScreenBufferA(Out(), &box, &clip, COORD{5, 9}, &dot);
  SetConsoleCursorPosition(Out(), COORD{0, 0});
}

// The driver's character output at a tracked cursor: a put per character,
// to the next row's left column past the right edge, the window up by one
// past the bottom; the cursor placed once per call.
struct Tracked {
  int16_t x = 0, y = 0;
};

void Write(Tracked& at, const char* text) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(Out(), &info);
  const uint32_t saved = GetConsoleOutputCP();
  SetConsoleOutputCP(GetACP());
  for (const char* c = text; *c != 0; ++c) {
    if (*c == '\n') {
      at.x = 0;
      ++at.y;
    } else {
      uint16_t attr = 7;
      uint32_t written = 0;
      WriteConsoleOutputCharacterA(Out(), c, 1, COORD{at.x, at.y}, &written);
      WriteConsoleOutputAttribute(Out(), &attr, 1, COORD{at.x, at.y}, &written);
      if (++at.x == info.dwSize.X) {
        at.x = 0;
        ++at.y;
      }
    }
    if (at.y == info.dwSize.Y) {
      ScrollWindow(7);
      at.y = static_cast<int16_t>(info.dwSize.Y - 1);
    }
  }
  SetConsoleCursorPosition(Out(), COORD{at.x, at.y});
  SetConsoleOutputCP(saved);
}

void Stream() {
  Tracked at;
  for (int i = 1; i <= 3000; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%d", i);
    Write(at, number);
  }
  Write(at, "\nend");
}

void Keys() {
  for (int row = 0;; row = (row + 1) % 24) {
    KEY_EVENT_RECORD k = NextKey();
    char text[64];
    std::snprintf(text, sizeof text, "%02x %02x %02x %04x   ", k.wVirtualKeyCode, k.wVirtualScanCode,
                  static_cast<uint8_t>(k.AsciiChar), static_cast<unsigned>(k.dwControlKeyState));
    Put(row, 0, text);
    if (k.AsciiChar == 'q') ExitProcess(0);
  }
}

void FatalFault(int signal) {
  RestoreConsole();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  raise(signal);
}

void Wait() {
  Put(0, 0, "ready");
  for (;;) {
    KEY_EVENT_RECORD k = NextKey();
    if (k.AsciiChar == 'x') ExitProcess(5);
    if (k.AsciiChar == 'f') {
      struct sigaction action = {};
      action.sa_handler = FatalFault;
      sigaction(SIGSEGV, &action, nullptr);
      raise(SIGSEGV);
    }
    Put(1, 0, "key");
  }
}

void HandleWrite() {
  Put(0, 0, "abc");
  const char text[] = "0123456789012345678901234\nnext";
  uint32_t written = 0;
  WriteFile(Out(), text, sizeof text - 1, &written);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(Out(), &info);
  Put(info.dwCursorPosition.Y, info.dwCursorPosition.X, "X");
}

void EndBySignal() {
  Put(0, 0, "gathered");
  raise(SIGTERM);
}

}  // namespace

int main(int argc, char** argv) {
  InitConsolePlatform();
  const char* scenario = argc > 1 ? argv[1] : "";
  if (std::strcmp(scenario, "cells") == 0) Cells();
  if (std::strcmp(scenario, "where") == 0) Where();
  if (std::strcmp(scenario, "scroll") == 0) ScrollScenario();
  if (std::strcmp(scenario, "stream") == 0) Stream();
  if (std::strcmp(scenario, "keys") == 0) Keys();
  if (std::strcmp(scenario, "wait") == 0) Wait();
  if (std::strcmp(scenario, "handle") == 0) HandleWrite();
  if (std::strcmp(scenario, "signal") == 0) EndBySignal();
  NextKey();
  ExitProcess(0);
}
