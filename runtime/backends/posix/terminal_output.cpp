#include "backends/posix/terminal_output.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "core/key_path.h"
#include "backends/posix/inline/console_output_inline.h"
#include "backends/posix/monotonic_clock.h"
#include "backends/posix/restore.h"
#include "backends/posix/terminal_device.h"

namespace platform::posix {
namespace {

// The screen's cells: zero-filled storage, touched only as far as the
// screen uses them.
terminal::TerminalScreen::Storage TheScreenStorage;

// The drawing goes to standard output, the terminal device's handle that
// the backend was started on.
KEY_PATH void SendToTerminal(const char* bytes, unsigned long count) {
  device::SendConsoleOutput(STDOUT_FILENO, bytes, count);
}

// The window stays the one of the start-up when the terminal is resized:
// the signal makes the drawing break rows itself at once, and the next
// flush reads the terminal's width, to rely on its wrap again only where
// it is the window's.
volatile sig_atomic_t TerminalResized = 0;

void NoteResize(int) {
  TerminalResized = 1;
  TheTerminalScreen.TerminalMayHaveResized();
}

void WatchResizes() {
  struct sigaction action = {};
  action.sa_handler = NoteResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
}

void ReadTerminalWidth() {
  if (TerminalResized == 0) return;
  TerminalResized = 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return;
  TheTerminalScreen.TerminalColumnsAre(size.ws_col);
  // Resized again meanwhile: not sure yet.
  if (TerminalResized != 0) TheTerminalScreen.TerminalMayHaveResized();
}

// Sends the whole drawing.  Back from a stop, the shell has had the
// terminal: it may have moved the cursor, changed the colours and written
// over the program's cells, so the screen is drawn again.
KEY_PATH void SendDrawing() {
  if (Terminal.resumed != 0) {
    Terminal.resumed = 0;
    TheTerminalScreen.ForgetTerminalState();
  }
  TheTerminalScreen.SendAll();
}

}  // namespace

KEY_PATH_DATA constinit terminal::TerminalScreen TheTerminalScreen(TheScreenStorage);
KEY_PATH_DATA constinit TerminalOutput TheTerminalOutput;

void InstallTerminalOutput(TerminalOutput* terminal) { InstallConsoleBackends(terminal, nullptr); }

KEY_PATH void SendHeldBytesIfDue() {
  // Back from a stop while the program draws without waiting for keys.
  if (Terminal.resumed != 0) {
    SendDrawing();
    return;
  }
  if (TheTerminalScreen.HoldDue(CoarseNowMs())) TheTerminalScreen.SendWhileDrawing();
}

CellWritten WriteCharacterCell(THandle output, char c, COORD position) {
  uint32_t count = 0;
  const bool ok = dispatch::WriteConsoleOutputCharacterA(output, &c, 1, position, &count);
  return CellWritten{ok, count};
}

CellWritten WriteAttributeCell(THandle output, uint16_t attribute, COORD position) {
  uint32_t count = 0;
  const bool ok = dispatch::WriteConsoleOutputAttribute(output, &attribute, 1, position, &count);
  return CellWritten{ok, count};
}

void TerminalOutput::Prepare(int rows, int cols) {
  WatchResizes();
  TheTerminalScreen.Prepare(rows, cols);
}

void TerminalOutput::Start(int rows, int cols, int cursorRow, int cursorCol, bool known) {
  TheTerminalScreen.Sink().SetSend(SendToTerminal);
  TheTerminalScreen.Start(rows, cols, cursorRow, cursorCol, known);
}

void TerminalOutput::SetWhileDrawing(void (*hook)()) { TheTerminalScreen.Sink().SetWhileDrawing(hook); }

void TerminalOutput::Replaced() { TheTerminalScreen.Stop(); }

bool TerminalOutput::GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) {
  return TheTerminalScreen.Active() && TheTerminalScreen.ReadScreenBufferInfo(info);
}

bool TerminalOutput::GetCursorInfo(CONSOLE_CURSOR_INFO* info) { return TheTerminalScreen.GetCursorInfo(info); }

bool TerminalOutput::SetCursorPosition(COORD position) {
  if (!TheTerminalScreen.PlaceCursor(position)) return false;
  if (TheTerminalScreen.HoldWantsTime()) SendHeldBytesIfDue();
  return true;
}

bool TerminalOutput::WriteCharacters(const char* chars, uint32_t length, COORD position,
                                     uint32_t* written) {
  return TheTerminalScreen.WriteCharacters(chars, length, position, written);
}

bool TerminalOutput::WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position,
                                     uint32_t* written) {
  return TheTerminalScreen.WriteAttributes(attributes, length, position, written);
}

bool TerminalOutput::Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
                            const CHAR_INFO& fill) {
  return TheTerminalScreen.Scroll(scroll, clip, destination, fill);
}

uint32_t TerminalOutput::GetOutputCP() { return TheTerminalScreen.OutputCP(); }

bool TerminalOutput::SetOutputCP(uint32_t codePage) { return TheTerminalScreen.SetOutputCP(codePage); }

KEY_PATH void TerminalOutput::FlushPending() {
  SendDrawing();
  ReadTerminalWidth();
}

// The drawing goes out first; then the bytes, with OPOST off, each lone LF
// as CR LF, so that it starts a new line as on a console; the screen
// follows what the terminal received.  The count written is of the
// caller's bytes.
bool TerminalOutput::WriteThrough(THandle handle, const void* bytes, uint32_t count, uint32_t* written) {
  SendDrawing();
  const char* from = static_cast<const char*>(bytes);
  const auto width = [](char c, char before) { return c == '\n' && before != '\r' ? 2u : 1u; };
  char chunk[512];
  uint32_t taken = 0;
  char previous = 0;  // the caller's byte before the next one
  for (bool ok = true; taken < count;) {
    const char before = previous;
    uint32_t length = 0, used = 0;
    while (taken + used < count && length + 2 <= sizeof chunk) {
      const char c = from[taken + used++];
      if (width(c, previous) == 2) chunk[length++] = '\r';
      chunk[length++] = c;
      previous = c;
    }
    uint32_t sent = 0;
    ok = WriteHandle(handle, chunk, length, &sent);
    TheTerminalScreen.FollowDeviceBytes(chunk, sent);
    if (ok && sent == length) {
      taken += used;
      continue;
    }
    // Of the caller's bytes, those whose bytes all went out.
    previous = before;
    for (uint32_t i = 0, end = 0; i < used; ++i) {
      end += width(from[taken + i], previous);
      previous = from[taken + i];
      if (end > sent) break;
      ++taken;
    }
    if (written != nullptr) *written = taken;
    return ok;
  }
  if (written != nullptr) *written = taken;
  return true;
}

void TerminalOutput::Restore() {
  if (restore::Changed()) SendDrawing();
  restore::RestoreTerminal();
}

}  // namespace platform::posix
