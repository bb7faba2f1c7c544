// The choice of the console backends, once at start-up, from what the
// standard handles are and what TERM (and INSIDE_EMACS) say of the
// terminal: standard output on a terminal that can be driven is drawn by
// the terminal backend, anything else (pipe, file, the null device, a
// terminal that cannot be driven) is the teletype stream; standard input
// on a terminal that can be driven is decoded from raw input, anything
// else is read byte by byte as key presses, the terminal's modes left as
// they are.  A test that installed its own backends before start-up keeps
// them.
//
// The keys come from one decoded input either way; what it reports is
// acted on here: the end of the keys ends the program as when its console
// is closed, and the interrupt key interrupts as the terminal's own
// interrupt character does.
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "core/console_backend.h"
#include "core/key_path.h"
#include "backends/posix/decoded_input.h"
#include "backends/posix/restore.h"
#include "backends/posix/restore_signals.h"
#include "backends/posix/stream_output.h"
#include "backends/posix/terminal_device.h"
#include "backends/posix/terminal_output.h"
#include "terminal/sequences.h"
#include "terminal/terminal_type.h"

namespace platform {

// The interface's operations, carried out by this backend's own parts.
using namespace posix;
namespace {

constexpr int QueryTimeoutMs = 300;

StreamOutput TheStreamOutput;
KEY_PATH_DATA DecodedInput TheKeys;

KEY_PATH void ActOn(DecodedInput::Outcome outcome) {
  if (outcome == DecodedInput::Outcome::Interrupt) raise(SIGINT);
  // No key can come any more: the program ends as when its console is
  // closed, with no report.
  if (outcome == DecodedInput::Outcome::Ended) ExitProcess(0);
}

class ConsoleKeys final : public ConsoleInputBackend {
 public:
  KEY_PATH uint32_t PendingEvents() override {
    ActOn(TheKeys.Take());
    return static_cast<uint32_t>(TheKeys.Count());
  }
  // The driver's echo of a key follows its taking.
  KEY_PATH bool ReadEvent(INPUT_RECORD* record) override {
    TheTeletype.KeyTaken();
    return TheKeys.Pop(record);
  }
  // What has been drawn goes out before the wait.
  KEY_PATH void Wait(uint32_t) override {
    if (ConsoleOutputBackend* output = ActiveOutputBackend()) output->FlushPending();
    TheKeys.Wait();
  }
  void Restore() override { restore::RestoreTerminal(); }
};

KEY_PATH_DATA ConsoleKeys TheConsoleKeys;

// What the start of the console chose and began, for its set-up to finish
// once the terminal has answered.
struct ConsoleStart {
  bool started = false;
  bool chooseOutput = false;
  bool chooseInput = false;
  bool outputIsTerminal = false;
  bool inputIsTerminal = false;
  bool driven = false;  // the terminal can be driven
  bool opened = false;  // standard input or output is a terminal
  device::Size size{24, 80};
};
ConsoleStart Start;

// Raw input and the terminal's modes, then one round trip begun: where the
// cursor stands (when the output is the terminal) and whether the terminal
// speaks the kitty keyboard protocol (when the keys come from it); then,
// while the terminal answers, the window's size and the screen's shadow.
// The answers are read by FinishDrivingTerminal, with the input's decoder:
// keys typed before them go to the input in order (where the keys do not
// come from the terminal, they go when the input starts anew on standard
// input).
void BeginDrivingTerminal() {
  const bool inputIsTerminal = Start.inputIsTerminal;
  const bool outputIsTerminal = Start.outputIsTerminal;
  const device::SpecialCharacters special = device::EnterRawMode();
  if (inputIsTerminal) {
    terminal::KeyDecoderOptions options;
    options.eraseCharacter = special.erase;
    options.interruptCharacter = special.interrupt;
    TheKeys.Start(STDIN_FILENO, options, true);
  }
  // The modes go out with the start-up queries, in one write.
  char modes[device::BeforeQueryMax] = {};
  size_t length = 0;
  const auto setMode = [&](const char* on, const char* off) {
    if (!restore::KeepMode(on, off)) return;
    for (const char* b = on; b != nullptr && *b != '\0' && length + 1 < sizeof modes; ++b) modes[length++] = *b;
  };
  // Alt as an ESC prefix, and the keypad in application mode, where it
  // tells keypad Enter and slash from the main keys.
  setMode(terminal::seq::MetaSendsEscape, terminal::seq::MetaSendsEscapeOff);
  setMode(terminal::seq::KeypadApplication, terminal::seq::KeypadNumeric);
  if (outputIsTerminal) {
    setMode(nullptr, terminal::seq::DefaultColours);
    // Autowrap on, as the drawing takes it (it is the terminals' default).
    setMode(terminal::seq::AutowrapOn, nullptr);
  }
  // The cursor is asked of the terminal the output is drawn on.
  const bool askCursor = outputIsTerminal && device::IsTerminalHandle(STDOUT_FILENO);
  device::SendQueries(TheKeys.Decoder(), QueryTimeoutMs, askCursor, inputIsTerminal, modes);
  Start.size = device::WindowSize();
  if (outputIsTerminal) TheTerminalOutput.Prepare(Start.size.rows, Start.size.cols);
}

// Keys typed before the answers that the queue has no room for wait with
// the input's own bytes (where the keys come from the terminal).
void KeepTypedKeys(const char* bytes, size_t count) { TheKeys.Keep(bytes, count); }

// The answers, a second round trip where the cursor is in the last column
// (which the terminal may also answer while it waits to wrap; in a window
// of one or two columns the second answer would not tell), and the
// drawing's start where the cursor stands.
void FinishDrivingTerminal() {
  const device::Size size = Start.size;
  terminal::KeyDecoder& keys = TheKeys.Decoder();
  device::Answers answers = device::AwaitAnswers(keys, Start.inputIsTerminal ? KeepTypedKeys : nullptr);
  if (answers.cursorKnown && size.cols > 2 && answers.col == size.cols - 1) {
    device::SettleLastColumn(keys, QueryTimeoutMs, size.cols, &answers);
  }
  // Key releases, left and right modifiers and the keypad apart from the
  // cursor block, where the terminal can report them.
  if (Start.inputIsTerminal && answers.keyboardProtocol) {
    restore::SetMode(terminal::seq::KeyboardFlagsPush, terminal::seq::KeyboardFlagsPop);
    // Ctrl+C is then a key sequence, not the terminal's interrupt: it is
    // looked for while the program draws, too.
    TheTerminalOutput.SetWhileDrawing([] {
      if (TheKeys.Interrupted()) raise(SIGINT);
    });
  }
  if (Start.outputIsTerminal) {
    // Without an answer the program starts at the left edge of a fresh
    // line, taken as the bottom row: the first drawing moves there.
    int row = size.rows - 1, col = 0;
    if (answers.cursorKnown) {
      row = answers.row;
      col = answers.col;
    } else {
      device::WriteAll(STDOUT_FILENO, terminal::seq::FreshLine, sizeof terminal::seq::FreshLine - 1);
    }
    TheTerminalOutput.Start(size.rows, size.cols, row, col, answers.cursorKnown);
  }
}

}  // namespace

void StartConsolePlatform() {
  if (Start.started) return;
  Start.started = true;
  Start.chooseOutput = ActiveOutputBackend() == nullptr;
  Start.chooseInput = ActiveInputBackend() == nullptr;
  if (!Start.chooseOutput && !Start.chooseInput) return;
  Start.outputIsTerminal = Start.chooseOutput && isatty(STDOUT_FILENO) == 1;
  Start.inputIsTerminal = Start.chooseInput && device::InputIsTerminal();
  // The platform's own description of the console: what the terminal is.
  Start.driven = (Start.outputIsTerminal || Start.inputIsTerminal) &&
                 terminal::CanBeDriven(getenv("TERM"), getenv("INSIDE_EMACS"));
  Start.opened = device::OpenDevice(Start.inputIsTerminal, Start.outputIsTerminal);
  // A signal that ends the program gives the terminal back and lets a
  // gathered transcript out.
  const bool drawOnTerminal = Start.outputIsTerminal && Start.driven;
  if (Start.opened && Start.driven) {
    // The handlers are set while the terminal answers; until then the
    // signals wait for them.
    HoldRestoreSignals();
    BeginDrivingTerminal();
  }
  if (Start.opened) device::NoteStandardError();
  if (Start.opened || (Start.chooseOutput && !drawOnTerminal)) InstallRestoreSignals();
}

void InitConsolePlatform() {
  StartConsolePlatform();  // where the process entry point has not
  const bool chooseOutput = Start.chooseOutput;
  const bool chooseInput = Start.chooseInput;
  if (!chooseOutput && !chooseInput) return;
  const bool outputIsTerminal = Start.outputIsTerminal;
  const bool inputIsTerminal = Start.inputIsTerminal;
  const bool drawOnTerminal = outputIsTerminal && Start.driven;
  const bool keysFromTerminal = inputIsTerminal && Start.driven;
  if (Start.opened && Start.driven) FinishDrivingTerminal();

  if (chooseOutput) {
    if (drawOnTerminal) {
      InstallTerminalOutput(&TheTerminalOutput);
    } else {
      // A terminal that cannot be driven shows the keys typed at it itself.
      const bool keysShown = outputIsTerminal && inputIsTerminal && device::IsTerminalHandle(STDOUT_FILENO);
      TheStreamOutput.Start(STDOUT_FILENO, keysShown);
      InstallConsoleBackends(&TheStreamOutput, nullptr);
    }
  }
  if (chooseInput) {
    if (!keysFromTerminal) {
      terminal::KeyDecoderOptions options;
      options.eraseCharacter = 0x08;  // a BS byte is Backspace, DEL the other
      options.lineEndsAreEnter = true;
      TheKeys.Start(STDIN_FILENO, options, false);
    }
    InstallConsoleBackends(nullptr, &TheConsoleKeys);
  }
}

// The pause between two polls of the input queue: the input backend sleeps
// until input can be read, so a waiting program uses no processor time.
KEY_PATH void Sleep(uint32_t milliseconds) {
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
