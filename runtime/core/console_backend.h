// What a console backend provides behind the platform interface.  The
// dispatch (console_dispatch.cpp) routes each console operation of
// platform.h to the backend that serves the handle's side: output operations
// to the output backend, input operations to the input backend.  A test may
// install its own backend (the memory console) before start-up.
#pragma once

#include <cstdint>

#include "core/platform.h"

namespace platform {

// The handle's own write, which no console backend sees: all the bytes, a
// short count only when the device takes no more, the error kept for
// GetLastError.
bool WriteHandle(THandle handle, const void* bytes, uint32_t count, uint32_t* written);

class ConsoleOutputBackend {
 public:
  virtual bool GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) = 0;
  virtual bool GetCursorInfo(CONSOLE_CURSOR_INFO* info) = 0;
  virtual bool SetCursorPosition(COORD position) = 0;
  virtual bool WriteCharacters(const char* chars, uint32_t length, COORD position,
                               uint32_t* written) = 0;
  virtual bool WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position,
                               uint32_t* written) = 0;
  virtual bool Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
                      const CHAR_INFO& fill) = 0;
  virtual uint32_t GetOutputCP() = 0;
  virtual bool SetOutputCP(uint32_t codePage) = 0;
  // Sends what has been drawn but not yet sent; called before waiting.
  virtual void FlushPending() {}
  // Writes bytes that a handle sends to the device this backend draws on
  // (the run-time error report), as a console shows them: what has been
  // drawn goes out first, and the screen follows the cells they fill and
  // the cursor they move.  As WriteHandle: the count of the caller's bytes
  // written, false when the device takes no more.  A backend with nothing
  // of its own to do sends its drawing and leaves the bytes to WriteHandle.
  virtual bool WriteThrough(THandle handle, const void* bytes, uint32_t count, uint32_t* written) {
    FlushPending();
    return WriteHandle(handle, bytes, count, written);
  }
  // Gives the device back as found; async-signal-safe.
  virtual void Restore() {}
  // A signal ends the program, the terminal given back: what must not be
  // lost goes out.  Async-signal-safe; output waits are bounded.
  virtual void Leave() {}
  // Another output backend has been installed in this one's place.
  virtual void Replaced() {}

 protected:
  ~ConsoleOutputBackend() = default;
};

class ConsoleInputBackend {
 public:
  virtual uint32_t PendingEvents() = 0;  // never waits
  virtual bool ReadEvent(INPUT_RECORD* record) = 0;
  // Waits until an event may be pending, for at most about the given time
  // where the backend can tell that input is on its way.
  virtual void Wait(uint32_t milliseconds) = 0;
  virtual void Restore() {}

 protected:
  ~ConsoleInputBackend() = default;
};

// Installs backends in place of the ones chosen from the standard handles;
// either may be nullptr to keep the choice.  Called before start-up.
void InstallConsoleBackends(ConsoleOutputBackend* output, ConsoleInputBackend* input);
ConsoleOutputBackend* ActiveOutputBackend();
ConsoleInputBackend* ActiveInputBackend();

// Gives the terminal back as found (termios, modes, colours), once; later
// calls do nothing.  Async-signal-safe: a fault handler calls it before the
// fault falls through to the default handling.  Drawing not yet sent is
// dropped, not sent.
void RestoreConsole();

}  // namespace platform
