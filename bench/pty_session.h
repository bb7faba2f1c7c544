// One program running in a fresh pseudo-terminal of 80 x 24, driven from the
// master side as a user's terminal drives it: bytes typed are written to the
// master, and everything read back is passed through a TerminalScan, which
// answers the terminal queries at once.  Every wait has a deadline; the
// destructor kills and reaps the child.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "terminal_scan.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using Nanos = std::chrono::nanoseconds;

class PtySession {
 public:
  PtySession();
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Opens the pty (untimed); then Spawn starts argv[0] with the given
  // environment in its own session with the pty as controlling terminal.
  bool Open();
  bool Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env);

  bool Send(const std::string& bytes);
  // Reads until done() holds after a read; returns the time right after the
  // read that made it hold, or nullopt-like Clock::time_point{} on timeout.
  Clock::time_point WaitFor(const std::function<bool()>& done,
                            Nanos deadline = std::chrono::seconds(10));
  // Reads until nothing has arrived for `quiet`.
  void Settle(Nanos quiet, Nanos deadline = std::chrono::seconds(5));

  TerminalScan& Scan() { return scan_; }
  pid_t Pid() const { return pid_; }

  // Kills the child with SIGKILL and reaps it.  Its peak resident set
  // (VmHWM, in KiB) is read just before, so that it is the program's own:
  // ru_maxrss would also count the spawning process's memory, which the
  // child shares until it executes the program.
  void Kill();
  double PeakRssKiB() const { return peakRssKiB_; }
  // The child's user and system time over its whole life, from wait4 once
  // Kill has reaped it.
  double UserSeconds() const { return userSeconds_; }
  double SystemSeconds() const { return systemSeconds_; }
  // Sends a signal to the child; then AwaitExit reads on until the child
  // has ended and reaps it, true if it did so within the deadline.
  void Signal(int signal);
  bool AwaitExit(Nanos deadline);

 private:
  bool ReadAvailable(int timeoutMs);

  int master_ = -1;
  pid_t pid_ = -1;
  double peakRssKiB_ = 0;
  double userSeconds_ = 0, systemSeconds_ = 0;
  TerminalScan scan_;
};

}  // namespace bench
