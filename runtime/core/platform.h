// The console platform interface: the only way the runtime reaches the
// standard handles, the console screen, the console input queue and the
// process.  The records are our own, shaped after what the runtime passes;
// the operations keep the names of the console services they stand for.
//
// Backends (chosen once at start-up from what each standard handle is):
//   terminal  a POSIX terminal (posix/)
//   stream    standard input or output redirected to a pipe or file (posix/)
//   memory    an in-process console for tests (memory_console.h)
//   windows   the real console services of the 32-bit Windows build (win32/)
//
// The declarations of the records come before any platform header is seen,
// so a backend that includes the system's own headers after this one may use
// the system's macros of the same names and values.
#pragma once

#include <cstdint>

#include "core/textrec.h"

namespace platform {

// ---- Records ---------------------------------------------------------------

struct COORD {
  int16_t X;
  int16_t Y;
};

struct SMALL_RECT {
  int16_t Left;
  int16_t Top;
  int16_t Right;
  int16_t Bottom;
};

struct CHAR_INFO {
  char AsciiChar;
  uint16_t Attributes;
};

struct CONSOLE_SCREEN_BUFFER_INFO {
  COORD dwSize;
  COORD dwCursorPosition;
  uint16_t wAttributes;
  SMALL_RECT srWindow;
  COORD dwMaximumWindowSize;
};

struct CONSOLE_CURSOR_INFO {
  uint32_t dwSize;
  int32_t bVisible;
};

struct KEY_EVENT_RECORD {
  int32_t bKeyDown;
  uint16_t wRepeatCount;
  uint16_t wVirtualKeyCode;
  uint16_t wVirtualScanCode;
  char AsciiChar;  // the character in the input code page, 0 for none
  uint32_t dwControlKeyState;
};

struct INPUT_RECORD {
  uint16_t EventType;
  KEY_EVENT_RECORD KeyEvent;  // valid when EventType is KEY_EVENT
};

// ---- Constants -------------------------------------------------------------

inline constexpr int32_t STD_INPUT_HANDLE = -10;
inline constexpr int32_t STD_OUTPUT_HANDLE = -11;
inline constexpr int32_t STD_ERROR_HANDLE = -12;

inline constexpr uint32_t FILE_TYPE_UNKNOWN = 0;
inline constexpr uint32_t FILE_TYPE_DISK = 1;
inline constexpr uint32_t FILE_TYPE_CHAR = 2;
inline constexpr uint32_t FILE_TYPE_PIPE = 3;

inline constexpr uint16_t KEY_EVENT = 0x0001;
inline constexpr uint16_t MOUSE_EVENT = 0x0002;
inline constexpr uint16_t WINDOW_BUFFER_SIZE_EVENT = 0x0004;
inline constexpr uint16_t FOCUS_EVENT = 0x0010;

inline constexpr uint32_t RIGHT_ALT_PRESSED = 0x0001;
inline constexpr uint32_t LEFT_ALT_PRESSED = 0x0002;
inline constexpr uint32_t RIGHT_CTRL_PRESSED = 0x0004;
inline constexpr uint32_t LEFT_CTRL_PRESSED = 0x0008;
inline constexpr uint32_t SHIFT_PRESSED = 0x0010;
inline constexpr uint32_t NUMLOCK_ON = 0x0020;
inline constexpr uint32_t SCROLLLOCK_ON = 0x0040;
inline constexpr uint32_t CAPSLOCK_ON = 0x0080;
inline constexpr uint32_t ENHANCED_KEY = 0x0100;

// Error codes that GetLastError reports (POSIX errno values are mapped onto
// these by the backend; see the table in posix/handles.cpp).
inline constexpr uint32_t ERROR_BROKEN_PIPE = 109;

inline constexpr uint32_t CodePageAnsi = 1252;  // the system's ANSI code page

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

uint32_t GetConsoleOutputCP();
bool SetConsoleOutputCP(uint32_t codePage);
uint32_t GetACP();
bool GetConsoleScreenBufferInfo(THandle output, CONSOLE_SCREEN_BUFFER_INFO* info);
bool GetConsoleCursorInfo(THandle output, CONSOLE_CURSOR_INFO* info);
bool SetConsoleCursorPosition(THandle output, COORD position);
bool WriteConsoleOutputCharacterA(THandle output, const char* chars, uint32_t length,
                                  COORD position, uint32_t* written);
bool WriteConsoleOutputAttribute(THandle output, const uint16_t* attributes, uint32_t length,
                                 COORD position, uint32_t* written);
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
