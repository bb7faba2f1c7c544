// A Windows console executable run under wine in a tmux pane, the way a
// user at a terminal sees it: wine attaches its console to the pane's
// terminal, and the test reads the pane back and types into it.
//
//   WinePane pane("perimeter.exe");
//   ASSERT_TRUE(pane.WaitForCursorAfter("Enter width =  "));
//   pane.Type("5");
//   pane.Press("Enter");
//   EXPECT_EQ(pane.Row(0), "Enter width =  5");
//
// Every pane has a tmux server of its own (a private socket), which the
// destructor kills, and so does a watcher process should the test die first.  Every wait has a deadline.  The exit status comes from
// the shell that runs the program in the pane (tmux does not always reap a
// pane's process in time to report it).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace winetest {

using Seconds = std::chrono::duration<double>;

// Whether the Windows executables and wine are here; when not, the reason,
// in words for the test's skip message.
bool Available(std::string* why);

// The path of a Windows executable of the build (a program or a test
// executable, by file name); a name with a slash is a path already.
std::string ExePath(const std::string& name);

// Runs the executable under wine without a terminal, with its arguments
// (separated by blanks): no standard input and standard output into the file.  Gives the exit code, or -1 when it does
// not end within the deadline.
int RunRedirected(const std::string& exe, const std::string& arguments,
                  const std::string& outputPath);

class WinePane {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;

  // Starts the executable as the pane's own command, so that the cursor
  // starts at the top left, where wine's console assumes it.
  explicit WinePane(const std::string& exe, const std::string& arguments = "");
  ~WinePane();
  WinePane(const WinePane&) = delete;
  WinePane& operator=(const WinePane&) = delete;

  // The pane's rows as shown, trailing blanks removed.
  std::vector<std::string> Screen();
  std::string Row(int row);
  // The whole screen as one text, rows ended by "\n", for failure messages.
  std::string Text();

  // Waits until the text shows anywhere on the screen.
  bool WaitForText(const std::string& text, Seconds deadline = Seconds(20));
  // Waits until the text stands just before the cursor on the cursor's row
  // (a prompt's trailing blanks count, though the screen shows no blank).
  bool WaitForCursorAfter(const std::string& text, Seconds deadline = Seconds(20));
  // Waits until the screen has not changed for a while.
  void WaitForQuiet(Seconds quiet = Seconds(0.3), Seconds deadline = Seconds(5));

  // Types text literally; presses named tmux keys ("Enter", "Left", "BSpace").
  void Type(const std::string& text);
  void Press(const std::string& key);
  // Sends raw bytes, as a terminal would send them.
  void SendBytes(const std::string& bytes);

  // The exit code once the program has ended, or nothing at the deadline.
  std::optional<int> WaitForExit(Seconds deadline = Seconds(20));

 private:
  std::string Tmux(const std::vector<std::string>& arguments);
  // Waits, once, until wine's console has put the pane's terminal into raw
  // mode.  It may show the program's first output before that: keys typed
  // in between would be echoed by the terminal itself and their Enter
  // delivered as a line feed, which the program does not take as Enter.
  void WaitForRawTerminal(Seconds deadline = Seconds(20));

  std::string socket_;
  std::string status_;  // the file that receives the exit status
  int watcher_ = -1;    // the process that ends the server should we die
  bool raw_ = false;    // the pane's terminal was seen in raw mode
};

}  // namespace winetest
