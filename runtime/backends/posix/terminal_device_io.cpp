// The one write loop and the one read loop of the runtime's descriptors.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "core/console_backend.h"
#include "core/frame.h"
#include "core/key_path.h"
#include "backends/posix/monotonic_clock.h"
#include "backends/posix/restore_signals.h"
#include "backends/posix/terminal_device.h"

namespace platform::posix::device {
namespace {

// On the way out a write is made only once poll says the descriptor takes
// bytes, and no larger than a terminal or pipe that says so surely takes
// without blocking.
constexpr size_t LeavingChunk = 256;
// Where the system refuses to wait for a descriptor (no descriptor may be
// polled), a full one is tried again after this long.
constexpr long RetryWithoutPollNs = 1000000;

// Set at the first failure of the console's output: what is written
// afterwards (the exit's own flush) is dropped without a word.
KEY_PATH_DATA bool ConsoleOutputLost = false;

// The terminal is being given back: waits for output are bounded.
bool WaitsBounded() { return Terminal.leaving >= TerminalDevice::Restoring; }

// Waits until fd takes bytes; on the way out no longer than the time left.
// 0 when it does, else the errno that ends the write.
int WaitWritable(int fd) {
  for (;;) {
    int timeout = -1;
    if (WaitsBounded()) {
      const int32_t left = MsUntil(Terminal.leaveDeadlineMs);
      if (left <= 0) return ETIMEDOUT;
      timeout = static_cast<int>(left);
    }
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, timeout);
    if (ready > 0) return 0;  // writable, or an error the write will tell
    if (ready == 0) return ETIMEDOUT;
    if (errno != EINTR) return errno;
  }
}

// A closed pipe ends the program as a Unix filter ends: by SIGPIPE's
// default, once the terminal is given back.
[[noreturn]] void EndByBrokenPipe() {
  EndBySignal(SIGPIPE);
  _exit(128 + SIGPIPE);
}

}  // namespace

KEY_PATH int WriteAll(int fd, const char* bytes, size_t count, size_t* written) {
  size_t done = 0;
  int error = 0;
  while (done < count && error == 0) {
    size_t chunk = count - done;
    if (WaitsBounded()) {
      // A wait that cannot be made at all (no descriptor may be polled)
      // leaves the write to try.
      error = WaitWritable(fd);
      if (error == ETIMEDOUT) break;
      error = 0;
      if (chunk > LeavingChunk) chunk = LeavingChunk;
    }
    const ssize_t n = write(fd, bytes + done, chunk);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      error = EIO;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Someone else made the descriptor non-blocking: no byte is dropped.
      error = WaitWritable(fd);
      if (error != 0 && error != ETIMEDOUT) {
        // The wait itself was refused: a short sleep stands in for it (on
        // the way out the deadline is still looked at before the retry).
        const timespec pause{0, RetryWithoutPollNs};
        nanosleep(&pause, nullptr);
        error = 0;
      }
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  if (written != nullptr) *written = done;
  return error;
}

KEY_PATH void SendConsoleOutput(int fd, const char* bytes, size_t count) {
  if (ConsoleOutputLost) return;
  const int error = WriteAll(fd, bytes, count);
  if (error == 0 || Terminal.leaving != TerminalDevice::Running) return;
  ConsoleOutputLost = true;
  if (error == EPIPE) EndByBrokenPipe();
  // A terminal that has hung up (its SIGHUP ignored) is a closed console.
  if (error == EIO && IsTerminalHandle(fd)) ExitProcess(0);
  // The console driver's hooks never fail; losing what they write is the
  // backend's failure, raised here as a failed transfer.
  RunError(101);
}

void BeginExit() {
  if (Terminal.leaving == TerminalDevice::Running) Terminal.leaving = TerminalDevice::Exiting;
}

KEY_PATH Readiness WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  const int ready = poll(&p, 1, timeoutMs);
  if (ready > 0) return Readiness::Readable;  // or hung up: the read tells
  if (ready == 0 || errno == EINTR) return Readiness::NotYet;
  return Readiness::Failed;
}

KEY_PATH long ReadOnce(int fd, char* bytes, size_t count) {
  const ssize_t got = read(fd, bytes, count);
  if (got > 0) return got;
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return ReadEnded;
}

bool ReadUntil(int fd, int timeoutMs, bool (*done)(void* context, const char* bytes, long count),
               void* context) {
  const uint32_t end = NowMs() + static_cast<uint32_t>(timeoutMs);
  for (;;) {
    const int32_t left = MsUntil(end);
    if (left <= 0) return false;
    const Readiness ready = WaitReadable(fd, static_cast<int>(left));
    if (ready == Readiness::Failed) return false;
    if (ready == Readiness::NotYet) continue;
    char bytes[64];
    const long got = ReadOnce(fd, bytes, sizeof bytes);
    if (got == ReadEnded) return false;
    if (got > 0 && done(context, bytes, got)) return true;
  }
}

}  // namespace platform::posix::device
