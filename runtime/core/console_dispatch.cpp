// Routes the console operations of the platform interface to the active
// backends: output operations to the output backend, input operations to the
// input backend.  Without a backend an operation fails, as a console service
// does on a handle that is no console.
//
// The operations that the console driver makes for every character and
// every call are the routes of console_routes.h here, which a backend's
// inline part (console_output_inline.h) forwards to or falls back on.
#include "core/console_backend.h"
#include "core/console_routes.h"
#include "core/key_path.h"

namespace platform {
namespace {
KEY_PATH_DATA ConsoleOutputBackend* ActiveOutput = nullptr;
KEY_PATH_DATA ConsoleInputBackend* ActiveInput = nullptr;
}  // namespace

void InstallConsoleBackends(ConsoleOutputBackend* output, ConsoleInputBackend* input) {
  if (output != nullptr && output != ActiveOutput) {
    if (ActiveOutput != nullptr) ActiveOutput->Replaced();
    ActiveOutput = output;
  }
  if (input != nullptr) ActiveInput = input;
}

KEY_PATH ConsoleOutputBackend* ActiveOutputBackend() { return ActiveOutput; }
KEY_PATH ConsoleInputBackend* ActiveInputBackend() { return ActiveInput; }

uint32_t dispatch::GetConsoleOutputCP() {
  return ActiveOutput != nullptr ? ActiveOutput->GetOutputCP() : 0;
}

bool dispatch::SetConsoleOutputCP(uint32_t codePage) {
  return ActiveOutput != nullptr && ActiveOutput->SetOutputCP(codePage);
}

bool dispatch::GetConsoleScreenBufferInfo(THandle, CONSOLE_SCREEN_BUFFER_INFO* info) {
  return ActiveOutput != nullptr && ActiveOutput->GetScreenBufferInfo(info);
}

bool GetConsoleCursorInfo(THandle, CONSOLE_CURSOR_INFO* info) {
  return ActiveOutput != nullptr && ActiveOutput->GetCursorInfo(info);
}

bool dispatch::SetConsoleCursorPosition(THandle, COORD position) {
  return ActiveOutput != nullptr && ActiveOutput->SetCursorPosition(position);
}

bool dispatch::WriteConsoleOutputCharacterA(THandle, const char* chars, uint32_t length,
                                              COORD position, uint32_t* written) {
  if (ActiveOutput == nullptr) {
    if (written != nullptr) *written = 0;
    return false;
  }
  return ActiveOutput->WriteCharacters(chars, length, position, written);
}

bool dispatch::WriteConsoleOutputAttribute(THandle, const uint16_t* attributes, uint32_t length,
                                             COORD position, uint32_t* written) {
  if (ActiveOutput == nullptr) {
    if (written != nullptr) *written = 0;
    return false;
  }
  return ActiveOutput->WriteAttributes(attributes, length, position, written);
}

bool ScrollConsoleScreenBufferA(THandle, const SMALL_RECT* scroll, const SMALL_RECT* clip,
                                COORD destination, const CHAR_INFO* fill) {
  if (ActiveOutput == nullptr || scroll == nullptr || fill == nullptr) return false;
  return ActiveOutput->Scroll(*scroll, clip, destination, *fill);
}

KEY_PATH bool GetNumberOfConsoleInputEvents(THandle, uint32_t* count) {
  if (ActiveInput == nullptr) {
    if (count != nullptr) *count = 0;
    return false;
  }
  if (count != nullptr) *count = ActiveInput->PendingEvents();
  return true;
}

KEY_PATH bool ReadConsoleInputA(THandle, INPUT_RECORD* records, uint32_t length, uint32_t* read) {
  uint32_t n = 0;
  if (ActiveInput != nullptr && records != nullptr) {
    while (n < length && ActiveInput->PendingEvents() > 0 && ActiveInput->ReadEvent(&records[n])) {
      ++n;
    }
  }
  if (read != nullptr) *read = n;
  return ActiveInput != nullptr;
}

}  // namespace platform
