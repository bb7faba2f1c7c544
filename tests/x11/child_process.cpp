/*
 * Starts programs in process groups of their own and collects how they end. Spawn returns at once
 * and leaves the child's output to a file, while Run reads it through a pipe and waits. Both
 * children pass through PrepareChild and Exec, and the child's pid doubles as its group's id,
 * which is why signals go to the negative pid. A pid from Spawn is good for Running until Stop has
 * reaped it.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace x11test {
namespace {

using Clock = std::chrono::steady_clock;

// In the child, before exec: a group of its own (so that a stop reaches
// everything it starts), ended with the test, default signals, the
// environment additions, and no descriptor of the test but `keep`.
void PrepareChild(pid_t parent, const std::vector<std::string>& environment, int out, int keep) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // Checked after prctl: a parent that died before that call would bring no signal, and the child
  // would live on.
  if (getppid() != parent) _exit(127);
  sigset_t none;
  sigemptyset(&none);
  // Blocked and ignored signals are inherited across exec, so both are reset here.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) signal(s, SIG_DFL);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(out >= 0 ? out : null, 1);
  dup2(out >= 0 ? out : null, 2);
  // The originals of the descriptors go too; their copies at 0, 1 and 2 stay. A `keep` of -1
  // matches none.
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keep) close(fd);
  }
  // putenv keeps the pointer and not a copy, so the strings must live until exec, as the child's
  // own memory ensures.
  for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
}

[[noreturn]] void Exec(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached only when execvp fails; _exit leaves the test's exit handlers and buffered output
  // alone.
  _exit(127);
}

// Waits for the child to end until the deadline; its status, or nothing.
std::optional<int> Reap(pid_t pid, Clock::time_point deadline) {
  // Asks before it looks at the clock, so a deadline already past still gets one try.
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) return status;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& logPath, int keepFd) {
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child != 0) {
    if (child > 0) setpgid(child, child);  // so that a stop right away reaches its group
    return child;
  }
  const int log = logPath.empty() ? -1 : open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  PrepareChild(parent, environment, log, keepFd);
  Exec(argv);
}

void Stop(pid_t pid, Seconds grace) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(grace);
  if (!Reap(pid, deadline)) {
    kill(-pid, SIGKILL);
    Reap(pid, Clock::now() + std::chrono::seconds(5));
  }
  // Whatever the child left in its group goes with it.
  kill(-pid, SIGKILL);
}

bool Running(pid_t pid) {
  // Asked without reaping, so that the pid stays the child's until Stop.
  siginfo_t info{};
  // Success with si_pid still 0 means that no exit is waiting to be collected.
  return pid > 0 && waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

CommandResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  Seconds deadline) {
  CommandResult result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    PrepareChild(parent, environment, fds[1], -1);
    Exec(argv);
  }
  // With this copy of the write end open, read would not report the end of the output when the
  // child closes its own.
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    return result;
  }
  setpgid(child, child);
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(deadline);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    pollfd readable{fds[0], POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check above.
    if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n > 0) {
      result.output.append(chunk, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  // Reading and reaping share one deadline: with 15 seconds, output that ends after 14 leaves 1
  // for the exit. Past it the status stays -1, but the output read so far is returned.
  const std::optional<int> status = Reap(child, end);
  if (!status) {
    kill(-child, SIGKILL);
    Reap(child, Clock::now() + std::chrono::seconds(5));
    return result;
  }
  result.status = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  return result;
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // For "/usr/bin:/bin" (13 characters) start goes 0, 9, 14, and 14 ends the loop.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    struct stat info;
    // Directories can pass the X_OK test as well, hence the check for a regular file.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

}  // namespace x11test
