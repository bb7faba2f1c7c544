// The processes a test starts besides the one it drives in a pty: short
// commands run to their end (tmux, wine, addr2line, nm, objdump, xdotool),
// and long-lived children (a display server, a terminal emulator).
// Every wait has a deadline, and every child ends with the test: by Stop,
// at a command's deadline, or by SIGTERM from the kernel should the test
// die first.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

using Seconds = std::chrono::duration<double>;

// A short command, its standard input from /dev/null.
struct Command {
  std::vector<std::string> argv;            // found on PATH unless it holds a '/'
  std::vector<std::string> environment{};   // additions, "NAME=value"
  Seconds deadline = Seconds(15);           // then its process group is killed
  int outputFd = -1;                        // standard output: -1 into the result, else onto this
  bool keepErrors = true;                   // standard error with standard output, else /dev/null
};

struct CommandResult {
  int status = -1;        // the exit status; -1 when it did not end in time or was killed
  int signal = 0;         // the signal that ended it, or 0
  bool timedOut = false;  // killed at the deadline
  std::string output;     // what it wrote to standard output (outputFd -1)
};

// Runs a short command to its end, or kills it at the deadline.
CommandResult Run(const Command& command);

// The same with its output and errors in the result.
CommandResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                  Seconds deadline = Seconds(15));

// Starts a long-lived child in a process group of its own, with the given
// environment additions ("NAME=value"), standard input from /dev/null and
// its output into `logPath` (or /dev/null); `keepFd` stays open in the
// child.  Returns its pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& logPath, int keepFd = -1);

// Ends a child started by Spawn: SIGTERM to its group, then SIGKILL if it
// has not ended within `grace`; reaps it.
void Stop(pid_t pid, Seconds grace = Seconds(5));

// Whether a child started by Spawn is still running.
bool Running(pid_t pid);

// The full path of a program found on PATH (or given as a path), or "" when
// it is not there.
std::string FindProgram(const std::string& name);

}  // namespace testsupport
