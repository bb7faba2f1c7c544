// The processes an emulator test starts: the display server, the terminal
// emulator, and short commands (xdotool, the emulator's remote control).
// Every wait has a deadline, and every long-lived child ends with the test:
// by Stop, or by SIGTERM from the kernel should the test die first.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace x11test {

using Seconds = std::chrono::duration<double>;

struct CommandResult {
  int status = -1;     // the exit status; -1 when it did not end in time or was killed
  std::string output;  // what it wrote to standard output
};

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

// Runs a short command to its end, or kills it at the deadline.
CommandResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  Seconds deadline = Seconds(15));

// The full path of a program found on PATH, or "" when it is not there.
std::string FindProgram(const std::string& name);

}  // namespace x11test
