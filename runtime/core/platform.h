// The console platform interface: the only way the runtime reaches the
// standard handles, the console screen, the console input queue and the
// process.  The records are our own, shaped after what the runtime passes;
// the operations keep the names of the console services they stand for.
//
// Backends (chosen once at start-up from what each standard handle is):
//   terminal  a POSIX terminal (posix/)
//   stream    standard input or output redirected to a pipe or file (posix/)
//   memory    an in-process console for tests (tests/support/memory_console.h)
//   windows   the real console services of the 32-bit Windows build (win32/)
//
// The declarations of the records come before any platform header is seen,
// so a backend that includes the system's own headers after this one may use
// the system's macros of the same names and values.
#pragma once

#include <cstdint>

#include "core/platform_records.h"
#include "core/textrec.h"
#ifndef _WIN32
#include "core/posix/terminal_screen.h"
#endif

namespace platform {

// ---- Handles and files -----------------------------------------------------

#ifdef _WIN32
THandle GetStdHandle(int32_t which);
#else
// The standard handles are the file descriptors 0, 1 and 2.  Inline, since
// the console driver fetches the output handle before every operation.
inline THandle GetStdHandle(int32_t which) {
  return which <= STD_INPUT_HANDLE && which >= STD_ERROR_HANDLE ? STD_INPUT_HANDLE - which : -1;
}
#endif
uint32_t GetFileType(THandle handle);
bool ReadFile(THandle handle, void* bytes, uint32_t count, uint32_t* read);
bool WriteFile(THandle handle, const void* bytes, uint32_t count, uint32_t* written);
uint32_t GetLastError();
bool GetConsoleMode(THandle handle, uint32_t* mode);
bool CloseHandle(THandle handle);

// ---- Console output --------------------------------------------------------

#ifdef _WIN32
uint32_t GetConsoleOutputCP();
bool SetConsoleOutputCP(uint32_t codePage);
bool GetConsoleScreenBufferInfo(THandle output, CONSOLE_SCREEN_BUFFER_INFO* info);
bool SetConsoleCursorPosition(THandle output, COORD position);
bool WriteConsoleOutputCharacterA(THandle output, const char* chars, uint32_t length,
                                  COORD position, uint32_t* written);
bool WriteConsoleOutputAttribute(THandle output, const uint16_t* attributes, uint32_t length,
                                 COORD position, uint32_t* written);
#else
// The console driver makes two one-cell writes for every character it puts
// and a few queries for every call.  Where the output backend is the
// terminal (ActiveTerminal), those reach it inline; otherwise, and for
// anything but its short paths, they are routed to the active backend.
namespace route {
uint32_t GetConsoleOutputCP();
bool SetConsoleOutputCP(uint32_t codePage);
bool GetConsoleScreenBufferInfo(THandle output, CONSOLE_SCREEN_BUFFER_INFO* info);
bool SetConsoleCursorPosition(THandle output, COORD position);
bool WriteConsoleOutputCharacterA(THandle output, const char* chars, uint32_t length,
                                  COORD position, uint32_t* written);
bool WriteConsoleOutputAttribute(THandle output, const uint16_t* attributes, uint32_t length,
                                 COORD position, uint32_t* written);
}  // namespace route

inline uint32_t GetConsoleOutputCP() {
  if (ActiveTerminal != nullptr) return ActiveTerminal->GetOutputCP();
  return route::GetConsoleOutputCP();
}
inline bool SetConsoleOutputCP(uint32_t codePage) {
  if (ActiveTerminal != nullptr) return ActiveTerminal->SetOutputCP(codePage);
  return route::SetConsoleOutputCP(codePage);
}
inline bool GetConsoleScreenBufferInfo(THandle output, CONSOLE_SCREEN_BUFFER_INFO* info) {
  if (ActiveTerminal != nullptr) return ActiveTerminal->ReadScreenBufferInfo(info);
  return route::GetConsoleScreenBufferInfo(output, info);
}
inline bool SetConsoleCursorPosition(THandle output, COORD position) {
  if (ActiveTerminal != nullptr) return ActiveTerminal->PlaceCursor(position);
  return route::SetConsoleCursorPosition(output, position);
}
inline bool WriteConsoleOutputCharacterA(THandle output, const char* chars, uint32_t length,
                                         COORD position, uint32_t* written) {
  if (ActiveTerminal != nullptr && length == 1 && chars != nullptr && written != nullptr &&
      ActiveTerminal->WriteCell(chars[0], position)) {
    *written = 1;
    return true;
  }
  return route::WriteConsoleOutputCharacterA(output, chars, length, position, written);
}
inline bool WriteConsoleOutputAttribute(THandle output, const uint16_t* attributes,
                                        uint32_t length, COORD position, uint32_t* written) {
  if (ActiveTerminal != nullptr && length == 1 && attributes != nullptr && written != nullptr &&
      ActiveTerminal->WriteCellAttribute(attributes[0], position)) {
    *written = 1;
    return true;
  }
  return route::WriteConsoleOutputAttribute(output, attributes, length, position, written);
}
#endif
#ifdef _WIN32
uint32_t GetACP();
#else
// The code page is fixed on a terminal.
inline uint32_t GetACP() { return CodePageAnsi; }
#endif
bool GetConsoleCursorInfo(THandle output, CONSOLE_CURSOR_INFO* info);
bool ScrollConsoleScreenBufferA(THandle output, const SMALL_RECT* scroll, const SMALL_RECT* clip,
                                COORD destination, const CHAR_INFO* fill);
void SetActiveWindow(void* window);

// ---- Console input ---------------------------------------------------------

// The number of waiting events; never waits.
bool GetNumberOfConsoleInputEvents(THandle input, uint32_t* count);
// Removes the oldest event; called only when one is waiting.
bool ReadConsoleInputA(THandle input, INPUT_RECORD* records, uint32_t length, uint32_t* read);
// The pause between two polls of the input queue.  Where the backend can,
// it sleeps until input can be read instead of waking every millisecond.
void Sleep(uint32_t milliseconds);

// ---- Process ---------------------------------------------------------------

// Ends the process with the code, after giving the console back as found.
[[noreturn]] void ExitProcess(uint32_t code);
void* GetModuleHandleA(const char* name);
uint32_t GetCurrentProcessId();

// Chooses the backends from what the standard handles are and sets them up
// (raw input, the screen shadow); called once by the core module's
// initialisation, before the standard streams are opened.
void InitConsolePlatform();

}  // namespace platform
