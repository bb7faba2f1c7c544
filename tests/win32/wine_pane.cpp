/*
 * Runs Windows executables under wine, either with output redirected to a file or inside a tmux
 * pane that a test can read and type into. A WinePane talks to its own tmux server through one
 * helper, which names the private socket on each call. Reading goes through a screen capture,
 * which the text and cursor waits poll until a match or a deadline. Input first waits for the
 * terminal to be in raw mode. The exit status takes another path: the pane's shell leaves it in a
 * file, which WaitForExit polls.
 */
#include "wine_pane.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "child_process.h"

namespace winetest {
namespace {

using Clock = std::chrono::steady_clock;

// Every tmux command ends within this time, whatever happens to the server.
constexpr Seconds CommandDeadline = Seconds(15);

// Makes one shell word of the text. A single quote cannot stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// A child that ends the pane's tmux server should the test process die
// before its destructor runs (killed at a ctest deadline, for instance).
pid_t StartServerWatcher(const std::string& socket) {
  // Copied before the fork, so the child has no string to build between fork and exec.
  const std::string tmux = RTL_TMUX;
  const pid_t parent = getpid();
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  const pid_t child = fork();
  if (child != 0) return child;
  // Blocked before the death signal is requested: a SIGTERM that arrives early then stays pending
  // for sigwait instead of killing the watcher before it can end the server.
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // If the parent died before prctl took effect, no signal will come. The parent pid has changed
  // by then, so the wait is skipped and the server is ended at once.
  if (getppid() == parent) {
    int signal = 0;
    sigwait(&signals, &signal);
  }
  execl(tmux.c_str(), tmux.c_str(), "-L", socket.c_str(), "kill-server", static_cast<char*>(nullptr));
  _exit(127);
}

bool IsExecutable(const std::string& path) {
  return !path.empty() && access(path.c_str(), X_OK) == 0;
}

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string RightTrim(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

// The first check that fails supplies the reason, and an empty reason means the tests can run.
// `why` may be null; it is filled in on success too, so its text counts only when the result is
// false.
bool Available(std::string* why) {
  std::string reason;
  if (!RTL_WIN32_BUILT) {
    reason = "the mingw-w64 cross compiler (i686-w64-mingw32-g++) or wine is not installed";
  } else if (!IsExecutable(RTL_WINE)) {
    reason = "wine is not installed";
  } else if (!IsExecutable(RTL_TMUX)) {
    reason = "tmux is not installed";
  } else if (!IsFile(ExePath("perimeter.exe")) && !IsFile(ExePath("key_events.exe"))) {
    reason = "the Windows executables were not built";
  }
  if (why != nullptr) *why = "Windows tests skipped: " + reason;
  return reason.empty();
}

// Looks in bin first and falls back to tests without checking that the file exists there.
std::string ExePath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;  // a path already
  const std::string programs = std::string(RTL_WIN32_DIR) + "/bin/" + name;
  if (IsFile(programs)) return programs;
  return std::string(RTL_WIN32_DIR) + "/tests/" + name;
}

int RunRedirected(const std::string& exe, const std::string& arguments,
                  const std::string& outputPath) {
  mkdir(RTL_PANE_DIR, 0755);
  const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) return -1;
  // This list reaches env without a shell, so nothing is quoted. The arguments are split at
  // whitespace, and one that contains a blank cannot be passed.
  std::vector<std::string> argv{"env",          "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "WINEDEBUG=-all",
                                std::string("WINEPREFIX=") + RTL_WINEPREFIX, RTL_WINE, ExePath(exe)};
  std::istringstream words(arguments);
  for (std::string word; words >> word;) argv.push_back(word);
  const testsupport::CommandResult result = testsupport::Run(
      {.argv = argv, .deadline = Seconds(30), .outputFd = output, .keepErrors = false});
  close(output);
  return result.status;
}

WinePane::WinePane(const std::string& exe, const std::string& arguments) {
  // Together with the pid this gives each pane of the process its own socket and status file, such
  // as rtl-wine-4711-0 and then rtl-wine-4711-1.
  static std::atomic<int> count{0};
  socket_ = "rtl-wine-" + std::to_string(getpid()) + "-" + std::to_string(count++);
  // Started before the server, so that the server is covered from its first moment.
  watcher_ = StartServerWatcher(socket_);
  mkdir(RTL_PANE_DIR, 0755);
  status_ = std::string(RTL_PANE_DIR) + "/" + socket_ + ".status";
  // A file left by an earlier process with the same pid would otherwise be read as this program's
  // exit status.
  unlink(status_.c_str());
  // The program is the first thing that runs in the pane and writes nothing
  // before it, so the cursor starts at the top left.  The shell that tmux
  // starts waits for it and keeps its exit status in a file.
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all WINEPREFIX=" +
                              Quote(RTL_WINEPREFIX) + " " + Quote(RTL_WINE) + " " +
                              Quote(ExePath(exe)) + (arguments.empty() ? "" : " " + arguments) +
                              "; echo $? >" + Quote(status_ + ".new") + "; mv " +
                              Quote(status_ + ".new") + " " + Quote(status_);
  Tmux({"-f", RTL_TMUX_CONF, "new-session", "-d", "-x", std::to_string(Columns), "-y", std::to_string(Rows),
        command});
}

WinePane::~WinePane() {
  Tmux({"kill-server"});
  unlink(status_.c_str());
  // A failed fork leaves -1 here, and kill with -1 would signal every process we may signal.
  // SIGKILL is used because the watcher takes SIGTERM as its cue to run kill-server; waitpid then
  // reaps it.
  if (watcher_ > 0) {
    kill(watcher_, SIGKILL);
    waitpid(watcher_, nullptr, 0);
  }
}

// The command's status is dropped, so callers notice a failure only through output that is missing
// or does not parse.
std::string WinePane::Tmux(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{RTL_TMUX, "-L", socket_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return testsupport::Run({.argv = argv, .deadline = CommandDeadline, .keepErrors = false}).output;
}

std::vector<std::string> WinePane::Screen() {
  const std::string text = Tmux({"capture-pane", "-p", "-t", "0"});
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    rows.push_back(RightTrim(text.substr(start, end - start)));
    start = end + 1;
  }
  // Gives callers exactly 25 rows to index, even when the capture printed fewer or nothing.
  rows.resize(Rows);
  return rows;
}

// A row outside 0 to 24 throws std::out_of_range.
std::string WinePane::Row(int row) { return Screen().at(static_cast<size_t>(row)); }

std::string WinePane::Text() {
  std::string text;
  for (const std::string& row : Screen()) text += row + "\n";
  return text;
}

// The text may span rows with "\n" between them, but blanks at a row's end are already trimmed and
// cannot match. The screen is looked at once even with a deadline of zero.
bool WinePane::WaitForText(const std::string& text, Seconds deadline) {
  const auto end = Clock::now() + deadline;
  do {
    if (Text().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < end);
  return false;
}

bool WinePane::WaitForCursorAfter(const std::string& text, Seconds deadline) {
  const auto end = Clock::now() + deadline;
  do {
    // These stay -1 when tmux gives no position, which fails the range test below and leads to
    // another try.
    int column = -1, row = -1;
    std::sscanf(Tmux({"display-message", "-p", "-t", "0", "#{cursor_x} #{cursor_y}"}).c_str(), "%d %d",
                &column, &row);
    if (row >= 0 && row < Rows && column >= static_cast<int>(text.size())) {
      std::string line = Screen()[static_cast<size_t>(row)];
      // Puts back the blanks that Screen trimmed and cuts off what lies right of the cursor. For
      // "Enter width =  " the row reads back as 13 characters; with the cursor in column 15 it is
      // padded to 15 and matches.
      line.resize(static_cast<size_t>(column), ' ');
      if (line.compare(line.size() - text.size(), text.size(), text) == 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < end);
  return false;
}

// Each change restarts the quiet period. Nothing tells the caller whether the screen settled or
// the deadline passed.
void WinePane::WaitForQuiet(Seconds quiet, Seconds deadline) {
  const auto end = Clock::now() + deadline;
  std::string last = Text();
  auto stableSince = Clock::now();
  while (Clock::now() < end && Clock::now() - stableSince < quiet) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string now = Text();
    if (now != last) {
      last = now;
      stableSince = Clock::now();
    }
  }
}

void WinePane::WaitForRawTerminal(Seconds deadline) {
  if (raw_) return;
  const auto end = Clock::now() + deadline;
  std::string tty = Tmux({"display-message", "-p", "-t", "0", "#{pane_tty}"});
  while (!tty.empty() && (tty.back() == '\n' || tty.back() == ' ')) tty.pop_back();
  for (;;) {
    // O_NOCTTY keeps the pane's terminal from becoming the test's controlling terminal.
    const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
      termios mode{};
      raw_ = tcgetattr(fd, &mode) == 0 && (mode.c_lflag & (ICANON | ECHO)) == 0;
      close(fd);
    }
    // At the deadline this returns without an error and `raw_` stays false, so the next input
    // waits again.
    if (raw_ || Clock::now() >= end) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void WinePane::Type(const std::string& text) {
  WaitForRawTerminal();
  // With -l the text is not looked up as a key name, so "Enter" types five letters; -- lets it
  // begin with a dash.
  Tmux({"send-keys", "-t", "0", "-l", "--", text});
}

void WinePane::Press(const std::string& key) {
  WaitForRawTerminal();
  Tmux({"send-keys", "-t", "0", key});
}

void WinePane::SendBytes(const std::string& bytes) {
  WaitForRawTerminal();
  std::vector<std::string> arguments{"send-keys", "-t", "0", "-H"};
  char digits[4];
  // Unsigned, so that a byte from 0x80 up gives two hex digits rather than a sign-extended value.
  // "5\r" is sent as 35 0d.
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", c);
    arguments.push_back(digits);
  }
  Tmux(arguments);
}

std::optional<int> WinePane::WaitForExit(Seconds deadline) {
  const auto end = Clock::now() + deadline;
  do {
    // The shell writes the status under another name and renames it, so the file appears here with
    // its content complete. The number is the shell's $?, which ranges from 0 to 255.
    if (FILE* file = std::fopen(status_.c_str(), "r")) {
      int status = -1;
      const int read = std::fscanf(file, "%d", &status);
      std::fclose(file);
      if (read == 1) return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < end);
  return std::nullopt;
}

}  // namespace winetest
