#include "core/posix/terminal_device.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "core/posix/restore.h"
#include "core/terminal/sequences.h"

namespace platform::terminal {

bool OpenDevice(bool inputIsTerminal, bool outputIsTerminal) {
  if (inputIsTerminal) {
    restore::SetDevice(STDIN_FILENO, outputIsTerminal ? STDOUT_FILENO : STDIN_FILENO);
  } else if (outputIsTerminal) {
    restore::SetDevice(STDOUT_FILENO, STDOUT_FILENO);
  } else {
    return false;
  }
  return true;
}

Size WindowSize() {
  winsize size{};
  const int fds[2] = {STDOUT_FILENO, restore::Device()};
  for (int fd : fds) {
    if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      return Size{size.ws_row, size.ws_col};
    }
  }
  return Size{24, 80};
}

SpecialCharacters EnterRawMode() {
  const int fd = restore::Device();
  termios original;
  if (fd < 0 || tcgetattr(fd, &original) != 0) return SpecialCharacters{0x7F, -1};
  termios raw = original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
  raw.c_lflag |= ISIG;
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

bool LineFeedReturns() {
  termios t;
  const int fd = restore::Device();
  if (fd < 0 || tcgetattr(fd, &t) != 0) return true;
  return (t.c_oflag & OPOST) != 0 && (t.c_oflag & ONLCR) != 0;
}

uint32_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint32_t>(t.tv_sec * 1000ULL + t.tv_nsec / 1000000ULL);
}

bool ReadInto(int fd, KeyDecoder& keys) {
  // Each byte gives at most two events (a held byte and itself).
  while (keys.Room() >= 8) {
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return true;
    if ((p.revents & POLLIN) == 0) return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
    char bytes[64];
    size_t room = static_cast<size_t>(keys.Room() / 2);
    ssize_t got = read(fd, bytes, room < sizeof bytes ? room : sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;  // readable but nothing: hung up
    keys.Feed(bytes, static_cast<size_t>(got), NowMs());
  }
  return true;
}

Answers QueryTerminal(KeyDecoder& keys, int timeoutMs, bool askCursor, bool askKeyboard) {
  Answers answers;
  const int fd = restore::Device();
  if (fd < 0 || (!askCursor && !askKeyboard)) return answers;
  const char* query = askCursor && askKeyboard ? seq::CursorAndKeyboardQuery
                      : askCursor              ? seq::CursorOnlyQuery
                                               : seq::KeyboardOnlyQuery;
  unsigned long length = 0;
  while (query[length] != '\0') ++length;
  if (askCursor) keys.ExpectCursorReport();
  if (!restore::WriteAll(restore::DeviceOutput(), query, length)) return answers;
  const uint32_t end = NowMs() + static_cast<uint32_t>(timeoutMs);
  for (;;) {
    int r = 0, c = 0;
    if (keys.TakeCursorReport(&r, &c)) {
      answers.cursorKnown = true;
      answers.row = r - 1;
      answers.col = c - 1;
    }
    int flags = 0;
    if (keys.TakeKeyboardFlags(&flags)) {
      answers.keyboardProtocol = true;
      answers.keyboardFlags = flags;
    }
    // DA1 comes last: what has not come before it will not come.  Start-up
    // waits for it even when the other answers are in, so that no answer of
    // ours is still on its way afterwards: one arriving once the terminal is
    // given back would be echoed, and would end the exit's drain too early.
    if (keys.TakeDeviceAttributes()) {
      answers.deviceAttributes = true;
      return answers;
    }
    const int32_t left = static_cast<int32_t>(end - NowMs());
    if (left <= 0) return answers;
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return answers;
    if (!ReadInto(fd, keys)) return answers;
  }
}

}  // namespace platform::terminal
