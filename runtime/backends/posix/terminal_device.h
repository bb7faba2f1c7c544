// The terminal the program runs on, as one device: which standard handles
// are it (told once at start-up), the descriptors its modes, queries and
// answers go through, both termios states, the stack of modes to undo, and
// whether it is given back for a stop or for good.  Every byte the runtime
// writes to a terminal, pipe or file goes through the one write loop here;
// every byte it reads from the terminal through the one read loop.
//
// The restore (restore.h) undoes what the device changed; this module owns
// termios, ioctl, poll, read and write.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>

#include "terminal/key_decoder.h"

namespace platform::posix {

struct TerminalDevice {
  struct Mode {
    const char* on;   // sent when set, and again after a stop
    const char* off;  // sent on restore
  };
  static constexpr int MaxModes = 16;

  // Standard input, output and error: which of them are this terminal.
  bool isTerminal[3] = {};
  int fd = -1;        // termios; -1: there is no terminal
  int outputFd = -1;  // modes and queries are sent here; -1: nothing is sent
  int answerFd = -1;  // answers are read here; -1: they cannot be, nothing is asked
  termios original{};
  termios raw{};
  bool haveTermios = false;
  Mode modes[MaxModes] = {};
  int modeCount = 0;
  // DA1 answers asked for and not come yet; the answer to DA1 comes after
  // those of every query sent before it.
  int answersDue = 0;
  // The terminal has answered a query of ours, at start-up or later: the
  // exit asks and waits for what is still due.  One that never answered is
  // not waited for.
  bool answered = false;
  bool answersTwice = false;  // it was seen to answer a query twice
  volatile sig_atomic_t suspended = 0;  // given back for the time of a stop
  // Taken again after a stop: what the terminal shows now is the shell's
  // doing as well, until the drawing has been sent again.
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t restored = 0;   // given back for good
  // How far the program is on its way out (exit, run-time error, a
  // terminating signal).  From Exiting on, a failure of the console's
  // output ends nothing; from Restoring on (the terminal is being given
  // back), every wait for output is bounded by leaveDeadlineMs as well.
  enum WayOut : int { Running = 0, Exiting = 1, Restoring = 2 };
  volatile sig_atomic_t leaving = Running;
  uint32_t leaveDeadlineMs = 0;  // on the monotonic clock (monotonic_clock.h)
};

// The one terminal device of the process.
extern TerminalDevice Terminal;

namespace device {

struct Size {
  int rows;
  int cols;
};

// Whether standard input is a terminal; its modes, read to tell, are where
// the raw mode starts from (one request to the terminal in place of two).
bool InputIsTerminal();

// Takes the terminal that standard input or output is as the device (input
// first), notes which standard handles are that terminal, and finds where
// its answers can be read: the descriptor itself when it is open for
// reading, else the controlling terminal when that is the same one.
// False when neither is a terminal.
bool OpenDevice(bool inputIsTerminal, bool outputIsTerminal);
// Notes whether standard error is the device too; after OpenDevice, once
// the start-up queries have gone out (nothing writes to it before).
void NoteStandardError();

// Whether a standard handle is the terminal device (no system call).
inline bool IsTerminalHandle(int fd) { return fd >= 0 && fd < 3 && Terminal.isTerminal[fd]; }

// Whether queries can be sent and their answers read.
inline bool CanAsk() { return Terminal.outputFd >= 0 && Terminal.answerFd >= 0 && Terminal.haveTermios; }

// The window from TIOCGWINSZ; 80 by 24 if it cannot be had.
Size WindowSize();

// The terminal's own editing characters, which keys keep their meaning of.
struct SpecialCharacters {
  uint8_t erase;  // Backspace
  int interrupt;  // Ctrl+C; -1 when disabled
};

// Raw input: no canonical mode, no echo, no flow control, CR and LF as they
// come, no literal-next; Ctrl+C stays the interrupt, the quit and suspend
// characters are disabled.  Raw output: no post-processing.
SpecialCharacters EnterRawMode();

// What the terminal answered at start-up.
struct Answers {
  bool cursorKnown = false;
  int row = 0;  // 0-based
  int col = 0;
  // It answered CSI ? u: the kitty keyboard protocol (whose flags in force
  // matter not: the backend pushes its own).
  bool keyboardProtocol = false;
  bool deviceAttributes = false;  // the DA1 answer came, the last of them
};

// Asks for the cursor position (askCursor) and the keyboard protocol's
// flags (askKeyboard), then DA1; AwaitAnswers reads the answers, so that
// the program's own set-up runs while the terminal answers.  Nothing is
// asked where the answers cannot be read.  `before` (at most
// BeforeQueryMax bytes) goes out ahead of the queries in the same write,
// or alone when nothing is asked.
inline constexpr int BeforeQueryMax = 64;
void SendQueries(terminal::KeyDecoder& keys, int timeoutMs, bool askCursor, bool askKeyboard, const char* before);

// Takes, in order, bytes read with the answers that the decoder had no
// room for (keys typed before them), to be decoded as keys later.
using KeepRest = void (*)(const char* bytes, size_t count);

// Waits until timeoutMs after SendQueries sent them for its queries'
// answers (all of them: it returns early only when DA1's has come); none
// when nothing was asked.  Bytes that come meanwhile are keys: they go
// into `keys` in order, as far as its queue has room; it returns when
// that is full, the rest left unread but for what the last read took,
// which goes to `rest` (at most 64 bytes).  Without a rest (null), no read
// takes more than the queue has room for.
Answers AwaitAnswers(terminal::KeyDecoder& keys, KeepRest rest);

// A cursor answered in the last column (of `cols`) may stand there, or wait
// to wrap after a row filled to its end: xterm answers both the same.  A
// blank written at the cursor, where the program's first glyph goes, tells
// them apart: it takes the last column and waits to wrap there, or it wraps
// and stands at the start of the next row (scrolling at the bottom), the
// cursor behind it.  The cursor is asked again and put where the program
// starts (the start of that row after a wrap); `answers` then tell that
// place, or no place where no answer came.
void SettleLastColumn(terminal::KeyDecoder& keys, int timeoutMs, int cols, Answers* answers);

// Notes how many DA1 answers are still due, from what the decoder took.
void NoteAnswers(terminal::KeyDecoder& keys);

// ---- The one write loop ----------------------------------------------------

// Writes all bytes to a descriptor: interrupted and partial writes are
// continued, and a descriptor that is not ready (EAGAIN) is waited for
// however long it takes.  On the way out every wait is bounded by the
// restore's deadline.  Returns 0, or the errno of the failure (ETIMEDOUT
// when the time to leave ran out); `written`, if given, is how many went
// out.  Async-signal-safe.
int WriteAll(int fd, const char* bytes, size_t count, size_t* written = nullptr);

// The console's output: written through WriteAll, and when it cannot be
// written at all the program ends: a closed pipe as a Unix filter ends
// (SIGPIPE's default, once the terminal is given back), a terminal that is
// gone as when the console is closed, any other failure with run-time
// error 101.  The first failure ends it; once the process has begun to
// end (BeginExit, Terminal.leaving) failures are silent.
void SendConsoleOutput(int fd, const char* bytes, size_t count);
void BeginExit();

// ---- The one read loop -----------------------------------------------------

// What waiting for input gave.
enum class Readiness { Readable, NotYet, Failed };

// Waits up to timeoutMs (-1: without end) until fd can be read; NotYet also
// when a signal came.  A wait that fails for another reason is Failed:
// input that cannot be waited for cannot be read.
Readiness WaitReadable(int fd, int timeoutMs);

inline constexpr long ReadEnded = -1;
// One read of at most count bytes, made when fd is readable; 0 when none
// was there after all (EAGAIN, a signal), ReadEnded at end of input, a
// hang-up or a failure.
long ReadOnce(int fd, char* bytes, size_t count);

// Reads until `done` says so (given each chunk of bytes), the time is up or
// no byte can come any more; false in the last two cases.
bool ReadUntil(int fd, int timeoutMs, bool (*done)(void* context, const char* bytes, long count),
               void* context);

}  // namespace device
}  // namespace platform::posix
