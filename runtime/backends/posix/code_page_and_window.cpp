// The active window on a terminal: there is none to activate.  (The code
// page, fixed on a terminal, is GetACP inline in platform.h.)
#include "core/platform.h"

namespace platform {

void SetActiveWindow(void*) {}

}  // namespace platform
