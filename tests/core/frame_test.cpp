// The program frame seen from outside: the frame scenarios run as real
// executables with standard output on a pipe, a terminal or the null
// device; their report, exit code and module table are checked there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "code_address.h"
#include "pty_screen.h"

namespace {

using ptytest::Options;
using ptytest::PtyScreen;
using ptytest::Stream;

// Runs the frame scenarios as separate executables and judges them by output bytes, exit code and
// the source lines their addresses resolve to. Most tests go through RunCase, which feeds standard
// input, waits for the end and returns a CaseRun; Lines and Report then cut the output into lines
// for comparison. SourceLineOf and LineOfMarker work as a pair: one turns a reported address into
// file and line, the other finds the line where the scenario is marked to fail. Tests that need
// shell limits, screen positions or a special signal state start the process themselves.
struct CaseRun {
  std::string out;         // standard output when it is a pipe
  std::string transcript;  // what reached the terminal
  int exitCode = -1;
};

// A failed start or a program that does not end is recorded as a non-fatal failure, and the caller
// still gets a CaseRun, with exitCode at -1 and empty texts. Callers therefore assert the number
// of lines before they index into them.
CaseRun RunCase(const std::string& name, Stream stdoutTo, const std::string& input = "") {
  PtyScreen screen;
  Options options;
  options.stdoutTo = stdoutTo;
  options.stdinFrom = Stream::Pipe;
  CaseRun run;
  if (!screen.Start(ptytest::TestBinPath("frame_" + name), options)) {
    ADD_FAILURE() << screen.Error();
    return run;
  }
  screen.SendStdin(input);
  // Closing after sending gives the program its end of input; the read_echo scenario loops until
  // it sees that and would otherwise wait for more.
  screen.CloseStdin();
  if (!screen.WaitForExit()) {
    ADD_FAILURE() << "frame_" << name << " did not end";
    return run;
  }
  run.out = screen.StdoutBytes();
  run.transcript = screen.Transcript();
  run.exitCode = screen.ExitCode();
  return run;
}

// Splits at CR LF only, so a lone line feed stays inside its line. A final CR LF adds no empty
// element: "a\r\n\r\n" gives "a" and "", while "a\r\nb" gives "a" and "b". An empty last element
// thus stands for a blank line really written.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));  // unterminated rest
  return lines;
}

size_t Count(const std::string& text, char c) { return std::count(text.begin(), text.end(), c); }

// The report's lines from "Runtime error" on.
std::vector<std::string> Report(const std::string& out) {
  std::vector<std::string> lines = Lines(out);
  // Without a heading the search stops at the end and the result is an empty vector.
  auto first = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Runtime error ", 0) == 0; });
  return std::vector<std::string>(first, lines.end());
}

const std::regex kAddressLine("  \\$[0-9A-F]{8}");

TEST(Frame, AnErrorInTheBodyGivesTheFourLineReportAndItsNumber) {
  struct Case {
    const char* name;
    int number;
    std::string input;
  };
  // Each input or value fails in its own way: 40000 is above 32767, 2147483647 + 1 overflows,
  // "12abc" is a token that is no number, and RunError(3) names its code directly.
  const Case cases[] = {
      {"range", 201, ""},
      {"overflow", 215, ""},
      {"io_error", 106, "12abc\n"},
      {"run_error", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseRun run = RunCase(c.name, Stream::Pipe, c.input);
    EXPECT_EQ(run.exitCode, c.number);
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    const std::regex first("Runtime error " + std::to_string(c.number) + " at \\$([0-9A-F]{8})");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, first)) << lines[0];
    // The first line under the heading repeats the heading's address; the next one must differ,
    // because it belongs to the caller of the body.
    EXPECT_EQ(lines[1], "  $" + m[1].str());
    EXPECT_TRUE(std::regex_match(lines[2], kAddressLine)) << lines[2];
    EXPECT_NE(lines[2], lines[1]);
    EXPECT_EQ(lines[3], "");
    // The blank closing line means two CR LF pairs in a row. The check for four lines above
    // guarantees that there are at least four bytes to take.
    EXPECT_EQ(run.out.substr(run.out.size() - 4), "\r\n\r\n");
  }
}

// Both scenarios install the same hook, so its silence in run_error comes from the way the error
// is raised and not from a missing hook. The hook writes to standard error, which arrives in the
// transcript while standard output goes to the pipe.
TEST(Frame, TheErrorHookSeesRaisedErrorsButNotRunError) {
  EXPECT_NE(RunCase("range", Stream::Pipe).transcript.find("error proc 201"), std::string::npos);
  EXPECT_EQ(RunCase("run_error", Stream::Pipe).transcript.find("error proc"), std::string::npos);
}

