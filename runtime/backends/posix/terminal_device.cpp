#include "backends/posix/terminal_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/key_path.h"
#include "backends/posix/monotonic_clock.h"
#include "backends/posix/restore.h"
#include "terminal/sequences.h"

namespace platform::posix {

KEY_PATH_DATA TerminalDevice Terminal;

namespace device {
namespace {

// Whether handle is the character device `device` (nullptr: not known).
bool SameDevice(int handle, const struct stat* device) {
  struct stat x;
  return device != nullptr && fstat(handle, &x) == 0 && S_ISCHR(x.st_mode) && x.st_rdev == device->st_rdev;
}

int AccessMode(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags < 0 ? -1 : (flags & O_ACCMODE);
}

// The controlling terminal opened for reading and writing, when it is the
// terminal `fd` is (only then has it a session); -1 otherwise.  Kept above
// the standard handles, so that a closed one is never taken for it.
int OpenControllingTerminal(int fd) {
  if (tcgetsid(fd) < 0) return -1;
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0 && tty <= STDERR_FILENO) {
    const int high = fcntl(tty, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(tty);
    tty = high;
  }
  return tty;
}

// The terminal's device, as OpenDevice found it, for standard error's
// comparison with it later.
struct stat TheDevice;
bool TheDeviceKnown = false;

// Whether a standard handle other than the device's own descriptor is the
// same terminal.
bool SameTerminal(int handle, bool knownTerminal) {
  const bool tty = knownTerminal || isatty(handle) == 1;
  return tty && SameDevice(handle, TheDeviceKnown ? &TheDevice : nullptr);
}

// Standard input's modes as InputIsTerminal read them, until the raw
// mode starts from them.
termios InputModes{};
bool InputModesKnown = false;

}  // namespace

bool InputIsTerminal() {
  InputModesKnown = tcgetattr(STDIN_FILENO, &InputModes) == 0;
  return InputModesKnown;
}

bool OpenDevice(bool inputIsTerminal, bool outputIsTerminal) {
  const int fd = inputIsTerminal ? STDIN_FILENO : outputIsTerminal ? STDOUT_FILENO : -1;
  if (fd < 0) return false;
  Terminal.fd = fd;
  // The terminal's device is asked once for the handles compared with it;
  // a standard handle known to be a terminal is not asked again.  Standard
  // error is compared later (NoteStandardError).
  TheDeviceKnown = fstat(fd, &TheDevice) == 0 && S_ISCHR(TheDevice.st_mode);
  Terminal.isTerminal[fd] = true;
  if (fd == STDIN_FILENO) {
    Terminal.isTerminal[STDOUT_FILENO] = SameTerminal(STDOUT_FILENO, outputIsTerminal);
  } else {
    Terminal.isTerminal[STDIN_FILENO] = SameTerminal(STDIN_FILENO, false);
  }
  const int mode = AccessMode(fd);
  if (mode == O_RDWR) {
    Terminal.outputFd = Terminal.answerFd = fd;
  } else if (const int tty = OpenControllingTerminal(fd); tty >= 0) {
    // Standard output that the terminal was opened write-only for (or input
    // read-only): its answers would reach whoever reads it next.
    Terminal.outputFd = Terminal.answerFd = tty;
  } else {
    Terminal.outputFd = mode == O_WRONLY ? fd : -1;
    Terminal.answerFd = -1;
  }
  return true;
}

void NoteStandardError() {
  if (Terminal.fd >= 0) Terminal.isTerminal[STDERR_FILENO] = SameTerminal(STDERR_FILENO, false);
}

Size WindowSize() {
  winsize size{};
  const int fds[2] = {STDOUT_FILENO, Terminal.fd};
  for (int fd : fds) {
    if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      return Size{size.ws_row, size.ws_col};
    }
  }
  return Size{24, 80};
}

SpecialCharacters EnterRawMode() {
  const int fd = Terminal.fd;
  termios original;
  if (fd == STDIN_FILENO && InputModesKnown) {
    original = InputModes;
  } else if (fd < 0 || tcgetattr(fd, &original) != 0) {
    return SpecialCharacters{0x7F, -1};
  }
  InputModesKnown = false;
  termios raw = original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
  raw.c_lflag |= ISIG;
  // The output as sent: the backend writes its own line ends.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  const cc_t disabled = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = disabled;
  raw.c_cc[VSUSP] = disabled;
#ifdef VDSUSP
  raw.c_cc[VDSUSP] = disabled;
#endif
  raw.c_cc[VLNEXT] = disabled;
  // A read waits for one byte; it is made only when poll says a byte is
  // there.  (With VMIN 0 the terminal would always poll as readable.)
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  restore::SetTermios(original, raw);
  const uint8_t erase = original.c_cc[VERASE];
  const bool interrupts = (original.c_lflag & ISIG) != 0 && original.c_cc[VINTR] != disabled;
  return SpecialCharacters{static_cast<uint8_t>(erase == 0x08 ? 0x08 : 0x7F),
                           interrupts ? static_cast<int>(original.c_cc[VINTR]) : -1};
}

void NoteAnswers(terminal::KeyDecoder& keys) {
  // It closed the queries before it; its content tells nothing.
  if (keys.TakeDeviceAttributes()) Terminal.answered = true;
  Terminal.answersDue = keys.Outstanding(terminal::Query::DeviceAttributes);
  if (keys.AnswersTwice()) Terminal.answersTwice = true;
}

namespace {

struct Questions {
  terminal::KeyDecoder* keys;
  KeepRest rest;  // takes what the decoder has no room for; or null
  Answers answers;
};

bool TakeAnswers(void* context, const char* bytes, long count) {
  Questions& q = *static_cast<Questions*>(context);
  q.keys->Feed(bytes, static_cast<size_t>(count), NowMs());
  int r = 0, c = 0;
  if (q.keys->TakeCursorReport(&r, &c)) {
    q.answers.cursorKnown = true;
    q.answers.row = r - 1;
    q.answers.col = c - 1;
  }
  int flags = 0;
  if (q.keys->TakeKeyboardFlags(&flags)) q.answers.keyboardProtocol = true;
  if (q.keys->TakeDeviceAttributes()) q.answers.deviceAttributes = true;
  // DA1 comes last: what has not come before it will not come.  Start-up
  // waits for it even when the other answers are in, so that no answer of
  // ours is still on its way afterwards.
  return q.answers.deviceAttributes;
}

// Reads what the terminal sends until DA1's answer has come or the time is
// up (endMs).  Keys typed meanwhile go into the decoder's queue, which
// nothing empties before the program starts, as far as it has room for the
// most events a byte may release.  Once it is full the rest waits to be
// read as keys (an answer behind them then comes late, and is taken as one
// all the same): in the terminal's input, or, for what one read took
// beyond the room, with query.rest.  Without a rest, a read takes no more
// than the room.
void ReadAnswers(Questions& query, uint32_t endMs) {
  constexpr int PerByte = terminal::KeyDecoder::MaxEventsPerByte;
  for (;;) {
    const int fits = query.keys->Room() / PerByte;
    const int32_t left = MsUntil(endMs);
    if (fits == 0 || left <= 0) return;
    const Readiness ready = WaitReadable(Terminal.answerFd, static_cast<int>(left));
    if (ready == Readiness::Failed) return;
    if (ready == Readiness::NotYet) continue;
    char bytes[64];
    const size_t count = query.rest != nullptr || static_cast<size_t>(fits) >= sizeof bytes
                             ? sizeof bytes
                             : static_cast<size_t>(fits);
    const long got = ReadOnce(Terminal.answerFd, bytes, count);
    if (got == ReadEnded) return;
    long fed = 0;
    bool answered = false;
    while (fed < got && query.keys->Room() >= PerByte) {
      const long room = query.keys->Room() / PerByte;
      const long n = got - fed < room ? got - fed : room;
      if (TakeAnswers(&query, bytes + fed, n)) answered = true;
      fed += n;
    }
    if (fed < got) {
      query.rest(bytes + fed, static_cast<size_t>(got - fed));
      return;
    }
    if (answered) return;
  }
}

// Sends the queries (the cursor's, when asked, and DA1 last); whether they
// went out.
bool SendAsked(terminal::KeyDecoder& keys, const char* text, size_t length, bool askCursor) {
  // Noted before they are sent: an answer may come before the write returns.
  // (The keyboard flags' answer is always a reply; left out of the order,
  // it closes no cursor query whose answer a terminal may send after it.)
  if (askCursor) keys.NoteQuerySent(terminal::Query::CursorPosition);
  keys.NoteQuerySent(terminal::Query::DeviceAttributes);
  // Due from now on, should the program end while it waits.
  Terminal.answersDue = keys.Outstanding(terminal::Query::DeviceAttributes);
  return WriteAll(Terminal.outputFd, text, length) == 0;
}

// Reads the answers to what SendAsked sent, when it went out, until DA1's
// has come or the time is up (endMs).
void TakeAsked(Questions& query, bool sent, uint32_t endMs) {
  if (sent) ReadAnswers(query, endMs);
  // What has not come yet stays due, however late it comes.
  Terminal.answersDue = query.keys->Outstanding(terminal::Query::DeviceAttributes);
  const Answers& got = query.answers;
  if (got.cursorKnown || got.keyboardProtocol || got.deviceAttributes) Terminal.answered = true;
  if (query.keys->AnswersTwice()) Terminal.answersTwice = true;
}

// The start-up queries from their sending to the reading of their answers.
struct StartupQueries {
  bool asked = false;  // queries were written, or tried
  bool sent = false;   // they went out: their answers are to be read
  uint32_t endMs = 0;  // the wait for the answers ends then
};
StartupQueries Startup;

}  // namespace

void SendQueries(terminal::KeyDecoder& keys, int timeoutMs, bool askCursor, bool askKeyboard, const char* before) {
  Startup = {};
  // The bytes before the queries and the queries, in one write: a terminal
  // (and whatever reads its output) takes them in one go.
  char text[BeforeQueryMax + 32];
  size_t length = 0;
  for (const char* b = before; *b != '\0' && length < BeforeQueryMax; ++b) text[length++] = *b;
  const auto sendBefore = [&] {
    if (length > 0 && Terminal.outputFd >= 0) WriteAll(Terminal.outputFd, text, length);
  };
  if (!CanAsk() || (!askCursor && !askKeyboard)) {
    sendBefore();
    return;
  }
  const char* queries = askCursor && askKeyboard ? terminal::seq::CursorAndKeyboardQuery
                        : askCursor              ? terminal::seq::CursorOnlyQuery
                                                 : terminal::seq::KeyboardOnlyQuery;
  // Where input cannot be waited for (no descriptor may be polled), the
  // answers could not be read in time: nothing is asked.
  if (WaitReadable(Terminal.answerFd, 0) == Readiness::Failed) {
    Terminal.answerFd = -1;
    sendBefore();
    return;
  }
  for (const char* q = queries; *q != '\0' && length < sizeof text; ++q) text[length++] = *q;
  Startup.asked = true;
  Startup.endMs = NowMs() + static_cast<uint32_t>(timeoutMs);
  Startup.sent = SendAsked(keys, text, length, askCursor);
}

Answers AwaitAnswers(terminal::KeyDecoder& keys, KeepRest rest) {
  Questions query{&keys, rest, {}};
  if (Startup.asked) TakeAsked(query, Startup.sent, Startup.endMs);
  Startup = {};
  return query.answers;
}

void SettleLastColumn(terminal::KeyDecoder& keys, int timeoutMs, int cols, Answers* answers) {
  Questions query{&keys, nullptr, {}};
  const uint32_t endMs = NowMs() + static_cast<uint32_t>(timeoutMs);
  const char* ask = terminal::seq::BlankThenCursorQuery;
  TakeAsked(query, SendAsked(keys, ask, std::strlen(ask), true), endMs);
  const Answers& after = query.answers;
  if (!after.cursorKnown) {
    answers->cursorKnown = false;
  } else if (after.col == 1) {
    // The blank wrapped onto the row the terminal now stands in.
    WriteAll(Terminal.outputFd, &terminal::seq::CarriageReturn, 1);
    answers->row = after.row;
    answers->col = 0;
  } else if (!(after.row == answers->row && after.col >= cols - 1) &&
             !(after.row == answers->row + 1 && after.col == 0)) {
    // Neither in the last column nor waiting to wrap after it (which some
    // terminals answer as the start of the next row): lost.
    answers->cursorKnown = false;
  }
}

}  // namespace device
}  // namespace platform::posix
