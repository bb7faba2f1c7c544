// The terminal is given back as found on every way out: its termios equal
// those before the start, autowrap is on, the keyboard modes are
// undone, the colours are the terminal's own, and the answers it still owed
// were taken before the exit.  A signal still ends the program as that
// signal.
#include <gtest/gtest.h>
#include <signal.h>

#include "pty_screen.h"

namespace ptytest {
namespace {

void ExpectGivenBack(PtyScreen& screen) {
  EXPECT_EQ(TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
  auto modes = screen.PrivateModes();
  EXPECT_TRUE(modes.count(7) && modes[7]) << "autowrap on";
  EXPECT_TRUE(modes.count(1036) && !modes[1036]) << "Alt sends ESC undone";
  EXPECT_TRUE(modes.count(-1) && !modes[-1]) << "numeric keypad again";
  // Two DA1 queries: the start-up one and the one that drains at the exit.
  EXPECT_EQ(screen.DeviceQueries(), 2);
  // What a shell writes now wraps and shows in the terminal's colours.
  screen.FeedEmulator("\x1b[20;1H" + std::string(85, 'w'));
  EXPECT_EQ(screen.Row(20), "wwwww");
  EXPECT_EQ(screen.CellAt(20, 0).fg, Colour{});
  EXPECT_EQ(screen.CellAt(20, 0).bg, Colour{});
}

// The probe, started with `options`, waiting for a key once it shows
// "ready".
void StartWaitingProbe(PtyScreen& screen, Options options = {}) {
  options.args = {"wait"};
  ASSERT_TRUE(screen.Start(TestBinPath("console_probe"), options)) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("ready"));
}

struct Way {
  const char* what;
  std::function<void(PtyScreen&)> leave;
  int exitCode;
  int signal;
};

TEST(TerminalRestore, EveryWayOutGivesTheTerminalBack) {
  const std::vector<Way> ways = {
      {"normal exit", [](PtyScreen& s) { s.Send("x"); }, 5, -1},
      {"Ctrl+C", [](PtyScreen& s) { s.Send(keys::CtrlC); }, -1, SIGINT},
      {"SIGTERM", [](PtyScreen& s) { s.Kill(SIGTERM); }, -1, SIGTERM},
      {"SIGHUP", [](PtyScreen& s) { s.Kill(SIGHUP); }, -1, SIGHUP},
      {"SIGQUIT", [](PtyScreen& s) { s.Kill(SIGQUIT); }, -1, SIGQUIT},
      {"fatal fault", [](PtyScreen& s) { s.Send("f"); }, -1, SIGSEGV},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    PtyScreen screen;
    ASSERT_NO_FATAL_FAILURE(StartWaitingProbe(screen));
    // Raw while running, with autowrap on.
    EXPECT_EQ(screen.CurrentTermios().c_lflag & ICANON, 0u);
    EXPECT_TRUE(screen.PrivateModes()[7]);
    way.leave(screen);
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.ExitCode(), way.exitCode);
    EXPECT_EQ(screen.TermSignal(), way.signal);
    ExpectGivenBack(screen);
  }
}

TEST(TerminalRestore, AClosedTerminalEndsTheProgram) {
  // By SIGHUP; and with SIGHUP ignored, by the end of its input, status 0.
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGHUP ignored" : "SIGHUP");
    PtyScreen screen;
    Options options;
    options.ignoreHangup = ignored;
    ASSERT_NO_FATAL_FAILURE(StartWaitingProbe(screen, options));
    screen.Hangup();
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.TermSignal(), ignored ? -1 : SIGHUP);
    EXPECT_EQ(screen.ExitCode(), ignored ? 0 : -1);
  }
}

TEST(TerminalRestore, SignalsIgnoredAtTheStartStayIgnored) {
  PtyScreen screen;
  Options options;
  options.ignoreInterrupts = true;
  ASSERT_NO_FATAL_FAILURE(StartWaitingProbe(screen, options));
  screen.Kill(SIGINT);
  screen.Kill(SIGQUIT);
  EXPECT_FALSE(screen.WaitForExit(300ms));
  screen.Kill(SIGTERM);
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.TermSignal(), SIGTERM);
  ExpectGivenBack(screen);
}

