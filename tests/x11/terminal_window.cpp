#include "terminal_window.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "kitty_remote.h"

namespace x11test {
namespace {

using Clock = std::chrono::steady_clock;

// The key bound to xterm's print-immediate action; the program never sees it.
constexpr const char* XtermPrintKey = "Print";
// Where xterm's prints go: files named screen<timestamp> in the window's folder.
constexpr const char* XtermPrintPrefix = "screen";

std::string RightTrim(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Rows of a text whose rows end with "\n", "\r\n" or a lone "\r" (kitty's
// mark where a long line wraps).
std::vector<std::string> SplitRows(const std::string& text) {
  std::vector<std::string> rows;
  std::string row;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      rows.push_back(RightTrim(row));
      row.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      row += c;
    }
  }
  if (!row.empty()) rows.push_back(RightTrim(row));
  return rows;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The first file in the folder whose name starts with the prefix.
std::string FindFile(const std::string& dir, const std::string& prefix) {
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(dir, failed)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path().string();
  }
  return "";
}

}  // namespace

const char* Name(Emulator emulator) { return emulator == Emulator::Xterm ? "xterm" : "kitty"; }

bool Available(Emulator emulator, std::string* why) {
  std::string missing;
  for (const char* program : {"Xvfb", "xdotool", Name(emulator)}) {
    if (FindProgram(program).empty()) missing += std::string(missing.empty() ? "" : ", ") + program;
  }
  if (why != nullptr) {
    *why = "Emulator tests skipped: not installed: " + missing +
           " (Debian: xvfb xdotool xterm kitty libgl1-mesa-dri; ./test installs them as root)";
  }
  return missing.empty();
}

std::string BinPath(const std::string& name) {
  const char* dir = std::getenv("RTL_BIN_DIR");
  return (dir != nullptr ? std::string(dir) : std::string(RTL_BUILD_DIR) + "/bin") + "/" + name;
}

std::string TestBinPath(const std::string& name) {
  const char* dir = std::getenv("RTL_TEST_BIN_DIR");
  return (dir != nullptr ? std::string(dir) : std::string(RTL_BUILD_DIR) + "/tests") + "/" + name;
}

TerminalWindow::TerminalWindow(Emulator emulator, const std::string& program,
                               const WindowOptions& options)
    : emulator_(emulator), columns_(options.columns), rows_(options.rows) {
  // A short folder under /tmp: kitty's socket path must fit in sun_path.
  char folder[] = "/tmp/rtl-x11-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    error_ = "no temporary folder";
    return;
  }
  dir_ = folder;
  display_ = std::make_unique<VirtualDisplay>(dir_ + "/Xvfb.log");
  if (!display_->Started()) {
    error_ = "Xvfb did not start: " + ReadFile(dir_ + "/Xvfb.log");
    return;
  }

  std::vector<std::string> command = {RTL_IN_TERMINAL, dir_};
  if (options.keysBefore) command.push_back("--keys-before");
  if (!options.writtenBefore.empty()) {
    command.push_back("--write");
    command.push_back(options.writtenBefore);
  }
  command.push_back(program);
  command.insert(command.end(), options.args.begin(), options.args.end());

  std::vector<std::string> argv;
  if (emulator == Emulator::Xterm) {
    // The distribution's settings, with one key bound to write the screen
    // (its text only) to a file.
    argv = {"xterm", "-geometry", std::to_string(columns_) + "x" + std::to_string(rows_),
            "-xrm", "XTerm*printFileImmediate: " + dir_ + "/" + XtermPrintPrefix,
            "-xrm", "XTerm*printOptsImmediate: 1",
            "-xrm", "XTerm*printModeImmediate: 0",
            "-xrm", std::string("XTerm.vt100.translations: #override <Key>") + XtermPrintKey +
                        ": print-immediate()",
            "-l", "-lf", dir_ + "/output",
            "-e"};
  } else {
    // kitty's defaults (no user configuration), the window 80 by 24 cells,
    // and remote control on a socket of this window's own.
    argv = {"kitty", "--config", "NONE", "--dump-bytes", dir_ + "/output",
            "--listen-on", "unix:" + dir_ + "/kitty.sock",
            "-o", "allow_remote_control=yes",
            "-o", "linux_display_server=x11",
            "-o", "remember_window_size=no",
            "-o", "initial_window_width=" + std::to_string(columns_) + "c",
            "-o", "initial_window_height=" + std::to_string(rows_) + "c",
            "-o", "confirm_os_window_close=0",
            "-o", "update_check_interval=0",
            "-o", "enable_audio_bell=no"};
  }
  argv.insert(argv.end(), command.begin(), command.end());
  terminal_ = Spawn(argv,
                    {"DISPLAY=" + display_->Name(), "LC_ALL=C.UTF-8", "XENVIRONMENT=/dev/null",
                     "KITTY_CONFIG_DIRECTORY=" + dir_, "KITTY_CACHE_DIRECTORY=" + dir_,
                     "XDG_RUNTIME_DIR=" + dir_},
                    dir_ + "/terminal.log");
  if (!FocusWindow()) {
    error_ = std::string(Name(emulator)) + " showed no window: " + ReadFile(dir_ + "/terminal.log");
  }
}

