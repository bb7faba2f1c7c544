// The console's output is never dropped and never lost in silence: a
// descriptor someone else made non-blocking is waited for, a pipe whose
// reader has gone ends the program by SIGPIPE once the terminal is given
// back, and any other failed write ends it with run-time error 101.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "pty_screen.h"

namespace ptytest {
namespace {

// Every natural number from 1 to n, one after another.
std::string Naturals(int n) {
  std::string digits;
  for (int i = 1; i <= n; ++i) digits += std::to_string(i);
  return digits;
}

TEST(LostOutput, AWriteThatFailsEndsTheProgramWithError101) {
  for (Stream out : {Stream::DevFull, Stream::Closed}) {
    SCOPED_TRACE(out == Stream::DevFull ? "/dev/full" : "closed");
    PtyScreen screen;
    Options options;
    options.stdinFrom = Stream::Pipe;
    options.stdoutTo = out;
    ASSERT_TRUE(screen.Start(BinPath("perimeter"), options)) << screen.Error();
    screen.SendStdin("5 3\r");
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.ExitCode(), 101);
    EXPECT_EQ(screen.TermSignal(), -1);
  }
}

TEST(LostOutput, APipeWhoseReaderHasGoneEndsTheProgramBySigpipe) {
  // As `yes 32767 | naturals | head -c 20`, and with keys from the terminal.
  for (Stream in : {Stream::Pipe, Stream::Pty}) {
    SCOPED_TRACE(in == Stream::Pipe ? "keys from a pipe" : "keys from the terminal");
    PtyScreen screen;
    Options options;
    options.stdinFrom = in;
    options.stdoutTo = Stream::Pipe;
    ASSERT_TRUE(screen.Start(BinPath("naturals"), options)) << screen.Error();
    ASSERT_TRUE(screen.WaitFor([&] { return screen.StdoutBytes().size() >= 10; }));
    screen.CloseStdout();
    if (in == Stream::Pipe) {
      screen.SendStdin("32767\r32767\r");
    } else {
      screen.Send("32767\r");
    }
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.TermSignal(), SIGPIPE);
    EXPECT_EQ(TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
    if (in == Stream::Pty) {
      EXPECT_FALSE(screen.PrivateModes()[1036]) << "the modes are undone";
    }
  }
}

TEST(LostOutput, AFilterPipelineCutShortByHeadEnds) {
  // Endless keys in, and the reader takes 20 bytes and goes: the program
  // must end with the pipeline, killed by SIGPIPE (status 141), not go on
  // answering into a pipe nobody reads.
  PtyScreen screen;
  Options options;
  options.args = {"-c", "yes 32767 | \"$0\" | head -c 20; echo \" ${PIPESTATUS[1]}\"", BinPath("naturals")};
  ASSERT_TRUE(screen.Start("/bin/bash", options)) << screen.Error();
  ASSERT_TRUE(screen.WaitForExit(10s)) << "the pipeline did not end";
  EXPECT_EQ(screen.ExitCode(), 0);
  EXPECT_EQ(screen.Row(0), "Enter N =  32767");
  EXPECT_EQ(screen.Row(1), "12 141");
}

TEST(LostOutput, ANonBlockingOutputWithAStalledReaderDropsNothing) {
  for (Stream out : {Stream::Pipe, Stream::Pty}) {
    SCOPED_TRACE(out == Stream::Pipe ? "pipe" : "terminal");
    PtyScreen screen;
    Options options;
    options.stdinFrom = Stream::Pipe;
    options.stdoutTo = out;
    options.nonBlockingOutput = true;
    ASSERT_TRUE(screen.Start(BinPath("naturals"), options)) << screen.Error();
    screen.SendStdin("32767\r");
    screen.CloseStdin();
    // The reader stalls: the program's writes find no room for a while.
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(screen.WaitForExit(20s));
    EXPECT_EQ(screen.ExitCode(), 0);
    // Then the pause, where the end of input ends the program.
    const std::string expected = "Enter N =  32767\r\n" + Naturals(32767) + "\r\n";
    if (out == Stream::Pipe) {
      EXPECT_EQ(screen.StdoutBytes().size(), expected.size());
      EXPECT_TRUE(screen.StdoutBytes() == expected);
      continue;
    }
    // On the terminal the numbers fill rows of 80 and scroll: scrollback
    // and screen together hold every digit.
    std::vector<std::string> rows = screen.Scrollback();
    for (int r = 0; r < screen.Rows(); ++r) rows.push_back(screen.Row(r));
    std::string shown;
    bool inNumbers = false;
    for (const std::string& row : rows) {
      if (row.starts_with("Enter N =")) {
        if (inNumbers) break;
        inNumbers = true;
        continue;
      }
      if (inNumbers) shown += row;
    }
    EXPECT_EQ(shown.size(), Naturals(32767).size());
    EXPECT_TRUE(shown == Naturals(32767)) << "digits lost or changed";
  }
}

}  // namespace
}  // namespace ptytest
