// Processor faults seen from outside: programs that fault on purpose run as
// subprocesses, with standard output on a pipe or a terminal; their exit
// code, their report and the reported address are checked there.  The
// address of a faulting instruction is known from the label fault_site in
// the executable's symbol table.
#include <signal.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "code_address.h"
#include "pty_screen.h"

namespace {

using ptytest::Options;
using ptytest::PtyScreen;
using ptytest::Stream;

struct CaseRun {
  std::string out;  // standard output
  int exitCode = -1;
  int signal = -1;  // the signal that ended the process, or -1
};

std::string CasePath(const std::string& name) { return ptytest::TestBinPath("fault_" + name); }

CaseRun RunProgram(const std::string& path, Options options) {
  PtyScreen screen;
  options.stdinFrom = Stream::Pipe;
  CaseRun run;
  if (!screen.Start(path, options)) {
    ADD_FAILURE() << screen.Error();
    return run;
  }
  screen.CloseStdin();
  if (!screen.WaitForExit()) {
    ADD_FAILURE() << path << " did not end";
    return run;
  }
  run.out = options.stdoutTo == Stream::Pipe ? screen.StdoutBytes() : screen.Transcript();
  run.exitCode = screen.ExitCode();
  run.signal = screen.TermSignal();
  return run;
}

CaseRun RunCase(const std::string& name) {
  Options options;
  options.stdoutTo = Stream::Pipe;
  return RunProgram(CasePath(name), options);
}

// The case on a terminal, its input a pipe closed at once, until it ends;
// its screen stays in `screen`.
void RunCaseOnTerminal(PtyScreen& screen, const std::string& name) {
  Options options;
  options.stdinFrom = Stream::Pipe;
  ASSERT_TRUE(screen.Start(CasePath(name), options)) << screen.Error();
  screen.CloseStdin();
  ASSERT_TRUE(screen.WaitForExit());
}

// The case under a shell that sets a stack limit first.
CaseRun RunCaseWithStackLimit(const std::string& name, const std::string& limit) {
  Options options;
  options.stdoutTo = Stream::Pipe;
  options.args = {"-c", "ulimit -s " + limit + " && exec '" + CasePath(name) + "'"};
  return RunProgram("/bin/sh", options);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));  // unterminated rest
  return lines;
}

// The report's lines from "Runtime error" on.
std::vector<std::string> Report(const std::string& out) {
  std::vector<std::string> lines = Lines(out);
  auto first = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Runtime error ", 0) == 0; });
  return std::vector<std::string>(first, lines.end());
}

using testsupport::SymbolAddress;

// Whether a code address lies in the named function.
bool InFunction(const std::string& executable, const std::string& address,
                const std::string& function) {
  return testsupport::LookUpAddress(executable, address).function.find(function) != std::string::npos;
}

const std::regex kFirstLine("Runtime error ([0-9]+) at \\$([0-9A-F]{8,16})");
const std::regex kAddressLine("  \\$[0-9A-F]{8,16}");

struct FaultCase {
  const char* name;
  int number;
};

// A fault in the program body: the address is that of the faulting
// instruction, and the backtrace holds the return address into the frame.
TEST(Faults, AFaultInTheBodyGivesItsNumberAndTheFourLineReportAtTheFaultingInstruction) {
  const FaultCase cases[] = {
      {"int_divide", 200},     {"int_overflow", 215},   {"null_read", 216},
      {"float_divide", 200},   {"float_overflow", 205}, {"float_invalid", 207},
      {"x87_invalid", 207},    {"illegal", 216},        {"privileged", 218},
      {"bus_error", 217},      {"sent_signal", 255},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    CaseRun run = RunCase(c.name);
    EXPECT_EQ(run.exitCode, c.number);
    std::vector<std::string> report = Report(run.out);
    ASSERT_EQ(report.size(), 4u) << run.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(report[0], m, kFirstLine)) << report[0];
    EXPECT_EQ(m[1].str(), std::to_string(c.number));
    EXPECT_EQ(m[2].str(), SymbolAddress(CasePath(c.name), "fault_site"));
    EXPECT_EQ(report[1], "  $" + m[2].str());
    EXPECT_TRUE(std::regex_match(report[2], kAddressLine)) << report[2];
    EXPECT_TRUE(InFunction(CasePath(c.name), report[2].substr(3), "CallOnStack")) << report[2];
    EXPECT_EQ(report[3], "");
  }
}

