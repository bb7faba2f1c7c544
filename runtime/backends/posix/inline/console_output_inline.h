// The POSIX backend's part of the platform interface that platform.h takes
// from the backend.  The console driver makes two one-cell writes for every
// character it puts and a few queries for every call: while the terminal or
// the teletype stream is the output backend, those reach it inline, and only
// what its short paths decline goes to the dispatch (and from there to the
// active backend).
#pragma once

#include <cstdint>

#include "backends/posix/teletype.h"
#include "core/console_routes.h"
#include "terminal/terminal_screen.h"

namespace platform::posix {

// The terminal's screen (terminal_output.cpp); its short paths decline
// everything while it is not the output backend.
extern terminal::TerminalScreen TheTerminalScreen;

// A one-cell write the short path declined, out of line and by value, so
// that the cell's character and count stay in registers on the short path.
struct CellWritten {
  bool ok;
  uint32_t count;
};
CellWritten WriteCharacterCell(THandle output, char c, COORD position);
CellWritten WriteAttributeCell(THandle output, uint16_t attribute, COORD position);

// Drawn bytes that have waited long enough go out now; out of line, since
// it reads the clock.
void SendHeldBytesIfDue();

}  // namespace platform::posix

namespace platform {

// The standard handles are the file descriptors 0, 1 and 2.  Inline, since
// the console driver fetches the output handle before every operation.
inline THandle GetStdHandle(int32_t which) {
  return which <= STD_INPUT_HANDLE && which >= STD_ERROR_HANDLE ? STD_INPUT_HANDLE - which : -1;
}

// The code page is fixed on a terminal.
inline uint32_t GetACP() { return CodePageAnsi; }

inline uint32_t GetConsoleOutputCP() {
  if (posix::TheTerminalScreen.Active()) return posix::TheTerminalScreen.OutputCP();
  if (posix::TheTeletype.Active()) return posix::TheTeletype.OutputCP();
  return dispatch::GetConsoleOutputCP();
}
inline bool SetConsoleOutputCP(uint32_t codePage) {
  if (posix::TheTerminalScreen.Active()) return posix::TheTerminalScreen.SetOutputCP(codePage);
  if (posix::TheTeletype.Active()) return posix::TheTeletype.SetOutputCP(codePage);
  return dispatch::SetConsoleOutputCP(codePage);
}
inline bool GetConsoleScreenBufferInfo(THandle output, CONSOLE_SCREEN_BUFFER_INFO* info) {
  if (posix::TheTerminalScreen.Active()) return posix::TheTerminalScreen.ReadScreenBufferInfo(info);
  if (posix::TheTeletype.Active()) return posix::TheTeletype.ReadScreenBufferInfo(info);
  return dispatch::GetConsoleScreenBufferInfo(output, info);
}
inline bool SetConsoleCursorPosition(THandle output, COORD position) {
  if (posix::TheTeletype.PlaceCursorAtOnce(position)) return true;
  if (!posix::TheTerminalScreen.PlaceCursorAtOnce(position)) {
    return dispatch::SetConsoleCursorPosition(output, position);
  }
  if (posix::TheTerminalScreen.HoldWantsTime()) posix::SendHeldBytesIfDue();
  return true;
}
inline bool WriteConsoleOutputCharacterA(THandle output, const char* chars, uint32_t length,
                                         COORD position, uint32_t* written) {
  if (length != 1 || chars == nullptr || written == nullptr) {
    return dispatch::WriteConsoleOutputCharacterA(output, chars, length, position, written);
  }
  if (posix::TheTerminalScreen.PutCharacter(chars[0], position) ||
      posix::TheTeletype.PutCharacter(chars[0], position)) {
    *written = 1;
    return true;
  }
  const posix::CellWritten cell = posix::WriteCharacterCell(output, chars[0], position);
  *written = cell.count;
  return cell.ok;
}
inline bool WriteConsoleOutputAttribute(THandle output, const uint16_t* attributes,
                                        uint32_t length, COORD position, uint32_t* written) {
  if (length != 1 || attributes == nullptr || written == nullptr) {
    return dispatch::WriteConsoleOutputAttribute(output, attributes, length, position, written);
  }
  if (posix::TheTerminalScreen.PutAttribute(attributes[0], position) || posix::TheTeletype.PutAttribute()) {
    *written = 1;
    return true;
  }
  const posix::CellWritten cell = posix::WriteAttributeCell(output, attributes[0], position);
  *written = cell.count;
  return cell.ok;
}

}  // namespace platform
