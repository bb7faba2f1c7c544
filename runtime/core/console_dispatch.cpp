// Routes the console operations of the platform interface to the active
// backends: output operations to the output backend, input operations to the
// input backend.  Without a backend an operation fails, as a console service
// does on a handle that is no console.
//
// On POSIX the operations that the console driver makes for every character
// and every call are inline in platform.h, where they reach the terminal
// directly; what they do not take goes through the routes here.
#include "core/console_backend.h"

#ifndef _WIN32
#include "core/posix/terminal_output.h"
#define RTL_ROUTED(name) route::name
#else
#define RTL_ROUTED(name) name
#endif

namespace platform {
namespace {
ConsoleOutputBackend* ActiveOutput = nullptr;
ConsoleInputBackend* ActiveInput = nullptr;
}  // namespace

#ifndef _WIN32
TerminalScreen* ActiveTerminal = nullptr;

void InstallTerminalOutput(TerminalOutput* terminal) {
  ActiveOutput = terminal;
  ActiveTerminal = terminal;
}
#endif

void InstallConsoleBackends(ConsoleOutputBackend* output, ConsoleInputBackend* input) {
  if (output != nullptr) {
    ActiveOutput = output;
#ifndef _WIN32
    ActiveTerminal = nullptr;
#endif
  }
  if (input != nullptr) ActiveInput = input;
}

ConsoleOutputBackend* ActiveOutputBackend() { return ActiveOutput; }
ConsoleInputBackend* ActiveInputBackend() { return ActiveInput; }

uint32_t RTL_ROUTED(GetConsoleOutputCP)() {
  return ActiveOutput != nullptr ? ActiveOutput->GetOutputCP() : 0;
}

bool RTL_ROUTED(SetConsoleOutputCP)(uint32_t codePage) {
  return ActiveOutput != nullptr && ActiveOutput->SetOutputCP(codePage);
}

bool RTL_ROUTED(GetConsoleScreenBufferInfo)(THandle, CONSOLE_SCREEN_BUFFER_INFO* info) {
  return ActiveOutput != nullptr && ActiveOutput->GetScreenBufferInfo(info);
}

bool GetConsoleCursorInfo(THandle, CONSOLE_CURSOR_INFO* info) {
  return ActiveOutput != nullptr && ActiveOutput->GetCursorInfo(info);
}

bool RTL_ROUTED(SetConsoleCursorPosition)(THandle, COORD position) {
  return ActiveOutput != nullptr && ActiveOutput->SetCursorPosition(position);
}

bool RTL_ROUTED(WriteConsoleOutputCharacterA)(THandle, const char* chars, uint32_t length,
                                              COORD position, uint32_t* written) {
  if (ActiveOutput == nullptr) {
    if (written != nullptr) *written = 0;
    return false;
  }
  return ActiveOutput->WriteCharacters(chars, length, position, written);
}

bool RTL_ROUTED(WriteConsoleOutputAttribute)(THandle, const uint16_t* attributes, uint32_t length,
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

bool GetNumberOfConsoleInputEvents(THandle, uint32_t* count) {
  if (ActiveInput == nullptr) {
    if (count != nullptr) *count = 0;
    return false;
  }
  if (count != nullptr) *count = ActiveInput->PendingEvents();
  return true;
}

bool ReadConsoleInputA(THandle, INPUT_RECORD* records, uint32_t length, uint32_t* read) {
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
