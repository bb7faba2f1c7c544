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
#include "core/terminal/sequences.h"

namespace platform {
namespace {

constexpr int QueryTimeoutMs = 300;

TerminalOutput::Shadow TheTerminalShadow;
TerminalOutput TheTerminalOutput(TheTerminalShadow);
TerminalInput TheTerminalInput;
StreamOutput TheStreamOutput;
StreamInput TheStreamInput;

// One round trip at start-up: where the cursor stands (when the output is
// the terminal) and whether the terminal speaks the kitty keyboard protocol
// (when the keys come from it).  Keys typed before the answers go to the
// input backend in order.
terminal::Answers AskTerminal(bool inputIsTerminal, bool outputIsTerminal) {
  KeyDecoder scratch;
  KeyDecoder& keys = inputIsTerminal ? TheTerminalInput.Decoder() : scratch;
  return terminal::QueryTerminal(keys, QueryTimeoutMs, outputIsTerminal, inputIsTerminal);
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
    const terminal::SpecialCharacters special = terminal::EnterRawMode();
    if (inputIsTerminal) TheTerminalInput.Start(STDIN_FILENO, special.erase, special.interrupt);
    // Alt as an ESC prefix, and the keypad in application mode, where it
    // tells keypad Enter and slash from the main keys.
    restore::SetMode(seq::MetaSendsEscape, seq::MetaSendsEscapeOff);
    restore::SetMode(seq::KeypadApplication, seq::KeypadNumeric);
    if (outputIsTerminal) {
      restore::SetMode(nullptr, seq::DefaultColours);
      restore::SetMode(seq::AutowrapOff, seq::AutowrapOn);
    }
    const terminal::Answers answers = AskTerminal(inputIsTerminal, outputIsTerminal);
    restore::NoteStartupAnswer(answers.deviceAttributes);
    // Key releases, left and right modifiers and the keypad apart from the
    // cursor block, where the terminal can report them.
    if (inputIsTerminal && answers.keyboardProtocol) {
      restore::SetMode(seq::KeyboardFlagsPush, seq::KeyboardFlagsPop);
      // Ctrl+C is then a key sequence, not the terminal's interrupt: it is
      // looked for while the program draws, too.
      TheTerminalOutput.SetWhileDrawing([] { TheTerminalInput.TakeInterrupt(); });
    }
    if (outputIsTerminal) {
      const terminal::Size size = terminal::WindowSize();
      // Without an answer the program starts at the left edge of a fresh
      // line, taken as the bottom row: the first drawing moves there.
      int row = size.rows - 1, col = 0;
      if (answers.cursorKnown) {
        row = answers.row;
        col = answers.col;
      } else {
        restore::WriteAll(STDOUT_FILENO, seq::FreshLine, sizeof seq::FreshLine - 1);
      }
      TheTerminalOutput.Start(STDOUT_FILENO, size.rows, size.cols, row, col, answers.cursorKnown);
      TheTerminalOutput.SetLineFeedReturns(terminal::LineFeedReturns());
    }
  }
  if (chooseOutput) {
    if (outputIsTerminal) {
      InstallTerminalOutput(&TheTerminalOutput);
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
