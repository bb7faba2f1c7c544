/*
 * Runs one child on a pseudo-terminal and watches its output from the master side. Open must
 * succeed before Spawn; after that Send types, while WaitFor, Settle and AwaitExit all read
 * through ReadAvailable, which feeds the scanner. The scanner's replies go straight back to the
 * master through the callback set in the constructor. Kill and AwaitExit both reap the child and
 * set pid_ to -1, which marks that there is no child to signal.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "write_all.h"

namespace bench {
namespace {

using testsupport::WriteAll;

// The pointers borrow from the given strings, which must outlive the result. The closing null is
// the end marker that posix_spawn expects.
std::vector<char*> CStrings(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

// The callback reads master_ through this at each call, so it uses the descriptor that Open stores
// later.
PtySession::PtySession()
    : scan_([this](const std::string& reply) { WriteAll(master_, reply.data(), reply.size()); }) {}

PtySession::~PtySession() {
  Kill();
  if (master_ >= 0) close(master_);
}

bool PtySession::Open() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    perror("bench: pty");
    return false;
  }
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  ioctl(master_, TIOCSWINSZ, &size);
  // Without O_NONBLOCK, the repeated read in ReadAvailable would block once the pending output had
  // been drained.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool PtySession::Spawn(const std::vector<std::string>& argv,
                       const std::vector<std::string>& env) {
  const char* slave = ptsname(master_);
  if (slave == nullptr) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opened after setsid (the spawn attributes come first), so the slave
  // becomes the child's controlling terminal.
  posix_spawn_file_actions_addopen(&actions, 0, slave, O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  // Blocked and ignored signals survive an exec, so the child gets an empty mask and default
  // actions whatever this process has set.
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                      POSIX_SPAWN_SETSIGDEF);
  auto args = CStrings(argv);
  auto envs = CStrings(env);
  int rc = posix_spawn(&pid_, args[0], &actions, &attr, args.data(), envs.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself. pid_ is reset because its value is unspecified
  // after a failure, and Kill would otherwise signal it.
  if (rc != 0) {
    pid_ = -1;
    fprintf(stderr, "bench: cannot start %s: %s\n", args[0], strerror(rc));
    return false;
  }
  return true;
}

bool PtySession::Send(const std::string& bytes) {
  return WriteAll(master_, bytes.data(), bytes.size());
}

// Waits up to timeoutMs for output, then drains it into the scanner. True means that bytes
// arrived; a timeout, an interrupted poll or a hang-up without data gives false.
bool PtySession::ReadAvailable(int timeoutMs) {
  pollfd p{master_, POLLIN, 0};
  int ready = poll(&p, 1, timeoutMs);
  if (ready <= 0) return false;
  bool any = false;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      scan_.Feed(buffer, static_cast<size_t>(n));
      any = true;
      // A short read is taken to mean that the pty is empty for now, which saves a further read.
      if (static_cast<size_t>(n) < sizeof buffer) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN, or EIO once the child has gone
  }
  return any;
}

Clock::time_point PtySession::WaitFor(const std::function<bool()>& done, Nanos deadline) {
  const auto end = Clock::now() + deadline;
  // The condition may already hold from earlier output, in which case no new bytes might come to
  // trigger the test below. Polling in 50 ms slices does not delay detection, since arriving data
  // wakes poll at once; it only bounds how far the deadline is overrun.
  if (done()) return Clock::now();
  while (Clock::now() < end) {
    if (ReadAvailable(50) && done()) return Clock::now();
  }
  return Clock::time_point{};
}

void PtySession::Settle(Nanos quiet, Nanos deadline) {
  const auto end = Clock::now() + deadline;
  const int quietMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count());
  while (Clock::now() < end) {
    // Each arrival restarts the quiet period. A quiet time of 500 us truncates to 0 ms, which
    // would make poll return without waiting, so 1 ms is used instead.
    if (!ReadAvailable(quietMs > 0 ? quietMs : 1)) return;
  }
}

void PtySession::Kill() {
  if (pid_ <= 0) return;
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // Read while the child still has its memory, as the line disappears once it dies. Offset 6
    // skips the label, and atof passes over blanks and stops at the unit, so "VmHWM:  1234 kB"
    // gives 1234.
    if (line.rfind("VmHWM:", 0) == 0) peakRssKiB_ = std::atof(line.c_str() + 6);
  }
  kill(pid_, SIGKILL);
  int code = 0;
  rusage usage{};
  // Retried when a signal interrupts it, so that the child is reaped and usage is filled in.
  while (wait4(pid_, &code, 0, &usage) < 0 && errno == EINTR) {
  }
  userSeconds_ = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
  systemSeconds_ = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
  pid_ = -1;
}

void PtySession::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

// Does not kill on timeout: the child stays with the session for Kill or the destructor. Returns
// true at once when there is no child, and leaves the time and memory figures untouched.
bool PtySession::AwaitExit(Nanos deadline) {
  const auto end = Clock::now() + deadline;
  while (pid_ > 0 && Clock::now() < end) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return true;
    }
    ReadAvailable(10);  // a child that writes as it ends must not block on a full pty
  }
  return pid_ <= 0;
}

}  // namespace bench
