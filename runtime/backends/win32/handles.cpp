// The handle and process services of the platform interface on Windows:
// kernel32's own calls, with our handle numbers passed through unchanged.
#include "core/console_backend.h"
#include "backends/win32/windows_headers.h"
#include "backends/win32/system_handle.h"

namespace platform {

THandle GetStdHandle(int32_t which) {
  return win32::OurHandle(::GetStdHandle(static_cast<DWORD>(which)));
}

uint32_t GetFileType(THandle handle) { return ::GetFileType(win32::SystemHandle(handle)); }

bool ReadFile(THandle handle, void* bytes, uint32_t count, uint32_t* read) {
  DWORD done = 0;
  const BOOL ok = ::ReadFile(win32::SystemHandle(handle), bytes, count, &done, nullptr);
  if (read != nullptr) *read = done;
  return ok != FALSE;
}

bool WriteFile(THandle handle, const void* bytes, uint32_t count, uint32_t* written) {
  return WriteHandle(handle, bytes, count, written);
}

// No console backend sees a handle write here: the console is the system's.
bool WriteHandle(THandle handle, const void* bytes, uint32_t count, uint32_t* written) {
  DWORD done = 0;
  const BOOL ok = ::WriteFile(win32::SystemHandle(handle), bytes, count, &done, nullptr);
  if (written != nullptr) *written = done;
  return ok != FALSE;
}

uint32_t GetLastError() { return ::GetLastError(); }

bool GetConsoleMode(THandle handle, uint32_t* mode) {
  DWORD value = 0;
  const BOOL ok = ::GetConsoleMode(win32::SystemHandle(handle), &value);
  if (mode != nullptr) *mode = value;
  return ok != FALSE;
}

bool CloseHandle(THandle handle) { return ::CloseHandle(win32::SystemHandle(handle)) != FALSE; }

// The console's modes are the program's own for its whole run.
void GiveConsoleBack() {}

void ExitProcess(uint32_t code) {
  ::ExitProcess(code);
  __builtin_unreachable();
}

void* GetModuleHandleA(const char* name) { return ::GetModuleHandleA(name); }

uint32_t GetCurrentProcessId() { return ::GetCurrentProcessId(); }

}  // namespace platform