TEST(Faults, TheFloatingPointStateIsResetBeforeTheErrorIsRaised) {
  // The error hook runs x87 code after an x87 fault: it would fault again.
  CaseRun run = RunCase("x87_invalid");
  EXPECT_EQ(run.exitCode, 207);
  EXPECT_EQ(Lines(run.out).front(), "x87 usable after the fault") << run.out;
}

TEST(Faults, TheStartUpLoadsTheControlWordsThatMakeFloatingPointErrorsFault) {
  CaseRun run = RunCase("fpu_defaults");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "x87 1332 sse 1900 usable 1\r\n");
}

TEST(Faults, AFaultingSseProbeIsResumedBehindItAndLeavesSseUnused) {
  CaseRun run = RunCase("sse_probe");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"sse before the probe",
                                                      "no sse after the probe",
                                                      "x87 1332 sse 1F80 usable 0"}))
      << run.out;
}

// The walk from the recursion's last frame gives up after 257 lines on a
// pipe; the first line names the recursive routine.
void ExpectStackOverflowReport(const CaseRun& run) {
  EXPECT_EQ(run.exitCode, 202);
  std::vector<std::string> report = Report(run.out);
  ASSERT_EQ(report.size(), 2u + 257u + 1u) << run.out.substr(0, 400);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(report[0], m, kFirstLine)) << report[0];
  EXPECT_EQ(m[1].str(), "202");
  EXPECT_EQ(report[1], "  $" + m[2].str());
  EXPECT_TRUE(InFunction(CasePath("recursion"), m[2].str(), "Recurse")) << report[0];
  for (size_t i = 2; i < report.size() - 1; ++i)
    ASSERT_TRUE(std::regex_match(report[i], kAddressLine)) << i << ": " << report[i];
  EXPECT_EQ(report.back(), "");
}

TEST(Faults, AnEndlessRecursionIsAStackOverflowWhateverTheShellsStackLimit) {
  {
    SCOPED_TRACE("inherited limit");
    ExpectStackOverflowReport(RunCase("recursion"));
  }
  for (const char* limit : {"256", "unlimited"}) {
    SCOPED_TRACE(limit);
    ExpectStackOverflowReport(RunCaseWithStackLimit("recursion", limit));
  }
}

TEST(Faults, ARecursionOfFramesLargerThanTheGuardPageIsAStackOverflowToo) {
  CaseRun run = RunCase("large_frames");
  EXPECT_EQ(run.exitCode, 202);
  std::vector<std::string> report = Report(run.out);
  ASSERT_GE(report.size(), 3u) << run.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(report[0], m, kFirstLine)) << report[0];
  EXPECT_EQ(m[1].str(), "202");
  EXPECT_TRUE(InFunction(CasePath("large_frames"), m[2].str(), "RecurseInLargeFrames")) << report[0];
  EXPECT_EQ(report.back(), "");
}

TEST(Faults, AFaultWithLittleStackLeftIsReportedAsItself) {
  // A null read a kilobyte above the guard page: the report needs more
  // stack than is left there, and must not turn into a stack overflow.
  CaseRun run = RunCase("near_guard");
  EXPECT_EQ(run.exitCode, 216);
  std::vector<std::string> report = Report(run.out);
  ASSERT_EQ(report.size(), 2u + 257u + 1u) << run.out.substr(0, 400);
  EXPECT_EQ(report[0], "Runtime error 216 at $" + SymbolAddress(CasePath("near_guard"), "fault_site"));
  EXPECT_EQ(report.back(), "");
}

TEST(Faults, OnATerminalTheStackOverflowReportShowsAtMostNineBacktraceLines) {
  PtyScreen screen;
  ASSERT_NO_FATAL_FAILURE(RunCaseOnTerminal(screen, "recursion"));
  EXPECT_EQ(screen.ExitCode(), 202);
  EXPECT_TRUE(std::regex_match(screen.Row(0), std::regex("Runtime error 202 at \\$[0-9A-F]{8}")))
      << screen.Text();
  for (int row = 1; row <= 10; ++row)
    EXPECT_TRUE(std::regex_match(screen.Row(row), kAddressLine)) << row << ": " << screen.Row(row);
  EXPECT_EQ(screen.Row(11), "");
  EXPECT_FALSE(std::regex_match(screen.Row(12), kAddressLine)) << screen.Row(12);
}

