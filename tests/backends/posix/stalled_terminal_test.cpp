// A terminal that does not behave: it takes no output, its descriptors
// cannot be polled, its answers come late or twice, it was opened
// write-only, or keys are typed while the program gives it back.  The
// program still ends as it should, the terminal is given back, and no
// answer of the terminal reaches whoever reads it next.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <thread>
#include <vector>

#include "pty_screen.h"

namespace ptytest {
namespace {

// A short run while answers may still arrive: the probe that waits for a
// typed key, given one once the terminal has been quiet for `quiet`; or the
// dialogue with its keys from a pipe, given a width and a key at the pause.
void RunWhileAnswersArrive(PtyScreen& screen, const Options& options, bool typed,
                           Millis quiet) {
  Options run = options;
  if (typed) {
    run.args = {"wait"};
    ASSERT_TRUE(screen.Start(TestBinPath("console_probe"), run)) << screen.Error();
    ASSERT_TRUE(screen.WaitForText("ready", 3s));
    screen.Settle(quiet, 800ms);
    EXPECT_EQ(screen.Row(1), "") << "an answer was taken as a key";
    screen.Send("x");
    ASSERT_TRUE(screen.WaitForExit(5s));
    EXPECT_EQ(screen.ExitCode(), 5);
  } else {
    run.stdinFrom = Stream::Pipe;
    ASSERT_TRUE(screen.Start(TestBinPath("dialogue_probe"), run)) << screen.Error();
    ASSERT_TRUE(screen.WaitForText("Enter width =", 3s));
    screen.Settle(quiet, 800ms);
    screen.SendStdin("8\nk");
    screen.CloseStdin();
    ASSERT_TRUE(screen.WaitForExit(5s));
    EXPECT_EQ(screen.ExitCode(), 0);
  }
}

void ExpectTermiosGivenBack(const PtyScreen& screen) {
  EXPECT_EQ(TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
}

// The rows that show something, top to bottom.
std::vector<std::string> Shown(const PtyScreen& screen) {
  std::vector<std::string> rows;
  for (int row = 0; row < screen.Rows(); ++row) {
    if (!screen.Row(row).empty()) rows.push_back(screen.Row(row));
  }
  return rows;
}

// After the exit: every answer still held by the terminal has gone out,
// and none waits in its input for the shell to read.
void ExpectNoAnswerLeft(PtyScreen& screen) {
  ASSERT_TRUE(screen.WaitFor([&] { return screen.HeldAnswers() == 0; }));
  screen.Settle(100ms, 1000ms);
  EXPECT_EQ(screen.PendingInput(), 0) << "bytes left for the shell";
}

TEST(StalledTerminal, ATerminatingSignalEndsTheProgramWhileTheTerminalTakesNoOutput) {
  struct Case {
    int signal;
    bool flowStopped;  // tcflow(TCOOFF); otherwise the reader stops reading
  };
  for (const Case& c : {Case{SIGTERM, true}, Case{SIGINT, true}, Case{SIGQUIT, true}, Case{SIGHUP, true},
                        Case{SIGTERM, false}, Case{SIGHUP, false}}) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.flowStopped ? ", output stopped" : ", reader stopped"));
    PtyScreen screen;
    ASSERT_TRUE(screen.Start(BinPath("naturals"))) << screen.Error();
    ASSERT_TRUE(screen.WaitForText("Enter N ="));
    screen.Send("32767\r");
    ASSERT_TRUE(screen.WaitFor([&] { return screen.Transcript().size() > 1000; }));
    if (c.flowStopped) screen.StopOutput(true);
    // The program now waits in a write that cannot finish.
    std::this_thread::sleep_for(300ms);
    screen.Kill(c.signal);
    ASSERT_TRUE(screen.WaitForExitUnread(3s)) << "still running";
    EXPECT_EQ(screen.TermSignal(), c.signal);
    ExpectTermiosGivenBack(screen);
    screen.StopOutput(false);
  }
}

