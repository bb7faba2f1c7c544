// A built program in a real graphical terminal emulator, on a virtual X
// display of its own, the way a user sees it: keys arrive as X key events
// (xdotool's XTEST events, the same path as a keyboard's), and the screen is
// read back from the emulator itself.
//
//   TerminalWindow window(Emulator::Kitty, BinPath("perimeter"));
//   ASSERT_TRUE(window.Started()) << window.Error();
//   ASSERT_TRUE(window.WaitForText("Enter width =  "));
//   window.Type("5");
//   window.Press("Return");
//   EXPECT_EQ(window.Row(0), "Enter width =  5");
//
// xterm writes its screen to a file when it is told to (a key bound to its
// print-immediate action); kitty answers over its remote-control socket.
// The program runs inside tests/x11/in_terminal, which records the exit
// status and the terminal's settings before and after it.  The destructor
// closes the emulator and stops the display; every wait has a deadline.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "virtual_display.h"

namespace x11test {

using testsupport::CommandResult;
using testsupport::FindProgram;
using testsupport::Run;
using testsupport::Running;
using testsupport::Seconds;
using testsupport::Spawn;
using testsupport::Stop;

enum class Emulator { Xterm, Kitty };

const char* Name(Emulator emulator);

// Whether the display server, xdotool and the emulator are installed; when
// not, the reason, for the test's skip message.
bool Available(Emulator emulator, std::string* why);

// The path of a program of the build, or of a test executable.
std::string BinPath(const std::string& name);
std::string TestBinPath(const std::string& name);

struct WindowOptions {
  int columns = 80;
  int rows = 24;
  std::vector<std::string> args;  // the program's arguments
  // What the wrapper writes before it starts the program, as a shell's
  // output would stand there (a row filled to its end, for instance).
  std::string writtenBefore;
  // The wrapper shows the bytes of typed keys once before the program too.
  bool keysBefore = false;
};

class TerminalWindow {
 public:
  TerminalWindow(Emulator emulator, const std::string& program, const WindowOptions& options = {});
  ~TerminalWindow();
  TerminalWindow(const TerminalWindow&) = delete;
  TerminalWindow& operator=(const TerminalWindow&) = delete;

  // False, with the reason in Error(), when the display, the emulator or
  // its window did not come up.
  bool Started() const { return error_.empty(); }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const std::string& Error() const { return error_; }

  // The rows as the emulator shows them, trailing blanks removed (empty
  // when the emulator did not answer).
  std::vector<std::string> Screen();
  std::string Row(int row);
  // The whole screen as one text, rows ended by "\n", for failure messages.
  std::string Text();

  // Waits until the screen satisfies the predicate, or shows the text
  // (rows have no trailing blanks: wait for "Enter width =").
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& done,
               Seconds deadline = Seconds(30));
  bool WaitForText(const std::string& text, Seconds deadline = Seconds(30));

  // Keys by their X names, pressed and released one after another, with
  // modifiers as xdotool writes them: "Return", "ctrl+Left", "KP_End".
  void Press(const std::string& key);
  // Characters typed as the keys that make them.
  void Type(const std::string& text);
  // Any xdotool command line, for keys held down ("keydown", "Alt_L", ...).
  void Xdotool(const std::vector<std::string>& arguments);

  // The exit status as the shell reports it (128 + the signal's number),
  // once the program has ended; nothing at the deadline.
  std::optional<int> WaitForExit(Seconds deadline = Seconds(30));
  // The first bytes written to the terminal (the program's modes and
  // queries come first), control bytes made visible, for failure messages.
  std::string OutputStart(size_t count = 160) const;
  // The terminal's settings (stty -g) before the program and after it.
  std::string SettingsBefore() const;
  std::string SettingsAfter() const;

 private:
  std::vector<std::string> XtermScreen();
  std::vector<std::string> KittyScreen();
  CommandResult X(const std::vector<std::string>& argv, Seconds deadline = Seconds(15));
  bool FocusWindow();

  Emulator emulator_;
  int columns_;
  int rows_;
  std::string dir_;  // this window's own temporary folder
  std::unique_ptr<VirtualDisplay> display_;
  pid_t terminal_ = -1;
  std::string error_;
};

}  // namespace x11test