TEST(Faults, AFaultInsideTheBacktraceWalkEndsTheBacktraceOnly) {
  // The body's frame link is damaged: the walk reads an unmapped address
  // after two lines, and the report goes on with its empty line.
  CaseRun run = RunCase("backtrace_fault");
  EXPECT_EQ(run.exitCode, 201);
  std::vector<std::string> report = Report(run.out);
  ASSERT_EQ(report.size(), 5u) << run.out;
  EXPECT_TRUE(std::regex_match(report[0], std::regex("Runtime error 201 at \\$[0-9A-F]{8}")));
  EXPECT_TRUE(InFunction(CasePath("backtrace_fault"), report[2].substr(3), "Middle")) << report[2];
  EXPECT_EQ(report[4], "");
  EXPECT_EQ(run.out.find("Runtime error", 1), std::string::npos);
}

TEST(Faults, AFaultInTheExitSequenceIsReportedInsteadOfTheErrorBeingHandled) {
  // A range error runs the exit procedure, which faults: the exit sequence
  // starts again and reports the fault, and the procedure runs only once.
  CaseRun run = RunCase("exit_fault");
  EXPECT_EQ(run.exitCode, 216);
  std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[0], "exit procedure");
  std::vector<std::string> report = Report(run.out);
  ASSERT_GE(report.size(), 3u);
  EXPECT_EQ(report[0], "Runtime error 216 at $" + SymbolAddress(CasePath("exit_fault"), "fault_site"));
  EXPECT_EQ(report.back(), "");
  EXPECT_EQ(report.size() + 1, lines.size()) << run.out;
  EXPECT_EQ(run.out.find("Runtime error", run.out.find("Runtime error") + 1), std::string::npos);
}

// Also faults raised over and over on the error path itself (an error hook
// that faults): once even the reserve stack has no room left for the error
// path, the process ends as the signal, and does not run wild.
TEST(Faults, FaultsBeyondThePendingLimitOnAForeignStackOrWithoutRoomAreLeftToThePlatform) {
  for (const char* name : {"level_full", "foreign_stack", "faulting_error_proc"}) {
    SCOPED_TRACE(name);
    CaseRun run = RunCase(name);
    EXPECT_EQ(run.signal, SIGSEGV);
    EXPECT_EQ(run.out, "");
  }
}

TEST(Faults, OnATerminalTheReportOfAFaultShowsLineByLine) {
  PtyScreen screen;
  ASSERT_NO_FATAL_FAILURE(RunCaseOnTerminal(screen, "int_divide"));
  EXPECT_EQ(screen.ExitCode(), 200);
  const std::string site = SymbolAddress(CasePath("int_divide"), "fault_site");
  EXPECT_EQ(screen.Row(0), "Runtime error 200 at $" + site) << screen.Text();
  EXPECT_EQ(screen.Row(1), "  $" + site);
  EXPECT_TRUE(std::regex_match(screen.Row(2), kAddressLine));
  EXPECT_EQ(screen.Row(3), "");
}

}  // namespace

namespace {

// The terminal was taken (Alt sends ESC) and is given back as found.
void ExpectTerminalGivenBack(PtyScreen& screen) {
  EXPECT_NE(screen.Transcript().find("\x1b[?1036h"), std::string::npos) << "terminal never taken";
  EXPECT_EQ(ptytest::TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
  EXPECT_TRUE(screen.PrivateModes()[7]) << "autowrap on again";
}

TEST(Faults, TheTerminalIsGivenBackAfterAReportedFaultAndAFaultLeftToThePlatform) {
  struct Case {
    const char* name;
    int exitCode;
    int signal;
  };
  const Case cases[] = {{"null_read", 216, -1},
                        {"recursion", 202, -1},
                        {"level_full", -1, SIGSEGV},
                        {"faulting_error_proc", -1, SIGSEGV}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyScreen screen;
    ASSERT_TRUE(screen.Start(CasePath(c.name))) << screen.Error();
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.ExitCode(), c.exitCode);
    EXPECT_EQ(screen.TermSignal(), c.signal);
    ExpectTerminalGivenBack(screen);
  }
}

}  // namespace
