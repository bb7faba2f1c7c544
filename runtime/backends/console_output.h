// The console output operations that the driver makes for every character
// or every call (GetStdHandle, GetACP, GetConsoleOutputCP,
// SetConsoleOutputCP, GetConsoleScreenBufferInfo, SetConsoleCursorPosition,
// WriteConsoleOutputCharacterA and WriteConsoleOutputAttribute), taken from
// the backend of this build: inline where the backend has short paths for
// them, and otherwise the dispatch's routes (core/console_routes.h).
//
// A cell write of the console driver (crt_put.h: one character, then its
// attribute, for every character put) takes one of three routes:
//   1. the short path: on POSIX, while the terminal is the output backend,
//      the write reaches the terminal's screen shadow inline
//      (TerminalScreen::PutCharacter, PutAttribute);
//   2. a one-cell write the short path declines (another backend is active,
//      or the cell is outside what the shadow takes at once) goes out of
//      line, by value, to the dispatch (WriteCharacterCell,
//      WriteAttributeCell in backends/posix/terminal_output.cpp);
//   3. a write of more than one cell, and every write of a backend without
//      short paths (win32, web), goes to the dispatch, which routes it to
//      the active output backend (core/console_dispatch.cpp).
// The three end in the same cells: the short path is the terminal backend's
// own write, taken without the dispatch's indirect call.
#pragma once

#if defined(_WIN32)
#include "backends/win32/console_output_inline.h"
#elif defined(__EMSCRIPTEN__)
#include "backends/web/console_output_inline.h"
#else
#include "backends/posix/console_output_inline.h"
#endif
