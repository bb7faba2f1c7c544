// The Windows build's part of the platform interface that platform.h takes
// from the backend: the console's own services, reached through the
// dispatch like every other console operation; the standard handles and the
// ANSI code page from kernel32 (handles.cpp, console_select.cpp).
#pragma once

#include <cstdint>

#include "core/console_routes_taken.h"

namespace platform {

THandle GetStdHandle(int32_t which);
uint32_t GetACP();

}  // namespace platform
