// The console platform interface: the only way the runtime reaches the
// standard handles, the console screen, the console input queue and the
// process.  The records are our own, shaped after what the runtime passes;
// the operations keep the names of the console services they stand for.
//
// Backends (chosen once at start-up from what each standard handle is):
//   terminal  a POSIX terminal (backends/posix/)
//   stream    standard input or output redirected to a pipe or file (backends/posix/)
//   memory    an in-process console for tests (tests/support/memory_console.h)
//   windows   the real console services of the 32-bit Windows build (backends/win32/)
//   web       the page's console of the wasm build (backends/web/)
//
// The declarations of the records come before any platform header is seen,
// so a backend that includes the system's own headers after this one may use
// the system's macros of the same names and values.
#pragma once

#include <cstdint>

#include "core/platform_records.h"
#include "core/textrec.h"

// The operations the console driver makes for every character or every call
// (GetStdHandle, GetACP, GetConsoleOutputCP, SetConsoleOutputCP,
// GetConsoleScreenBufferInfo, SetConsoleCursorPosition,
// WriteConsoleOutputCharacterA and WriteConsoleOutputAttribute) come from the
// backend of this build, through the one folder of it on the include path: its
// console_output_inline.h, inline where the backend has short paths for them,
// and otherwise the dispatch's routes (core/console_routes.h).
//
// A cell write of the console driver (crt_put.h: one character, then its
// attribute, for every character put) takes one of three routes:
//   1. the short path: on POSIX, while the terminal or the teletype is the
//      output backend, the write reaches the screen shadow or the gathered
//      bytes inline;
//   2. a one-cell write the short path declines goes out of line, by value,
//      to the dispatch (WriteCharacterCell, WriteAttributeCell);
//   3. a write of more than one cell, and every write of a backend without
//      short paths (Windows, the page), goes to the dispatch, which routes it
//      to the active output backend (core/console_dispatch.cpp).
// The three end in the same cells: the short path is the active backend's
// own write, taken without the dispatch's indirect call.
#include "console_output_inline.h"

namespace platform {

// ---- Handles and files -----------------------------------------------------

uint32_t GetFileType(THandle handle);
bool ReadFile(THandle handle, void* bytes, uint32_t count, uint32_t* read);
bool WriteFile(THandle handle, const void* bytes, uint32_t count, uint32_t* written);
uint32_t GetLastError();
bool GetConsoleMode(THandle handle, uint32_t* mode);
bool CloseHandle(THandle handle);

// ---- Console output (besides those of console_output_inline.h) -----------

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

// Gives the console back as found (what is still drawn goes out first);
// the exit sequence calls it while faults are still intercepted, so that
// one raised inside it ends the program as any other.  Later calls go on
// with what is left, if anything.
void GiveConsoleBack();
// Ends the process with the code, after giving the console back as found.
[[noreturn]] void ExitProcess(uint32_t code);
void* GetModuleHandleA(const char* name);
uint32_t GetCurrentProcessId();

// Begins the console's set-up: chooses the backends from what the standard
// handles are and, on a terminal, takes its modes and sends the start-up
// queries, whose answers come back while the rest of the start-up runs.
// Called first by the process entry point; later calls do nothing.
void StartConsolePlatform();
// Finishes the set-up (the terminal's answers, raw input, the screen
// shadow), after StartConsolePlatform if that has not run; called once by
// the core module's initialisation, before the standard streams are opened.
void InitConsolePlatform();

}  // namespace platform
