// For a backend whose console output has no short paths of its own: the
// operations of console_routes.h are the dispatch's routes themselves.
#pragma once

#include "core/console_routes.h"

namespace platform {

using dispatch::GetConsoleOutputCP;
using dispatch::GetConsoleScreenBufferInfo;
using dispatch::SetConsoleCursorPosition;
using dispatch::SetConsoleOutputCP;
using dispatch::WriteConsoleOutputAttribute;
using dispatch::WriteConsoleOutputCharacterA;

}  // namespace platform
