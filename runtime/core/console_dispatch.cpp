// Routes the console operations of the platform interface to the active
// backends: output operations to the output backend, input operations to the
// input backend.  Without a backend an operation fails, as a console service
// does on a handle that is no console.
//
// The console driver makes two one-cell writes for every character it puts
// and a few queries for every call.  Where the output backend is the
// terminal, those go to it directly, without a virtual call, so that its
// short paths are inlined here.
#include "core/console_backend.h"

#ifndef _WIN32
#include "core/posix/terminal_output.h"
#endif

namespace platform {
namespace {
ConsoleOutputBackend* ActiveOutput = nullptr;
ConsoleInputBackend* ActiveInput = nullptr;
#ifndef _WIN32
TerminalOutput* ActiveTerminal = nullptr;  // ActiveOutput when that is the terminal
#endif
}  // namespace

void InstallConsoleBackends(ConsoleOutputBackend* output, ConsoleInputBackend* input) {
  if (output != nullptr) {
    ActiveOutput = output;
#ifndef _WIN32
    ActiveTerminal = nullptr;
#endif
  }
  if (input != nullptr) ActiveInput = input;
}

#ifndef _WIN32
void InstallTerminalOutput(TerminalOutput* terminal) {
  ActiveOutput = terminal;
  ActiveTerminal = terminal;
}
#define RTL_TERMINAL_FAST_PATH(call) \
  if (ActiveTerminal != nullptr) return ActiveTerminal->call
#else
#define RTL_TERMINAL_FAST_PATH(call)
#endif

ConsoleOutputBackend* ActiveOutputBackend() { return ActiveOutput; }
ConsoleInputBackend* ActiveInputBackend() { return ActiveInput; }

uint32_t GetConsoleOutputCP() {
  RTL_TERMINAL_FAST_PATH(OutputCP());
  return ActiveOutput != nullptr ? ActiveOutput->GetOutputCP() : 0;
}

bool SetConsoleOutputCP(uint32_t codePage) {
  RTL_TERMINAL_FAST_PATH(ChangeOutputCP(codePage));
  return ActiveOutput != nullptr && ActiveOutput->SetOutputCP(codePage);
}

bool GetConsoleScreenBufferInfo(THandle, CONSOLE_SCREEN_BUFFER_INFO* info) {
  RTL_TERMINAL_FAST_PATH(ReadScreenBufferInfo(info));
  return ActiveOutput != nullptr && ActiveOutput->GetScreenBufferInfo(info);
}

bool GetConsoleCursorInfo(THandle, CONSOLE_CURSOR_INFO* info) {
  return ActiveOutput != nullptr && ActiveOutput->GetCursorInfo(info);
}

bool SetConsoleCursorPosition(THandle, COORD position) {
  RTL_TERMINAL_FAST_PATH(PlaceCursor(position));
  return ActiveOutput != nullptr && ActiveOutput->SetCursorPosition(position);
}

bool WriteConsoleOutputCharacterA(THandle, const char* chars, uint32_t length, COORD position,
                                  uint32_t* written) {
#ifndef _WIN32
  if (ActiveTerminal != nullptr && length == 1 && chars != nullptr && written != nullptr &&
      ActiveTerminal->WriteCell(chars[0], position)) {
    *written = 1;
    return true;
  }
#endif
  if (ActiveOutput == nullptr) {
    if (written != nullptr) *written = 0;
    return false;
  }
  return ActiveOutput->WriteCharacters(chars, length, position, written);
}

bool WriteConsoleOutputAttribute(THandle, const uint16_t* attributes, uint32_t length,
                                 COORD position, uint32_t* written) {
#ifndef _WIN32
  if (ActiveTerminal != nullptr && length == 1 && attributes != nullptr && written != nullptr &&
      ActiveTerminal->WriteCellAttribute(attributes[0], position)) {
    *written = 1;
    return true;
  }
#endif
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
