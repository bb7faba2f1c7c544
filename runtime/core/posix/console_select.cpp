// The choice of the console backends, once at start-up, from what the
// standard handles are: standard output on a terminal is drawn by the
// terminal backend, anything else (pipe, file, the null device) is the
// teletype stream; standard input on a terminal is decoded from raw input,
// anything else is read byte by byte as key presses.  A test that installed
// its own backends before start-up keeps them.
#include <errno.h>
#include <time.h>
#include <unistd.h>

#include "core/console_backend.h"
#include "core/posix/restore.h"
#include "core/posix/restore_signals.h"
#include "core/posix/stream_input.h"
#include "core/posix/stream_output.h"
#include "core/posix/terminal_device.h"
#include "core/posix/terminal_input.h"
#include "core/posix/terminal_output.h"
#include "core/posix/terminal_sequences.h"

namespace platform {
namespace {

constexpr int CursorQueryTimeoutMs = 300;

TerminalOutput::Shadow TheTerminalShadow;
TerminalOutput TheTerminalOutput(TheTerminalShadow);
TerminalInput TheTerminalInput;
StreamOutput TheStreamOutput;
StreamInput TheStreamInput;

// Where the cursor stands at start-up.  Keys typed before the terminal's
// answer go to the input backend in order.  Without an answer the program
// starts at the left edge of a fresh line, taken as the bottom row: the
// first drawing moves there.
bool FindCursor(bool inputIsTerminal, terminal::Size size, int* row, int* col) {
  KeyDecoder scratch;
  KeyDecoder& keys = inputIsTerminal ? TheTerminalInput.Decoder() : scratch;
  if (terminal::QueryCursor(keys, CursorQueryTimeoutMs, row, col)) return true;
  restore::WriteAll(STDOUT_FILENO, seq::FreshLine, sizeof seq::FreshLine - 1);
  *row = size.rows - 1;
  *col = 0;
  return false;
}

}  // namespace

void InitConsolePlatform() {
  const bool chooseOutput = ActiveOutputBackend() == nullptr;
  const bool chooseInput = ActiveInputBackend() == nullptr;
  if (!chooseOutput && !chooseInput) return;
  const bool outputIsTerminal = chooseOutput && isatty(STDOUT_FILENO) == 1;
  const bool inputIsTerminal = chooseInput && isatty(STDIN_FILENO) == 1;

  if (terminal::OpenDevice(inputIsTerminal, outputIsTerminal)) {
    InstallRestoreSignals();
    const uint8_t erase = terminal::EnterRawMode();
    if (inputIsTerminal) TheTerminalInput.Start(STDIN_FILENO, erase);
    // Alt as an ESC prefix, and the keypad in application mode, where it
    // tells keypad Enter and slash from the main keys.  (The keyboard
    // protocol that reports releases and keypad keys apart would be asked
    // for here as well; the decoder already takes its CSI ? flags u answer
    // out of the input, see KeyDecoder::TakeKeyboardFlags.)
    restore::SetMode(seq::MetaSendsEscape, seq::MetaSendsEscapeOff);
    restore::SetMode(seq::KeypadApplication, seq::KeypadNumeric);
    if (outputIsTerminal) {
      restore::SetMode(nullptr, seq::DefaultColours);
      restore::SetMode(seq::AutowrapOff, seq::AutowrapOn);
      const terminal::Size size = terminal::WindowSize();
      int row = 0, col = 0;
      const bool known = FindCursor(inputIsTerminal, size, &row, &col);
      TheTerminalOutput.Start(STDOUT_FILENO, size.rows, size.cols, row, col, known);
      TheTerminalOutput.SetLineFeedReturns(terminal::LineFeedReturns());
    }
  }
  if (chooseOutput) {
    if (outputIsTerminal) {
      InstallConsoleBackends(&TheTerminalOutput, nullptr);
    } else {
      TheStreamOutput.Start(STDOUT_FILENO);
      InstallConsoleBackends(&TheStreamOutput, nullptr);
    }
  }
  if (chooseInput) {
    if (inputIsTerminal) {
      InstallConsoleBackends(nullptr, &TheTerminalInput);
    } else {
      TheStreamInput.Start(STDIN_FILENO);
      InstallConsoleBackends(nullptr, &TheStreamInput);
    }
  }
}

// The pause between two polls of the input queue: the input backend sleeps
// until input can be read, so a waiting program uses no processor time.
void Sleep(uint32_t milliseconds) {
  if (ConsoleInputBackend* input = ActiveInputBackend()) {
    input->Wait(milliseconds);
    return;
  }
  timespec pause{static_cast<time_t>(milliseconds / 1000),
                 static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
