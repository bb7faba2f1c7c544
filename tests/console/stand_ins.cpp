// A weak stand-in for the pause between two polls of the input queue, for as
// long as the platform does not provide it yet; the platform's own definition
// takes its place as soon as it exists.
#include "core/console_backend.h"
#include "core/platform.h"

namespace platform {
__attribute__((weak)) void Sleep(uint32_t milliseconds) {
  if (ActiveInputBackend() != nullptr) ActiveInputBackend()->Wait(milliseconds);
}
}  // namespace platform
