// The records and constants of the console platform interface, apart from
// its operations, so that a backend's inline short paths can be declared
// before the operations that use them.
#pragma once

#include <cstdint>

// An operating-system handle: a file descriptor on POSIX and in the page, a
// console or file handle's value on Windows.
using THandle = int32_t;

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

}  // namespace platform