TEST(StalledTerminal, AStopWhileTheTerminalTakesNoOutputStillStopsAndASignalThenEndsIt) {
  // kill -TSTP while the terminal's output is stopped: the stop's undo of
  // the modes cannot go out, and its handler blocks every signal.  The
  // program stops all the same, and a shell's kill (the signal, then a
  // continue) ends it.
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(BinPath("naturals"))) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("Enter N ="));
  screen.Send("32767\r");
  ASSERT_TRUE(screen.WaitFor([&] { return screen.Transcript().size() > 1000; }));
  screen.StopOutput(true);
  std::this_thread::sleep_for(300ms);
  screen.Kill(SIGTSTP);
  EXPECT_TRUE(screen.WaitFor([&] { return screen.Stopped(); }, 3s)) << "the stop did not stop it";
  screen.Kill(SIGTERM);
  screen.Kill(SIGCONT);
  ASSERT_TRUE(screen.WaitForExitUnread(3s)) << "still running";
  EXPECT_EQ(screen.TermSignal(), SIGTERM);
  ExpectTermiosGivenBack(screen);
  screen.StopOutput(false);
}

TEST(StalledTerminal, ATerminatingSignalEndsTheProgramSoonWhateverTheTerminalDoes) {
  // The program waits for a key; its terminal's reader has stalled, so its
  // last query goes out but no answer comes.  The signal still ends it
  // within the way out's bound for output, far from the second that the
  // other exits give the answers.
  for (int signal : {SIGTERM, SIGINT, SIGQUIT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    PtyScreen screen;
    ASSERT_TRUE(screen.Start(BinPath("naturals"))) << screen.Error();
    ASSERT_TRUE(screen.WaitForText("Enter N ="));
    screen.Settle(100ms, 500ms);
    screen.Kill(signal);
    ASSERT_TRUE(screen.WaitForExitUnread(600ms)) << "still running";
    EXPECT_EQ(screen.TermSignal(), signal);
    ExpectTermiosGivenBack(screen);
  }
}

TEST(StalledTerminal, ATerminalClosedWhileTheProgramDrawsEndsItAsAClosedConsole) {
  // With SIGHUP ignored (nohup) the drawing meets a terminal that is gone:
  // the program ends as when its console is closed, status 0, no report.
  PtyScreen screen;
  Options options;
  options.ignoreHangup = true;
  ASSERT_TRUE(screen.Start(BinPath("naturals"), options)) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("Enter N ="));
  screen.Send("32767\r");
  ASSERT_TRUE(screen.WaitFor([&] { return screen.Transcript().size() > 1000; }));
  screen.Hangup();
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 0);
}

TEST(StalledTerminal, InputThatCannotBeWaitedForIsStillReadToItsEnd) {
  // ulimit -n 0: no descriptor may be polled.  The keys are read all the
  // same (by blocking reads), typed or from a pipe: the dialogue goes on,
  // and the token that is no number ends it with its report and 106.  The
  // terminal is asked nothing whose answer could not be waited for.
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "keys typed" : "keys from a pipe");
    PtyScreen screen;
    Options options;
    options.openFiles = 0;
    if (!typed) options.stdinFrom = Stream::Pipe;
    ASSERT_TRUE(screen.Start(BinPath("perimeter"), options)) << screen.Error();
    if (typed) {
      ASSERT_TRUE(screen.WaitForText("Enter width ="));
      screen.Send("5\r");
      ASSERT_TRUE(screen.WaitForText("Enter height ="));
      screen.Send("3\r");
      ASSERT_TRUE(screen.WaitForText("Perimeter = 16"));
      screen.Send("k");
      ASSERT_TRUE(screen.WaitFor([&] { return Shown(screen).size() == 4; })) << screen.Text();
      screen.Send("x\r");
    } else {
      screen.SendStdin("5\n3\nkx\n");
      screen.CloseStdin();
    }
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.ExitCode(), 106);
    // Unasked, the cursor is taken to be at the start of the bottom row.
    const std::vector<std::string> rows = Shown(screen);
    ASSERT_GE(rows.size(), 5u) << screen.Text();
    EXPECT_EQ(rows[0], "Enter width =  5");
    EXPECT_EQ(rows[1], "Enter height =  3");
    EXPECT_EQ(rows[2], "Perimeter = 16");
    EXPECT_EQ(rows[3], "Enter width =  x");
    EXPECT_EQ(rows[4].rfind("Runtime error 106 at $", 0), 0u) << screen.Text();
    EXPECT_EQ(screen.DeviceQueries(), 0);
    ExpectTermiosGivenBack(screen);
    EXPECT_TRUE(screen.PrivateModes()[7]) << "autowrap on again";
    ExpectNoAnswerLeft(screen);
  }
}

