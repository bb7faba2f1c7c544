// The harness itself, driven with the system shell: what the child writes
// reaches the emulator with its colours, typed keys reach the child through
// the terminal's line discipline, queries are answered, and the exit status
// and terminating signal come back.
#include "pty_screen.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace ptytest {
namespace {

// The script becomes the argument of `-c`. Callers adjust the returned options further before
// Start.
Options Shell(const std::string& script) {
  Options options;
  options.args = {"-c", script};
  return options;
}

TEST(PtyScreen, ShowsOutputWithColoursAndTakesTypedLines) {
  PtyScreen screen;
  ASSERT_TRUE(screen.Start("/bin/sh", Shell("printf 'a\\033[31mred\\033[0m '; read x; echo \"got $x\"; exit 3")));
  // Awaits the prompt without its last blank, since Text() strips trailing blanks.
  ASSERT_TRUE(screen.WaitForText("ared"));
  EXPECT_EQ(screen.CellAt(0, 1).fg, Colour::Of(1));
  EXPECT_EQ(screen.CellAt(0, 0).fg, Colour{});
  screen.Send("hi");
  screen.Send(keys::Enter);
  ASSERT_TRUE(screen.WaitForText("got hi"));
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 3);
  // The "hi" here is the terminal's echo of the typed keys. Enter's echo moves to row 1, and the
  // newline after "got hi" leaves the cursor at row 2, column 0.
  EXPECT_EQ(screen.Row(0), "ared hi");
  EXPECT_EQ(screen.Row(1), "got hi");
  EXPECT_EQ(screen.Cursor(), (Position{2, 0}));
  EXPECT_EQ(TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
}

TEST(PtyScreen, AnswersTheCursorQueryFromTheStartPosition) {
  PtyScreen screen;
  // Raw mode lets dd read the answer without a newline, and -echo keeps it off the screen. The
  // 0-based cursor {4, 6} is reported 1-based as ESC [ 5 ; 7 R, exactly the six bytes dd takes.
  Options options = Shell("stty raw -echo; printf '\\033[6n'; dd bs=1 count=6 2>/dev/null | od -An -c; stty sane");
  options.cursor = {4, 6};
  options.prefill = {"$ earlier output"};
  ASSERT_TRUE(screen.Start("/bin/sh", options));
  ASSERT_TRUE(screen.WaitForText("[   5   ;   7   R"));
  EXPECT_EQ(screen.CursorQueries(), 1);
  EXPECT_EQ(screen.Row(0), "$ earlier output");
  ASSERT_TRUE(screen.WaitForExit());
}

TEST(PtyScreen, ReportsTheEndingSignalAndFollowsPrivateModes) {
  PtyScreen screen;
  // "ready" comes after the mode sequences, so seeing it means they have arrived. With exec, sleep
  // takes over the shell's process, so SIGTERM ends the very child being waited for.
  ASSERT_TRUE(screen.Start("/bin/sh", Shell("printf '\\033[?7l\\033[?1036h\\033=ready'; exec sleep 30")));
  ASSERT_TRUE(screen.WaitForText("ready"));
  auto modes = screen.PrivateModes();
  EXPECT_FALSE(modes.at(7));
  EXPECT_TRUE(modes.at(1036));
  EXPECT_TRUE(modes.at(-1));
  screen.Kill(SIGTERM);
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.TermSignal(), SIGTERM);
}

TEST(PtyScreen, KeepsLinesScrolledIntoTheScrollback) {
  PtyScreen screen;
  Options options = Shell("i=0; while [ $i -lt 6 ]; do echo line$i; i=$((i+1)); done");
  options.rows = 4;
  options.cols = 20;
  ASSERT_TRUE(screen.Start("/bin/sh", options));
  ASSERT_TRUE(screen.WaitForExit());
  // Six lines and the empty one after the last newline need seven rows; with four on screen, three
  // scroll off.
  EXPECT_EQ(screen.Scrollback(), (std::vector<std::string>{"line0", "line1", "line2"}));
  EXPECT_EQ(screen.Row(0), "line3");
}

TEST(PtyScreen, RedirectsEitherSide) {
  PtyScreen screen;
  Options options = Shell("cat; echo done >&2");
  options.stdinFrom = Stream::Pipe;
  options.stdoutTo = Stream::Pipe;
  ASSERT_TRUE(screen.Start("/bin/sh", options));
  screen.SendStdin("piped\n");
  // cat ends only at end of input; until then "done" is not written. That goes to standard error,
  // which is still the terminal.
  screen.CloseStdin();
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.StdoutBytes(), "piped\n");
  EXPECT_EQ(screen.Row(0), "done");
}

}  // namespace
}  // namespace ptytest
