/*
 * Starts a tmux client in control mode with pipes for its stdin and stdout, asks it for the
 * process ids, and from then on works over two paths. Commands go down one pipe and their replies
 * come back as blocks, counted by unanswered_ so that Command can get past those owed to earlier
 * sends. The pane's bytes arrive through a fifo and are fed to scan_, whose state a condition
 * given to WaitFor can look at. Start comes first, and WaitFor sees new output only if Start was
 * asked for the relay. Stop, run by the destructor, acts on the members Start has filled in, even
 * when Start returned false.
 */
#include "tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "process_times.h"

namespace bench {
namespace {

constexpr const char* kSession = "bench";

// The servers of the sessions now running, for KillTmuxServers; a slot
// is 0 when free.
volatile sig_atomic_t gServers[16];

// Running takes the first free slot for pid; not running frees the slot that holds pid.
void Track(pid_t pid, bool running) {
  for (auto& slot : gServers) {
    if (running ? slot == 0 : slot == pid) {
      slot = running ? pid : 0;
      return;
    }
  }
}

// The pointers borrow the strings' own storage, so the vector passed in must outlive the result
// and stay unchanged. The null at the end is what the spawn call stops at.
std::vector<char*> CStrings(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// A word for the shell: in single quotes, each ' written as '\''.
std::string ShellWord(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    if (c == '\'') out.append("'\\''");
    else out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

// A string argument for tmux's command parser, in double quotes: no
// expansion of ~ or of variables except through $, which is escaped.
std::string TmuxString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\' || c == '$') out += '\\';
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// Gone, or left as a zombie for its parent to reap.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  // The state letter follows the command name, which stands in parentheses and may itself hold
  // spaces or a ')', so the last ')' is the one to count from: in "12 (a) b) Z 1" the letter is
  // two places after it.
  const size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z';
}

// Waits up to two seconds for a process to end by itself, then kills it.
void AwaitEnd(pid_t pid) {
  if (pid <= 0) return;
  for (int i = 0; i < 200 && !Gone(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!Gone(pid)) {
    fprintf(stderr, "bench: tmux left process %d running; killing it\n", static_cast<int>(pid));
    kill(pid, SIGKILL);
  }
}

}  // namespace

void KillTmuxServers() {
  for (auto& slot : gServers) {
    if (slot > 0) kill(static_cast<pid_t>(slot), SIGKILL);
  }
}

TmuxSession::TmuxSession() : scan_([](const std::string&) {}) {}  // tmux answers the queries

TmuxSession::~TmuxSession() { Stop(); }

bool TmuxSession::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                        bool relay) {
  char dir[] = "/tmp/bench-tmux-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    error_ = "no directory for the tmux socket";
    return false;
  }
  // Stored as soon as the directory exists, so that Stop removes it if a later step fails.
  dir_ = dir;
  socket_ = dir_ + "/socket";
  fifo_ = dir_ + "/pane";
  // Opened for reading and writing, the fifo needs no writer to open and never reports an end of
  // file, since this side counts as a writer too; when empty, a read gives EAGAIN.
  if (mkfifo(fifo_.c_str(), 0600) != 0 ||
      (relay_ = open(fifo_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) < 0) {
    error_ = "no fifo for the pane's output";
    return false;
  }
  // With exec the program replaces the shell that tmux starts, so #{pane_pid} below is the
  // program's own process id.
  std::string command = "exec";
  for (const auto& a : argv) command.append(" ").append(ShellWord(a));
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    error_ = "no pipes";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates at 0 and 1 lose the close-on-exec flag, while the original pipe ends keep it
  // and vanish in the client.
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::vector<std::string> args = {
      "tmux", "-S", socket_, "-f", "/dev/null", "-C", "new-session", "-f", "no-output,ignore-size",
      "-s", kSession, "-x", "80", "-y", "24", command};
  auto cargs = CStrings(args);
  auto cenv = CStrings(env);
  const int rc = posix_spawnp(&clientPid_, "tmux", &actions, nullptr, cargs.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // While this copy of the write end stayed open, ReadLine could not see the end of file that
  // tells it the client has gone.
  close(out[1]);
  toClient_ = in[1];
  fromClient_ = out[0];
  fcntl(fromClient_, F_SETFL, fcntl(fromClient_, F_GETFL) | O_NONBLOCK);
  if (rc != 0) {
    clientPid_ = -1;
    error_ = std::string("cannot start tmux: ") + strerror(rc);
    return false;
  }
  unanswered_ = 1;  // new-session answers with a block of its own
  std::string pids;
  if (!Command("display-message -p -t bench '#{pid} #{pane_pid}'", &pids) ||
      sscanf(pids.c_str(), "%d %d", &serverPid_, &panePid_) != 2) {
    error_ = "tmux did not start the session";
    return false;
  }
  Track(serverPid_, true);
  if (!relay) return true;
  const std::string relayPidFile = dir_ + "/relay";
  // The shell writes its own id and then becomes cat, which keeps that id. TmuxString escapes the
  // $ signs, so the shell and not tmux expands $$.
  const std::string relayCommand = "echo $$ > " + ShellWord(relayPidFile) + "; exec cat > " + ShellWord(fifo_);
  if (!Command("pipe-pane -O -t bench " + TmuxString(relayCommand))) {
    error_ = "tmux refused pipe-pane";
    return false;
  }
  for (int i = 0; i < 200 && relayPid_ <= 0; ++i) {
    std::ifstream f(relayPidFile);
    // The file can be absent or still empty here; a failed read resets the id to -1 and the loop
    // tries again, for about two seconds.
    if (!(f >> relayPid_)) relayPid_ = -1;
    if (relayPid_ <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (relayPid_ <= 0) {
    error_ = "the output relay did not start";
    return false;
  }
  return true;
}

bool TmuxSession::Send(const std::string& line) {
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(toClient_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Hands out one line without its line end and keeps the rest in clientText_ for the next call.
// Lines already held are returned even after the time limit has passed.
bool TmuxSession::ReadLine(std::string* line, Clock::time_point end) {
  for (;;) {
    const size_t eol = clientText_.find('\n');
    if (eol != std::string::npos) {
      *line = clientText_.substr(0, eol);
      clientText_.erase(0, eol + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fromClient_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fromClient_, buffer, sizeof buffer);
    if (n == 0) return false;  // the client has gone
    if (n > 0) clientText_.append(buffer, static_cast<size_t>(n));
  }
}

// Reads reply blocks until none is owed, so output and the result come from the last one. The
// first call in Start finds unanswered_ at 1 and raises it to 2: the block of new-session is read
// first, then dropped when the second %begin clears output.
bool TmuxSession::Command(const std::string& command, std::string* output) {
  if (!Send(command)) return false;
  ++unanswered_;
  const auto end = Clock::now() + std::chrono::seconds(10);
  bool inBlock = false, ok = true;
  std::string line;
  while (unanswered_ > 0) {
    if (!ReadLine(&line, end)) return false;
    if (!inBlock) {
      if (line.rfind("%begin ", 0) == 0) {
        inBlock = true;
        if (output != nullptr) output->clear();
      }
      continue;  // notifications between the blocks
    }
    const bool endOk = line.rfind("%end ", 0) == 0, endError = line.rfind("%error ", 0) == 0;
    if (endOk || endError) {
      inBlock = false;
      --unanswered_;
      ok = endOk;
      continue;
    }
    if (output != nullptr) *output += line + "\n";
  }
  return ok;
}

bool TmuxSession::SendKeys(const std::string& keys, bool literal) {
  if (!Send(std::string("send-keys -t ") + kSession + (literal ? " -l " : " ") + TmuxString(keys)))
    return false;
  // The reply is left unread; the next Command reads past it.
  ++unanswered_;
  return true;
}

bool TmuxSession::ReadRelay(int timeoutMs) {
  pollfd p{relay_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  bool any = false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(relay_, buffer, sizeof buffer);
    if (n > 0) {
      scan_.Feed(buffer, static_cast<size_t>(n));
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return any;  // EAGAIN: the fifo is empty for now
  }
}

// The condition is tested once before any reading, then only after a read that brought bytes. Each
// wait lasts at most 50 ms, so the deadline may be overrun by about that much.
Clock::time_point TmuxSession::WaitFor(const std::function<bool()>& done, Nanos deadline) {
  const auto end = Clock::now() + deadline;
  if (done()) return Clock::now();
  while (Clock::now() < end) {
    if (ReadRelay(50) && done()) return Clock::now();
  }
  return Clock::time_point{};
}

bool TmuxSession::AwaitQuiet() {
  return bench::AwaitQuiet({serverPid_, clientPid_, panePid_}, std::chrono::milliseconds(20),
                           std::chrono::seconds(10));
}

bool TmuxSession::Pin(const std::vector<int>& cpus) {
  const pid_t pids[] = {serverPid_, panePid_, relayPid_, clientPid_};
  for (size_t i = 0; i < 4 && i < cpus.size(); ++i) {
    // Skipping keeps the index in step: without a relay cpus[2] goes unused and the client still
    // gets cpus[3]. A shorter list leaves the remaining processes unbound.
    if (pids[i] <= 0) continue;  // no relay
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpus[i], &set);
    if (sched_setaffinity(pids[i], sizeof set, &set) != 0) {
      error_ = std::string("cannot bind tmux's processes: ") + strerror(errno);
      return false;
    }
  }
  return true;
}

void TmuxSession::Stop() {
  if (clientPid_ > 0) {
    // Must come before the pipe is closed, as the command travels through it. The result is
    // ignored because the client may go before its reply is read; AwaitEnd checks the outcome.
    if (serverPid_ > 0) Command("kill-server");
    close(toClient_);
    toClient_ = -1;
    for (int i = 0; i < 200; ++i) {
      if (waitpid(clientPid_, nullptr, WNOHANG) == clientPid_) {
        clientPid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (clientPid_ > 0) {
      kill(clientPid_, SIGKILL);
      waitpid(clientPid_, nullptr, 0);
      clientPid_ = -1;
    }
  }
  // These are not reaped here as the client is, so their end is read from /proc. The server stays
  // in gServers until this is over, so KillTmuxServers can still reach it.
  for (pid_t pid : {serverPid_, panePid_, relayPid_}) AwaitEnd(pid);
  if (serverPid_ > 0) Track(serverPid_, false);
  serverPid_ = panePid_ = relayPid_ = -1;
  for (int* fd : {&toClient_, &fromClient_, &relay_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (!dir_.empty()) {
    // The directory must be empty before rmdir can remove it.
    for (const char* name : {"/socket", "/pane", "/relay"}) unlink((dir_ + name).c_str());
    rmdir(dir_.c_str());
    dir_.clear();
  }
}

}  // namespace bench
