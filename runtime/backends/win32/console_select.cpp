// Setting up the console platform on Windows: the real console serves both
// sides unless a test installed its own backends before start-up.  Also the
// few system services that the dispatch does not route: the ANSI code page,
// the pause between two polls of the input queue and the active window.
#include "core/console_backend.h"
#include "backends/win32/console_windows.h"
#include "backends/win32/windows_headers.h"

namespace platform {
namespace {
win32::WindowsConsoleOutput TheConsoleOutput;
win32::WindowsConsoleInput TheConsoleInput;
}  // namespace

// The console is there to be used: nothing is asked of it beforehand.
void StartConsolePlatform() {}

void InitConsolePlatform() {
  if (ActiveOutputBackend() == nullptr) InstallConsoleBackends(&TheConsoleOutput, nullptr);
  if (ActiveInputBackend() == nullptr) InstallConsoleBackends(nullptr, &TheConsoleInput);
}

uint32_t GetACP() { return ::GetACP(); }

void Sleep(uint32_t milliseconds) {
  ConsoleInputBackend* input = ActiveInputBackend();
  if (input != nullptr) {
    input->Wait(milliseconds);
  } else {
    ::Sleep(milliseconds);
  }
}

void SetActiveWindow(void* window) { ::SetActiveWindow(static_cast<HWND>(window)); }

}  // namespace platform
