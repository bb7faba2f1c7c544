// The wasm build's part of the platform interface that platform.h takes from
// the backend: the page's console, reached through the dispatch like every
// other console operation.  The standard handles are 0, 1 and 2, and the
// page shows the system's ANSI code page, Windows-1252, as a terminal does.
#pragma once

#include <cstdint>

#include "core/console_routes_taken.h"

namespace platform {

inline THandle GetStdHandle(int32_t which) {
  return which <= STD_INPUT_HANDLE && which >= STD_ERROR_HANDLE ? STD_INPUT_HANDLE - which : -1;
}

inline uint32_t GetACP() { return CodePageAnsi; }

}  // namespace platform
