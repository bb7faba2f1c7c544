// Setting up the console platform in the browser: the page's console serves
// both sides unless a test installed its own backends before start-up.  Also
// the few services that the dispatch does not route.
#include "core/console_backend.h"
#include "backends/web/web_console.h"

namespace platform {

// The page's console is there to be used: nothing is asked of it beforehand.
void StartConsolePlatform() {}

void InitConsolePlatform() {
  if (ActiveOutputBackend() == nullptr) InstallConsoleBackends(&web::TheConsoleOutput, nullptr);
  if (ActiveInputBackend() == nullptr) InstallConsoleBackends(nullptr, &web::TheConsoleInput);
}

// The pause between two polls of the input queue: the input backend sleeps
// until the page delivers a key event.
void Sleep(uint32_t milliseconds) {
  if (ConsoleInputBackend* input = ActiveInputBackend()) input->Wait(milliseconds);
}

// A page has no window to activate.
void SetActiveWindow(void*) {}

}  // namespace platform
