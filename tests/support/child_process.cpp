/*
 * Starts programs with fork and exec and waits for them under a deadline, either collecting a
 * short command's output or handing back the pid of a long-lived child. Both ways build the exec
 * arguments before the fork, prepare the child alike and make it the leader of its own process
 * group, so a signal to the negative pid also reaches what it started. Asking whether a child runs
 * leaves it unreaped; stopping it or finishing a command reaps it.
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
#include <optional>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// What exec takes, made before the fork: the child only calls what is safe
// between fork and exec.
struct ExecArgs {
  std::vector<std::string> environment;
  std::vector<char*> argv;
  std::vector<char*> envp;

  ExecArgs(const std::vector<std::string>& args, const std::vector<std::string>& additions) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string setting = *entry;
      const size_t equals = setting.find('=');
      // The name keeps its '=', so an addition "PATH=/x" replaces "PATH=/bin" but not "PATHS=1".
      // An entry without '=' gets an empty name and is kept.
      const std::string name = setting.substr(0, equals == std::string::npos ? 0 : equals + 1);
      bool replaced = false;
      for (const std::string& addition : additions) replaced = replaced || (!name.empty() && addition.rfind(name, 0) == 0);
      if (!replaced) environment.push_back(setting);
    }
    environment.insert(environment.end(), additions.begin(), additions.end());
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // These pointers go into `environment`, so they are taken only once it is complete: a later
    // push_back could move the strings. Those in argv point into the caller's strings, which must
    // live until exec.
    for (std::string& setting : environment) envp.push_back(setting.data());
    envp.push_back(nullptr);
  }
};

// In the child, before exec: a group of its own (so that a stop reaches
// everything it starts), ended with the test, default signals, standard
// input from /dev/null, output and errors onto `out` and `err` (-1: the
// null device), and no descriptor of the test but `keep`.
void PrepareChild(pid_t parent, int out, int err, int keep) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // A parent that died before the prctl call sends no death signal any more; the changed parent
  // pid gives that case away.
  if (getppid() != parent) _exit(127);
  // A blocked mask and ignored signals survive exec, so without this reset the program might never
  // react to the SIGTERM that Stop sends.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) signal(s, SIG_DFL);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(out >= 0 ? out : null, 1);
  dup2(err >= 0 ? err : null, 2);
  // This also closes the originals behind the dup2 calls; the copies on 0, 1 and 2 stay. A `keep`
  // of -1 matches no descriptor.
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keep) close(fd);
  }
}

// Must not return, or the child would go on running the test's code. _exit also leaves the stdio
// buffers copied from the parent unflushed. A failed exec shows up as exit status 127.
[[noreturn]] void Exec(const ExecArgs& args) {
  if (!args.argv.empty() && args.argv[0] != nullptr) execvpe(args.argv[0], args.argv.data(), args.envp.data());
  _exit(127);
}

// Waits for the child to end until the deadline; its status, or nothing.
std::optional<int> Reap(pid_t pid, Clock::time_point deadline) {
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
  const ExecArgs args(argv, environment);
  const int log = logPath.empty() ? -1 : open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    PrepareChild(parent, log, log, keepFd);
    Exec(args);
  }
  if (log >= 0) close(log);
  if (child > 0) setpgid(child, child);  // so that a stop right away reaches its group
  return child;
}

void Stop(pid_t pid, Seconds grace) {
  // kill with 0 would signal the test's own group, and a failed Spawn returns -1.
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
  // With WNOHANG, waitid also returns 0 when the child has not ended; only si_pid, zeroed
  // beforehand, tells the two apart.
  return pid > 0 && waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

CommandResult Run(const Command& command) {
  CommandResult result;
  const bool capture = command.outputFd < 0;
  int fds[2] = {-1, -1};
  if (capture && pipe2(fds, O_CLOEXEC) != 0) return result;
  const int out = capture ? fds[1] : command.outputFd;
  const ExecArgs args(command.argv, command.environment);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    PrepareChild(parent, out, command.keepErrors ? out : -1, -1);
    Exec(args);
  }
  // While the parent holds a write end, the read below would never see the end of the output.
  if (capture) close(fds[1]);
  if (child < 0) {
    if (capture) close(fds[0]);
    return result;
  }
  setpgid(child, child);
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(command.deadline);
  while (capture) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    pollfd readable{fds[0], POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the time left is worked out
    // afresh.
    if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n > 0) {
      result.output.append(chunk, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      // The end comes when the last holder of the write end closes it, which may be a process the
      // command started.
      break;
    }
  }
  if (capture) close(fds[0]);
  // Reading and reaping share one deadline. A command whose output went elsewhere skips the loop
  // and does all its waiting here.
  const std::optional<int> status = Reap(child, end);
  if (!status) {
    kill(-child, SIGKILL);
    Reap(child, Clock::now() + std::chrono::seconds(5));
    result.timedOut = true;
    return result;
  }
  // A wait status of 256 means exit status 1. After a signal `status` stays -1 and `signal` is
  // set.
  if (WIFEXITED(*status)) result.status = WEXITSTATUS(*status);
  if (WIFSIGNALED(*status)) result.signal = WTERMSIG(*status);
  return result;
}

CommandResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  Seconds deadline) {
  return Run(Command{argv, environment, deadline});
}

std::string FindProgram(const std::string& name) {
  struct stat info;
  if (name.find('/') != std::string::npos) {
    return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(name.c_str(), X_OK) == 0 ? name : "";
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    // Directories can pass the X_OK test too, hence the check for a regular file.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

}  // namespace testsupport
