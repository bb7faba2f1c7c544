// The choice of the console backends from what the standard handles are.
// Until the terminal and stream backends land, no backend is installed and
// the standard streams stay on the plain handles.
#include "core/platform.h"

namespace platform {

void InitConsolePlatform() {}

}  // namespace platform