TEST(StalledTerminal, ATerminalOpenedWriteOnlyIsAskedWhereItsAnswersCanBeRead) {
  // printf '5 3\r' | perimeter > /dev/tty
  PtyScreen screen;
  Options options;
  options.stdinFrom = Stream::Pipe;
  options.stdoutTo = Stream::PtyWriteOnly;
  options.prefill = {"$ perimeter"};
  options.cursor = {1, 0};
  ASSERT_TRUE(screen.Start(BinPath("perimeter"), options)) << screen.Error();
  screen.SendStdin("5 3\r");
  screen.CloseStdin();
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 0);
  // Asked, answered and read: the dialogue starts where the cursor stood.
  EXPECT_EQ(screen.CursorQueries(), 1);
  EXPECT_EQ(screen.Row(1), "Enter width =  5 3");
  EXPECT_EQ(screen.Row(2), "Enter height =  Perimeter = 16");
  ExpectTermiosGivenBack(screen);
  ExpectNoAnswerLeft(screen);
}

TEST(StalledTerminal, AnswersThatComeLateOrTwiceAreTakenBeforeTheExitAndSilenceIsNotWaitedFor) {
  enum class Answers { Late, Twice, None };
  struct Case {
    const char* what;
    Answers answers;  // late: every answer 0.6 s after its query
    bool keysFromTerminal;
  };
  for (const Case& c : {Case{"late, keys from a pipe", Answers::Late, false},
                        Case{"late, keys typed", Answers::Late, true},
                        Case{"twice, keys from a pipe", Answers::Twice, false},
                        Case{"twice, keys typed", Answers::Twice, true},
                        Case{"none, keys from a pipe", Answers::None, false},
                        Case{"none, keys typed", Answers::None, true}}) {
    SCOPED_TRACE(c.what);
    PtyScreen screen;
    Options options;
    if (c.answers == Answers::Late) options.lateAnswers = 600ms;
    options.answerTwice = c.answers == Answers::Twice;
    options.answerQueries = c.answers != Answers::None;
    // The answers (late ones, or the second of each) arrive while the
    // program runs: answers, not keys; unread where the keys come from a
    // pipe.
    RunWhileAnswersArrive(screen, options, c.keysFromTerminal, 800ms);
    if (::testing::Test::HasFatalFailure()) return;
    // Nothing came within the start-up wait, nor since: the exit asks
    // nothing more, so it waits for nothing.
    if (c.answers == Answers::None) {
      EXPECT_EQ(screen.DeviceQueries(), 1) << "the start-up's DA1 only";
    }
    ExpectTermiosGivenBack(screen);
    ExpectNoAnswerLeft(screen);
  }
}

TEST(StalledTerminal, ATerminalSeenToAnswerTwiceIsWaitedForTwiceAtTheExit) {
  // Every answer comes again 50 ms after the first: after the start-up's
  // answers, and after the exit's.  The repeats seen while the program runs
  // are answers, not keys, and the exit waits for the second answer to its
  // last query too, so that it does not reach the shell.
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "keys typed" : "keys from a pipe");
    PtyScreen screen;
    Options options;
    options.answerTwice = true;
    options.repeatAfter = 50ms;
    RunWhileAnswersArrive(screen, options, typed, 300ms);
    if (::testing::Test::HasFatalFailure()) return;
    ExpectTermiosGivenBack(screen);
    ExpectNoAnswerLeft(screen);
  }
}

TEST(StalledTerminal, KeysTypedWhileTheProgramExitsDoNotSignalIt) {
  // Ctrl+\ and Ctrl+Z typed all along the exit: once the terminal is its
  // own again they are the quit and suspend characters, and must neither
  // kill nor stop the process on its way out.
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    PtyScreen screen;
    Options options;
    options.args = {"wait"};
    ASSERT_TRUE(screen.Start(TestBinPath("console_probe"), options)) << screen.Error();
    ASSERT_TRUE(screen.WaitForText("ready"));
    screen.Send("x");
    screen.TypeUntilExit(std::string(keys::CtrlBackslash) + keys::CtrlZ);
    EXPECT_FALSE(screen.Stopped());
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.ExitCode(), 5);
    EXPECT_EQ(screen.TermSignal(), -1);
  }
}

}  // namespace
}  // namespace ptytest
