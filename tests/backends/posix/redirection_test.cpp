// Redirected runs: standard input from a pipe or the null device is typed
// keys (LF, CR and CR LF each one Enter, escape sequences as on a terminal),
// and its end ends the program with status 0 and no report; standard output
// to a pipe is the teletype transcript.  Either side may be redirected alone.
#include <gtest/gtest.h>

#include <thread>

#include "pty_screen.h"

namespace ptytest {
namespace {

Options Redirected(Stream in, Stream out) {
  Options options;
  options.stdinFrom = in;
  options.stdoutTo = out;
  return options;
}

std::string RunWith(const std::string& input, Stream out = Stream::Pipe, int* exitCode = nullptr) {
  PtyScreen screen;
  EXPECT_TRUE(screen.Start(TestBinPath("dialogue_probe"), Redirected(Stream::Pipe, out)));
  screen.SendStdin(input);
  screen.CloseStdin();
  EXPECT_TRUE(screen.WaitForExit());
  if (exitCode != nullptr) *exitCode = screen.ExitCode();
  EXPECT_EQ(screen.TermSignal(), -1);
  return out == Stream::Pipe ? screen.StdoutBytes() : screen.Text();
}

TEST(Redirection, InputFromAPipeGivesATranscriptAndEndsWithStatus0) {
  int code = -1;
  // 5 Enter, a key for the pause, then an empty line, then the end.
  EXPECT_EQ(RunWith("5\nk\n", Stream::Pipe, &code),
            "Enter width =  5\r\nTwice = 10\r\nEnter width =  \r\n");
  EXPECT_EQ(code, 0);
}

TEST(Redirection, LineEndsOfEveryKindAreOneEnter) {
  EXPECT_EQ(RunWith("4\r\nk6\rk7\nk"),
            "Enter width =  4\r\nTwice = 8\r\n"
            "Enter width =  6\r\nTwice = 12\r\n"
            "Enter width =  7\r\nTwice = 14\r\n"
            "Enter width =  ");
}

TEST(Redirection, EscapeSequencesAndBackspacesDecodeAsOnATerminal) {
  // Left arrow, then 3 types over the 2; BS erases at the end of the line.
  EXPECT_EQ(RunWith("12\x1b[D3\nk19\b\b8\nk"),
            "Enter width =  12\b3\r\nTwice = 26\r\n"
            "Enter width =  19\b \b\b \b8\r\nTwice = 16\r\n"
            "Enter width =  ");
}

TEST(Redirection, ATranscriptHasNoWindowToWrapAt) {
  // One line of 152,729 digits: past the 16-bit columns twice, and no line
  // end of its own anywhere in it.
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(BinPath("naturals"), Redirected(Stream::Pipe, Stream::Pipe)));
  screen.SendStdin("32767\r");
  screen.CloseStdin();
  ASSERT_TRUE(screen.WaitForExit(20s));
  EXPECT_EQ(screen.ExitCode(), 0);
  std::string digits;
  for (int i = 1; i <= 32767; ++i) digits += std::to_string(i);
  const std::string expected = "Enter N =  32767\r\n" + digits + "\r\n";
  EXPECT_EQ(screen.StdoutBytes().size(), expected.size());
  EXPECT_TRUE(screen.StdoutBytes() == expected);
}

TEST(Redirection, GatheredOutputGoesOutWhenASignalEndsTheProgram) {
  // Written with no wait after it: still in the gathered bytes when the
  // signal comes.
  for (Stream in : {Stream::Pipe, Stream::Pty}) {
    PtyScreen screen;
    Options options = Redirected(in, Stream::Pipe);
    options.args = {"signal"};
    ASSERT_TRUE(screen.Start(TestBinPath("console_probe"), options)) << screen.Error();
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.TermSignal(), SIGTERM);
    EXPECT_EQ(screen.StdoutBytes(), "gathered");
    EXPECT_EQ(TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
  }
}

TEST(Redirection, ASignalWithTheTranscriptsReaderStalledGivesTheTerminalBack) {
  // Keys from the terminal, the transcript into a pipe that nobody reads
  // any more: the program blocks on it.  The signal still gives the
  // terminal back in full, and ends the program.
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(BinPath("naturals"), Redirected(Stream::Pty, Stream::Pipe))) << screen.Error();
  ASSERT_TRUE(screen.WaitFor([&] { return screen.StdoutBytes() == "Enter N =  "; }));
  ASSERT_TRUE(screen.PrivateModes()[1036]);
  screen.Send("32767\r");
  std::this_thread::sleep_for(300ms);  // the pipe fills, and stays full
  screen.Kill(SIGTERM);
  ASSERT_TRUE(screen.WaitForExitUnread(3s));
  EXPECT_EQ(screen.TermSignal(), SIGTERM);
  screen.Settle();
  EXPECT_FALSE(screen.PrivateModes()[1036]) << "Alt as ESC given back";
  EXPECT_FALSE(screen.PrivateModes()[-1]) << "the keypad given back";
  EXPECT_EQ(TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
}

TEST(Redirection, TheNullDeviceEndsAtOnce) {
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(TestBinPath("dialogue_probe"), Redirected(Stream::DevNull, Stream::Pipe)));
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 0);
  EXPECT_EQ(screen.StdoutBytes(), "Enter width =  ");
}

TEST(Redirection, AProgramWaitingOnAnOpenPipeSleeps) {
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(TestBinPath("dialogue_probe"), Redirected(Stream::Pipe, Stream::Pipe)));
  screen.SendStdin("3\n");
  // Now it waits for the key of the pause, with the pipe open.
  ASSERT_TRUE(screen.WaitFor([&] { return screen.StdoutBytes().find("Twice = 6") != std::string::npos; }));
  const long before = screen.CpuTicks();
  screen.Settle(1000ms, 1000ms);
  const long after = screen.CpuTicks();
  ASSERT_GE(before, 0);
  EXPECT_LE(after - before, 5) << "processor time used while waiting";
  screen.CloseStdin();
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 0);
}

TEST(Redirection, OutputToAPipeWithKeysFromTheTerminal) {
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(TestBinPath("dialogue_probe"), Redirected(Stream::Pty, Stream::Pipe)));
  ASSERT_TRUE(screen.WaitFor([&] { return !screen.StdoutBytes().empty(); }));
  screen.Send("21");
  screen.Send(keys::Backspace);
  screen.Send("2");
  screen.Send(keys::Enter);
  ASSERT_TRUE(screen.WaitFor([&] { return screen.StdoutBytes().find("Twice = 44") != std::string::npos; }));
  EXPECT_EQ(screen.StdoutBytes(), "Enter width =  21\b \b2\r\nTwice = 44\r\n");
  // The terminal shows nothing of it and is given back at the end.
  EXPECT_EQ(screen.Text().find_first_not_of("\n"), std::string::npos);
  screen.Send(keys::CtrlC);
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.TermSignal(), SIGINT);
  EXPECT_EQ(TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
}

TEST(Redirection, InputFromAPipeWithTheScreenOnTheTerminal) {
  PtyScreen screen;
  Options options = Redirected(Stream::Pipe, Stream::Pty);
  ASSERT_TRUE(screen.Start(TestBinPath("dialogue_probe"), options));
  screen.SendStdin("8\nk");
  screen.CloseStdin();
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 0);
  EXPECT_EQ(screen.Row(0), "Enter width =  8");
  EXPECT_EQ(screen.Row(1), "Twice = 16");
  EXPECT_EQ(screen.Row(2), "Enter width =");
  EXPECT_EQ(TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
  EXPECT_TRUE(screen.PrivateModes()[7]);
}

}  // namespace
}  // namespace ptytest
