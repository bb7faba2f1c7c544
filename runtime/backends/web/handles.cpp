// The handle and process services of the platform interface in the browser.
// The standard handles are 0, 1 and 2, and all three are the page's console,
// a character device: bytes written to standard output or error appear at
// the console's cursor as a console shows them; standard input has nothing
// to read through a handle (keys come as console input events).  There are
// no other handles.
//
//   failure                              GetLastError
//   a handle other than the three        6   invalid handle
//   writing to standard input            5   access denied
#include <cstdlib>

#include "core/console_backend.h"
#include "core/platform.h"
#include "backends/web/web_console.h"

namespace platform {
namespace {

constexpr uint32_t ErrorAccessDenied = 5;
constexpr uint32_t ErrorInvalidHandle = 6;

uint32_t LastError = 0;

bool Standard(THandle handle) { return handle >= 0 && handle <= 2; }

}  // namespace

uint32_t GetFileType(THandle handle) {
  if (Standard(handle)) return FILE_TYPE_CHAR;
  LastError = ErrorInvalidHandle;
  return FILE_TYPE_UNKNOWN;
}

// End of input at once: a line typed at the console reaches the program
// through the console driver's line editor, never through the handle.
bool ReadFile(THandle handle, void*, uint32_t, uint32_t* read) {
  if (read != nullptr) *read = 0;
  if (Standard(handle)) return true;
  LastError = ErrorInvalidHandle;
  return false;
}

// Standard output and error are the page's console: the bytes land in its
// screen cells.
bool WriteHandle(THandle handle, const void* bytes, uint32_t count, uint32_t* written) {
  if (written != nullptr) *written = 0;
  if (!Standard(handle) || handle == 0) {
    LastError = handle == 0 ? ErrorAccessDenied : ErrorInvalidHandle;
    return false;
  }
  web::TheScreen.WriteDevice(static_cast<const char*>(bytes), count);
  if (written != nullptr) *written = count;
  return true;
}

// Through the console backend, which sends its drawing first.
bool WriteFile(THandle handle, const void* bytes, uint32_t count, uint32_t* written) {
  if (ConsoleOutputBackend* console = ActiveOutputBackend(); console != nullptr && Standard(handle)) {
    return console->WriteThrough(handle, bytes, count, written);
  }
  return WriteHandle(handle, bytes, count, written);
}

uint32_t GetLastError() { return LastError; }

bool GetConsoleMode(THandle handle, uint32_t* mode) {
  if (mode != nullptr) *mode = 0;
  if (Standard(handle)) return true;
  LastError = ErrorInvalidHandle;
  return false;
}

// The console's handles stay open; there are no others to close.
bool CloseHandle(THandle handle) {
  if (Standard(handle)) return true;
  LastError = ErrorInvalidHandle;
  return false;
}

// The page's console is the program's own; the glue draws it at the end.
void GiveConsoleBack() {}

// The C library's exit hands the code to the glue, which draws the console
// a last time and shows the code on the page.
void ExitProcess(uint32_t code) { std::_Exit(static_cast<int>(code)); }

// A page has no module image and no process number; nothing reads them.
void* GetModuleHandleA(const char*) { return nullptr; }

uint32_t GetCurrentProcessId() { return 1; }

}  // namespace platform
