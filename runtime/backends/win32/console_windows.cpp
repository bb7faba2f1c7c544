// The windows backends.  Our records and the system's have the same fields;
// each call converts field by field, so neither side depends on the other's
// layout.  The output handle is fetched anew for every operation, as the
// console driver expects.
#include "backends/win32/console_windows.h"

#include "backends/win32/windows_headers.h"

namespace platform::win32 {
namespace {

HANDLE OutputHandle() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE InputHandle() { return ::GetStdHandle(STD_INPUT_HANDLE); }

::COORD ToSystem(COORD c) { return ::COORD{c.X, c.Y}; }
COORD FromSystem(::COORD c) { return COORD{c.X, c.Y}; }

::SMALL_RECT ToSystem(const SMALL_RECT& r) { return ::SMALL_RECT{r.Left, r.Top, r.Right, r.Bottom}; }
SMALL_RECT FromSystem(const ::SMALL_RECT& r) { return SMALL_RECT{r.Left, r.Top, r.Right, r.Bottom}; }

}  // namespace

bool WindowsConsoleOutput::GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) {
  ::CONSOLE_SCREEN_BUFFER_INFO system{};
  const BOOL ok = ::GetConsoleScreenBufferInfo(OutputHandle(), &system);
  if (ok && info != nullptr) {
    info->dwSize = FromSystem(system.dwSize);
    info->dwCursorPosition = FromSystem(system.dwCursorPosition);
    info->wAttributes = system.wAttributes;
    info->srWindow = FromSystem(system.srWindow);
    info->dwMaximumWindowSize = FromSystem(system.dwMaximumWindowSize);
  }
  return ok != FALSE;
}

bool WindowsConsoleOutput::GetCursorInfo(CONSOLE_CURSOR_INFO* info) {
  ::CONSOLE_CURSOR_INFO system{};
  const BOOL ok = ::GetConsoleCursorInfo(OutputHandle(), &system);
  if (ok && info != nullptr) {
    info->dwSize = system.dwSize;
    info->bVisible = system.bVisible;
  }
  return ok != FALSE;
}

bool WindowsConsoleOutput::SetCursorPosition(COORD position) {
  return ::SetConsoleCursorPosition(OutputHandle(), ToSystem(position)) != FALSE;
}

bool WindowsConsoleOutput::WriteCharacters(const char* chars, uint32_t length, COORD position,
                                           uint32_t* written) {
  DWORD done = 0;
  const BOOL ok =
      ::WriteConsoleOutputCharacterA(OutputHandle(), chars, length, ToSystem(position), &done);
  if (written != nullptr) *written = done;
  return ok != FALSE;
}

bool WindowsConsoleOutput::WriteAttributes(const uint16_t* attributes, uint32_t length,
                                           COORD position, uint32_t* written) {
  DWORD done = 0;
  const BOOL ok = ::WriteConsoleOutputAttribute(OutputHandle(), attributes, length,
                                                ToSystem(position), &done);
  if (written != nullptr) *written = done;
  return ok != FALSE;
}

bool WindowsConsoleOutput::Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip,
                                  COORD destination, const CHAR_INFO& fill) {
  const ::SMALL_RECT systemScroll = ToSystem(scroll);
  ::SMALL_RECT systemClip{};
  if (clip != nullptr) systemClip = ToSystem(*clip);
  ::CHAR_INFO systemFill{};
  systemFill.Char.AsciiChar = fill.AsciiChar;
  systemFill.Attributes = fill.Attributes;
  return ::ScrollConsoleScreenBufferA(OutputHandle(), &systemScroll,
                                      clip != nullptr ? &systemClip : nullptr,
                                      ToSystem(destination), &systemFill) != FALSE;
}

uint32_t WindowsConsoleOutput::GetOutputCP() { return ::GetConsoleOutputCP(); }

bool WindowsConsoleOutput::SetOutputCP(uint32_t codePage) {
  return ::SetConsoleOutputCP(codePage) != FALSE;
}

uint32_t WindowsConsoleInput::PendingEvents() {
  DWORD count = 0;
  if (!::GetNumberOfConsoleInputEvents(InputHandle(), &count)) return 0;
  return count;
}

bool WindowsConsoleInput::ReadEvent(INPUT_RECORD* record) {
  ::INPUT_RECORD system{};
  DWORD read = 0;
  const BOOL ok = ::ReadConsoleInputA(InputHandle(), &system, 1, &read);
  if (!ok || read == 0 || record == nullptr) return false;
  *record = INPUT_RECORD{};
  record->EventType = system.EventType;
  if (system.EventType == KEY_EVENT) {
    const ::KEY_EVENT_RECORD& key = system.Event.KeyEvent;
    record->KeyEvent.bKeyDown = key.bKeyDown;
    record->KeyEvent.wRepeatCount = key.wRepeatCount;
    record->KeyEvent.wVirtualKeyCode = key.wVirtualKeyCode;
    record->KeyEvent.wVirtualScanCode = key.wVirtualScanCode;
    record->KeyEvent.AsciiChar = key.uChar.AsciiChar;
    record->KeyEvent.dwControlKeyState = key.dwControlKeyState;
  }
  return true;
}

// The pause is the system's own Sleep.  Before it, a wait on the input
// handle that does not wait: a console that fills its queue only when
// someone looks at the handle (as wine's console on a terminal does)
// then delivers keys; the real console is not affected by it.
void WindowsConsoleInput::Wait(uint32_t milliseconds) {
  ::WaitForSingleObject(InputHandle(), 0);
  ::Sleep(milliseconds);
}

}  // namespace platform::win32