TerminalWindow::~TerminalWindow() {
  // What runs inside the window first (the wrapper's group, alive until the
  // window closes), then the emulator and the display.
  const std::string wrapper = dir_.empty() ? "" : ReadFile(dir_ + "/pid");
  if (const int pid = std::atoi(wrapper.c_str()); pid > 0 && Running(terminal_)) kill(-pid, SIGKILL);
  Stop(terminal_);
  display_.reset();
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

CommandResult TerminalWindow::X(const std::vector<std::string>& argv, Seconds deadline) {
  return Run(argv, {"DISPLAY=" + display_->Name()}, deadline);
}

// Waits for the emulator's window and gives it the keyboard focus: with no
// window manager, XTEST key events go to the window that has it.
bool TerminalWindow::FocusWindow() {
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < end && Running(terminal_)) {
    const CommandResult found = X({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(terminal_)});
    const std::string window = found.output.substr(0, found.output.find('\n'));
    if (found.status == 0 && !window.empty()) {
      return X({"xdotool", "windowfocus", "--sync", window}, Seconds(20)).status == 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

std::vector<std::string> TerminalWindow::Screen() {
  if (!Started()) return {};
  std::vector<std::string> rows = emulator_ == Emulator::Xterm ? XtermScreen() : KittyScreen();
  if (rows.empty()) return rows;
  rows.resize(static_cast<size_t>(rows_));
  return rows;
}

// xterm prints the visible screen, a line per row, when the print key is
// pressed; the file is complete once it has every row.
std::vector<std::string> TerminalWindow::XtermScreen() {
  X({"xdotool", "key", XtermPrintKey});
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < end) {
    const std::string path = FindFile(dir_, XtermPrintPrefix);
    if (!path.empty()) {
      const std::string text = ReadFile(path);
      size_t lines = 0;
      for (char c : text) lines += c == '\n';
      if (lines >= static_cast<size_t>(rows_)) {
        unlink(path.c_str());
        return SplitRows(text);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

// kitty gives the screen's text over remote control, with a carriage
// return where a long line wraps (without it, wrapped rows come joined).
std::vector<std::string> TerminalWindow::KittyScreen() {
  const std::optional<std::string> text = KittyScreenText(dir_ + "/kitty.sock");
  return text ? SplitRows(*text) : std::vector<std::string>{};
}

std::string TerminalWindow::Row(int row) {
  const std::vector<std::string> rows = Screen();
  return row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : "";
}

std::string TerminalWindow::Text() {
  std::string text;
  for (const std::string& row : Screen()) text += row + "\n";
  return text;
}

bool TerminalWindow::WaitFor(const std::function<bool(const std::vector<std::string>&)>& done,
                             Seconds deadline) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(deadline);
  do {
    const std::vector<std::string> rows = Screen();
    if (!rows.empty() && done(rows)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (Clock::now() < end);
  return false;
}

bool TerminalWindow::WaitForText(const std::string& text, Seconds deadline) {
  return WaitFor(
      [&](const std::vector<std::string>& rows) {
        std::string all;
        for (const std::string& row : rows) all += row + "\n";
        return all.find(text) != std::string::npos;
      },
      deadline);
}

void TerminalWindow::Press(const std::string& key) { Xdotool({"key", key}); }

void TerminalWindow::Type(const std::string& text) { Xdotool({"type", "--", text}); }

void TerminalWindow::Xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  X(argv);
}

std::optional<int> TerminalWindow::WaitForExit(Seconds deadline) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(deadline);
  do {
    const std::string status = ReadFile(dir_ + "/status");
    if (!status.empty()) return std::atoi(status.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < end);
  return std::nullopt;
}

std::string TerminalWindow::OutputStart(size_t count) const {
  std::string shown;
  for (unsigned char c : ReadFile(dir_ + "/output").substr(0, count)) {
    if (c == 0x1b) {
      shown += "ESC";
    } else if (c < 0x20 || c == 0x7f) {
      shown += "^" + std::string(1, static_cast<char>(c ^ 0x40));
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

std::string TerminalWindow::SettingsBefore() const { return FirstLine(ReadFile(dir_ + "/stty.before")); }

std::string TerminalWindow::SettingsAfter() const { return FirstLine(ReadFile(dir_ + "/stty.after")); }

}  // namespace x11test
