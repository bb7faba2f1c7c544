// The console output operations that the driver makes for every character
// or every call, as the dispatch (console_dispatch.cpp) routes them to the
// active output backend.  A backend's console_output_inline.h provides these
// operations of the platform interface: by forwarding to the routes, or by
// short paths of its own that fall back on them.
#pragma once

#include <cstdint>

#include "core/platform_records.h"

namespace platform::dispatch {

uint32_t GetConsoleOutputCP();
bool SetConsoleOutputCP(uint32_t codePage);
bool GetConsoleScreenBufferInfo(THandle output, CONSOLE_SCREEN_BUFFER_INFO* info);
bool SetConsoleCursorPosition(THandle output, COORD position);
bool WriteConsoleOutputCharacterA(THandle output, const char* chars, uint32_t length,
                                  COORD position, uint32_t* written);
bool WriteConsoleOutputAttribute(THandle output, const uint16_t* attributes, uint32_t length,
                                 COORD position, uint32_t* written);

}  // namespace platform::dispatch