TEST(Frame, OnATerminalTheReportShowsLineByLine) {
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(ptytest::TestBinPath("frame_overflow"))) << screen.Error();
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 215);
  EXPECT_TRUE(std::regex_match(screen.Row(0), std::regex("Runtime error 215 at \\$[0-9A-F]{8}")))
      << screen.Text();
  // "Runtime error 215 at " is 21 characters long, so the rest of row 0 is the address with its
  // dollar sign.
  EXPECT_EQ(screen.Row(1), "  " + screen.Row(0).substr(21));
  EXPECT_TRUE(std::regex_match(screen.Row(2), kAddressLine));
  EXPECT_EQ(screen.Row(3), "");
  // Four finished lines, the blank one included, fill rows 0 to 3 and leave the cursor at the
  // start of row 4.
  EXPECT_EQ(screen.Cursor(), (ptytest::Position{4, 0}));
}

// Runs addr2line on an executable; returns "file:line" of the address.
std::string SourceLineOf(const std::string& executable, const std::string& address) {
  const testsupport::SourcePlace place = testsupport::LookUpAddress(executable, address);
  const size_t slash = place.file.rfind('/');
  const std::string file = slash == std::string::npos ? place.file : place.file.substr(slash + 1);
  return file + ":" + std::to_string(place.line);
}

// Counts from 1, as addr2line does, and returns -1 if no line carries the marker. The marker is a
// comment on the failing statement's own line, so check, call and comment must stay together on
// one line in the scenario source; a reformatting that splits them breaks the comparison.
int LineOfMarker(const std::string& marker) {
  std::ifstream source(FRAME_CASES_SOURCE);
  std::string text;
  for (int number = 1; std::getline(source, text); ++number)
    if (text.find("// fails here: " + marker) != std::string::npos) return number;
  return -1;
}

TEST(Frame, TheReportedAddressNamesTheFailingStatement) {
  for (const char* name : {"range", "overflow", "io_error", "run_error"}) {
    SCOPED_TRACE(name);
    // Only io_error reads this input, and "xyz" is no number; the other scenarios ignore it.
    CaseRun run = RunCase(name, Stream::Pipe, "xyz\n");
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 3u);
    const std::string executable = ptytest::TestBinPath(std::string("frame_") + name);
    // Three characters are skipped, the two blanks and the dollar sign, which leaves the bare
    // hexadecimal digits that SourceLineOf expects.
    EXPECT_EQ(SourceLineOf(executable, lines[1].substr(3)),
              "frame_cases.cpp:" + std::to_string(LineOfMarker(name)));
    // The body was called by the frame's own start-up.
    EXPECT_EQ(SourceLineOf(executable, lines[2].substr(3)).rfind("body_stack.cpp:", 0), 0u);
  }
}

// With an address-space limit that leaves no room for the body's own stack
// (but enough to run), the body runs on the process stack; its frame record
// still links to nil, so the walk ends at the body as on its own stack.
TEST(Frame, WithoutRoomForItsOwnStackTheBodyStillEndsTheWalk) {
  const std::string executable = ptytest::TestBinPath("frame_range");
  PtyScreen screen;
  Options options;
  options.stdoutTo = Stream::Pipe;
  options.stdinFrom = Stream::Pipe;
  // The shell sets the limit, in units of 1024 bytes and so 8 MiB here, and exec then replaces it
  // with the scenario. The limit is inherited, and the exit code seen below is the scenario's own.
  options.args = {"-c", "ulimit -v 8192 && exec '" + executable + "'"};
  ASSERT_TRUE(screen.Start("/bin/sh", options)) << screen.Error();
  screen.CloseStdin();
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 201);
  const std::vector<std::string> lines = Lines(screen.StdoutBytes());
  // Heading, failing address, one caller and the blank line: a walk that ran on into the process
  // start-up would add lines here.
  ASSERT_EQ(lines.size(), 4u) << screen.StdoutBytes();
  EXPECT_EQ(lines[0].rfind("Runtime error 201 at $", 0), 0u);
  EXPECT_EQ(SourceLineOf(executable, lines[2].substr(3)).rfind("body_stack.cpp:", 0), 0u);
  EXPECT_EQ(lines[3], "");
}

TEST(Frame, HaltEndsWithItsCodeAndWritesNoReport) {
  // On a pipe the bytes are compared as they are; on a terminal the text is taken from the
  // transcript, with control sequences removed first.
  for (Stream to : {Stream::Pipe, Stream::Pty}) {
    CaseRun run = RunCase("halt", to);
    EXPECT_EQ(run.exitCode, 7);
    const std::string seen =
        to == Stream::Pipe ? run.out : ptytest::WithoutControlSequences(run.transcript);
    // Nothing before the body's own line: start-up writes nothing to see.
    EXPECT_EQ(seen.rfind("before halt", 0), 0u) << seen;
    EXPECT_EQ(seen.find("Runtime error"), std::string::npos);
  }
}

TEST(Frame, AWriteToAPipeWithoutReaderFailsAndDoesNotKillTheProgram) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  // SIGPIPE at its default, whatever the test runner does with it: the
  // helper gives every child the default signals.
  const testsupport::CommandResult run = testsupport::Run(
      {.argv = {ptytest::TestBinPath("frame_halt")}, .deadline = testsupport::Seconds(60), .outputFd = fds[1],
       .keepErrors = false});
  close(fds[1]);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.signal, 0) << "ended by signal " << run.signal;
  EXPECT_EQ(run.status, 7);  // the flush at exit failed, Halt's code stays
}