TEST(TerminalRestore, AStopGivesTheTerminalBackAndTheContinueTakesItAgain) {
  PtyScreen screen;
  ASSERT_NO_FATAL_FAILURE(StartWaitingProbe(screen));
  screen.Kill(SIGTSTP);
  ASSERT_TRUE(screen.WaitFor([&] { return screen.Stopped(); }));
  EXPECT_EQ(TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
  screen.Settle(50ms);
  EXPECT_TRUE(screen.PrivateModes()[7]);
  screen.Kill(SIGCONT);
  EXPECT_TRUE(screen.WaitFor([&] { return (screen.CurrentTermios().c_lflag & ICANON) == 0; }));
  EXPECT_TRUE(screen.WaitFor([&] { return screen.PrivateModes()[1036]; }));
  // Keys work again, and the exit gives the terminal back once more.
  screen.Send("k");
  EXPECT_TRUE(screen.WaitForText("key"));
  screen.Send("x");
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 5);
  EXPECT_EQ(TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
  EXPECT_TRUE(screen.PrivateModes()[7]);
}

TEST(TerminalRestore, BackFromAStopTheDialogueGoesOnWithItsScreenDrawnAgain) {
  // Stopped at the prompt, the shell says so, leaves its colours on and
  // its cursor below, and is told fg; the dialogue goes on in its own rows
  // and colours, what the shell wrote over them is gone, and the lines
  // above the start are the shell's as before.
  struct Case {
    const char* what;
    int startRow;
  };
  for (const Case& c : {Case{"from the top", 0}, Case{"below the shell's lines", 3}}) {
    SCOPED_TRACE(c.what);
    PtyScreen screen;
    Options options;
    options.cursor = {c.startRow, 0};
    for (int r = 0; r < c.startRow; ++r) options.prefill.push_back("earlier " + std::to_string(r));
    ASSERT_TRUE(screen.Start(TestBinPath("dialogue_probe"), options)) << screen.Error();
    ASSERT_TRUE(screen.WaitForText("Enter width ="));
    screen.Send("1");
    ASSERT_TRUE(screen.WaitForText("Enter width =  1"));
    screen.Kill(SIGTSTP);
    ASSERT_TRUE(screen.WaitFor([&] { return screen.Stopped(); }));
    screen.WriteAsShell("\r\n[1]+  Stopped                 dialogue_probe\r\n\x1b[1;32m$ fg\r\ndialogue_probe\r\n");
    screen.Settle(50ms);
    screen.Kill(SIGCONT);
    ASSERT_TRUE(screen.WaitFor([&] { return (screen.CurrentTermios().c_lflag & ICANON) == 0; }));
    screen.Send("2\r");
    ASSERT_TRUE(screen.WaitForText("Twice = 24"));
    screen.Settle(50ms);
    for (int r = 0; r < c.startRow; ++r) EXPECT_EQ(screen.Row(r), "earlier " + std::to_string(r));
    EXPECT_EQ(screen.Row(c.startRow), "Enter width =  12");
    EXPECT_EQ(screen.Row(c.startRow + 1), "Twice = 24");
    for (int r = c.startRow + 2; r < screen.Rows(); ++r) EXPECT_EQ(screen.Row(r), "") << "row " << r;
    EXPECT_EQ(screen.Cursor(), (Position{c.startRow + 2, 0}));
    for (int col : {0, 15, 16}) {
      EXPECT_EQ(screen.CellAt(c.startRow, col).fg, Colour{}) << "column " << col;
      EXPECT_FALSE(screen.CellAt(c.startRow, col).bold) << "column " << col;
    }
    EXPECT_FALSE(screen.CellAt(c.startRow + 1, 0).bold);
    // The pause takes a key, and the next prompt follows below.
    screen.Send("k");
    ASSERT_TRUE(screen.WaitFor([&] { return screen.Row(c.startRow + 2) == "Enter width ="; }));
  }
}

TEST(TerminalRestore, BackFromAStopWhileDrawingTheScreenIsDrawnAgainAtOnce) {
  // A program that draws for ever and never waits for a key.
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(TestBinPath("drawing_probe"))) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("drawing"));
  screen.Kill(SIGTSTP);
  ASSERT_TRUE(screen.WaitFor([&] { return screen.Stopped(); }));
  screen.WriteAsShell("\x1b[H\x1b[7mthe shell\r\n\r\n$ fg\r\n");
  screen.Settle(50ms);
  ASSERT_EQ(screen.Row(0), "the shell");
  screen.Kill(SIGCONT);
  EXPECT_TRUE(screen.WaitFor([&] { return screen.Row(0) == "drawing" && !screen.CellAt(0, 0).reverse; }))
      << screen.Text();
  EXPECT_EQ(screen.Row(3), "");
}

TEST(TerminalRestore, AnswersThatComeLateAreTakenBeforeTheTerminalIsGivenBack) {
  // A terminal whose DA1 answers come 100 ms after the query: those of
  // start-up and of the exit's drain must both be read while the echo is
  // still off, or the tty would echo one onto the screen after the exit.
  struct Case {
    const char* what;
    const char* probe;
    Options options;
    std::function<void(PtyScreen&)> run;
    const char* lastRow;
    int exitCode;
  };
  Options pipeIn;
  pipeIn.stdinFrom = Stream::Pipe;
  Options keysIn;
  keysIn.args = {"wait"};
  const std::vector<Case> cases = {
      {"keys from a pipe", "dialogue_probe", pipeIn,
       [](PtyScreen& s) {
         ASSERT_TRUE(s.WaitForText("Enter width ="));
         s.SendStdin("8\nk");
         s.CloseStdin();
       },
       "Enter width =  $", 0},
      {"keys from the terminal", "console_probe", keysIn,
       [](PtyScreen& s) {
         ASSERT_TRUE(s.WaitForText("ready"));
         s.Send("x");
       },
       "ready$", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyScreen screen;
    Options options = c.options;
    options.lateDeviceAttributes = 100ms;
    ASSERT_TRUE(screen.Start(TestBinPath(c.probe), options)) << screen.Error();
    c.run(screen);
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.ExitCode(), c.exitCode);
    ASSERT_TRUE(screen.WaitFor([&] { return screen.HeldAnswers() == 0; }));
    // The shell's prompt comes after whatever the tty echoes.
    screen.WriteAsShell("$");
    ASSERT_TRUE(screen.WaitForText("$"));
    int last = screen.Rows() - 1;
    while (last > 0 && screen.Row(last).empty()) --last;
    EXPECT_EQ(screen.Row(last), c.lastRow) << screen.Text();
    EXPECT_EQ(TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
  }
}

}  // namespace
}  // namespace ptytest
