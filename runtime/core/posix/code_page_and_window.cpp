// The system's ANSI code page and the active window on a terminal: the code
// page is fixed, and there is no window to activate.
#include "core/platform.h"

namespace platform {

uint32_t GetACP() { return CodePageAnsi; }

void SetActiveWindow(void*) {}

}  // namespace platform