TEST(Frame, TheBacktraceIsCutAt9LinesOnADeviceAnd257Otherwise) {
  struct Case {
    Stream to;
    size_t lines;
  };
  // The scenario recurses 300 levels deep, more than either limit, so the limit ends the walk and
  // not the end of the chain.
  for (const Case& c : {Case{Stream::Pipe, 257}, Case{Stream::Pty, 9}, Case{Stream::DevNull, 9}}) {
    SCOPED_TRACE(c.lines);
    CaseRun run = RunCase("deep", c.to);
    EXPECT_EQ(run.exitCode, 201);
    // The test's backtrace formatter marks each call on standard error:
    // one for the address line, one per backtrace line.
    EXPECT_EQ(Count(run.transcript, '#'), c.lines + 1);
    // Only the pipe delivers the report by itself: on the terminal the '#' marks are mixed into
    // it, and the null device keeps nothing.
    if (c.to == Stream::Pipe) {
      std::vector<std::string> report = Report(run.out);
      // The three extra lines are the heading, the failing address and the closing blank line, so
      // 257 backtrace lines make a report of 260.
      ASSERT_EQ(report.size(), c.lines + 3);
      for (size_t i = 1; i + 1 < report.size(); ++i)
        EXPECT_TRUE(std::regex_match(report[i], kAddressLine)) << i << ": " << report[i];
      EXPECT_EQ(report.back(), "");
    }
  }
}

TEST(Frame, ADamagedFrameChainEndsTheBacktraceQuietly) {
  // The damaged link of the second record either points down the stack or
  // into memory that faults when the walk reads it.
  for (const char* name : {"damaged_downward", "damaged_unmapped"}) {
    SCOPED_TRACE(name);
    CaseRun run = RunCase(name, Stream::Pipe);
    // In the unmapped case the fault handler raises error 216 while the report is being written;
    // the first error's code still has to be the exit code.
    EXPECT_EQ(run.exitCode, 201);
    std::vector<std::string> lines = Lines(run.out);
    // The failing address comes first, then the return addresses into Middle and into the body.
    // Middle's record still holds a good return address and only its link is damaged, so the walk
    // prints that address before it stops.
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[0].rfind("Runtime error 201 at $", 0), 0u);
    EXPECT_TRUE(std::regex_match(lines[2], kAddressLine));
    EXPECT_TRUE(std::regex_match(lines[3], kAddressLine));
    EXPECT_EQ(lines[4], "");
  }
}

TEST(Frame, AnErrorInTheLastInitialisationFinalisesTheEntriesReached) {
  CaseRun run = RunCase("init_error", Stream::Pipe);
  EXPECT_EQ(run.exitCode, 201);
  std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 4u);
  // Entry 4 fails in its own initialisation, so "final 4" must not appear and the others run
  // backwards from 3. The address in the heading varies, so a good fourth line is compared with
  // itself, and any other is set against a text that cannot match.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{"final 3", "final 2", "final 1",
                                      lines[3].rfind("Runtime error 201 at $", 0) == 0
                                          ? lines[3]
                                          : "(report expected)"}));
  EXPECT_EQ(run.out.find("body reached"), std::string::npos);
}

TEST(Frame, AnErrorDuringExitStartsTheSequenceAgainWithoutRepeatingAStep) {
  CaseRun run = RunCase("exit_error", Stream::Pipe);
  EXPECT_EQ(run.exitCode, 201);  // the latest error
  std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
            (std::vector<std::string>{"exit proc 1", "exit proc 2", "final 4", "final 3",
                                      "final 2", "final 1"}));
  EXPECT_EQ(lines[6].rfind("Runtime error 201 at $", 0), 0u);
  EXPECT_EQ(run.out.find("Runtime error", run.out.find("Runtime error") + 1), std::string::npos);
  EXPECT_EQ(run.out.find("error 215"), std::string::npos);  // an address may hold the digits
}

TEST(Frame, ABodyReadsNumbersFromStandardInputAndWritesThemBack) {
  struct Case {
    const char* input;
    const char* output;  // before any report
    int exitCode;
  };
  // In the third case 1 is echoed, 40000 fails the range check before it is written, and 2 is not
  // reached. In the fourth, "2x" is refused as a token. Empty input ends through Halt(0).
  const Case cases[] = {
      {"12 34\n-5\n", "12\r\n34\r\n-5\r\n", 0},
      {"  7\n\n\t 8", "7\r\n8\r\n", 0},
      {"1 40000 2\n", "1\r\n", 201},
      {"1 2x\n", "1\r\n", 106},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    CaseRun run = RunCase("read_echo", Stream::Pipe, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Without a report find returns npos, and the whole output is compared.
    EXPECT_EQ(run.out.substr(0, run.out.find("Runtime error")), c.output);
  }
}

}  // namespace
