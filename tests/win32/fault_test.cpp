// Processor faults of a Windows executable under wine become run-time
// errors: the report on the console and the error number as exit code.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "wine_test.h"

namespace winetest {
namespace {

struct FaultRun {
  std::vector<std::string> screen;
  std::vector<std::string> report;
  std::optional<int> exitCode;
};

FaultRun RunFaultCase(const std::string& arguments) {
  WinePane pane("fault_cases.exe", arguments);
  FaultRun run;
  run.exitCode = pane.WaitForExit();
  run.screen = pane.Screen();
  run.report = ReportRows(run.screen);
  return run;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

TEST(WindowsFaults, IntegerDivisionByZeroIsError200AtTheDividingInstruction) {
  SKIP_UNLESS_WINE_AVAILABLE();
  const FaultRun run = RunFaultCase("divide");
  EXPECT_EQ(run.exitCode, 200) << Joined(run.screen);
  ASSERT_EQ(run.screen[0].rfind("divide at $", 0), 0u) << Joined(run.screen);
  const std::string dividing = run.screen[0].substr(11);
  std::string address;
  ASSERT_TRUE(IsReport(run.report, 200, &address)) << Joined(run.screen);
  EXPECT_EQ(address, dividing);
  // The backtrace starts in the routine that called the dividing one.
  EXPECT_GE(run.report.size(), 4u);
}

TEST(WindowsFaults, FaultsAndExceptionCodesBecomeTheirRunTimeErrors) {
  SKIP_UNLESS_WINE_AVAILABLE();
  struct Case {
    const char* arguments;
    int error;
  };
  const Case cases[] = {
      {"float", 200},             // x87 zero divide, unmasked by the control word
      {"access", 216},            // read through a null pointer
      {"raise C0000095", 215},    // integer overflow
      {"raise C000008C", 201},    // array bounds exceeded
      {"raise C0000096", 218},    // privileged instruction
      {"raise E0000001", 217},    // not in the table, error severity
      {"raise 20000001", 255},    // not in the table, any other severity
      {"raise 60000001", 255},    // only one of the two top bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const FaultRun run = RunFaultCase(c.arguments);
    EXPECT_EQ(run.exitCode, c.error) << Joined(run.screen);
    EXPECT_TRUE(IsReport(run.report, c.error)) << Joined(run.screen);
  }
}

TEST(WindowsFaults, AFaultInTheBacktraceEndsOnlyTheBacktrace) {
  SKIP_UNLESS_WINE_AVAILABLE();
  // The range error's report walks into a frame record that links to
  // unreadable memory: the walk stops there, the report still ends with its
  // empty line, and the exit code is the range error's.
  const FaultRun run = RunFaultCase("damaged");
  EXPECT_EQ(run.exitCode, 201) << Joined(run.screen);
  EXPECT_TRUE(IsReport(run.report, 201)) << Joined(run.screen);
  EXPECT_EQ(run.screen.back(), "");
}

TEST(WindowsFaults, StackOverflowIsError202WithTheConsoleLimitedBacktrace) {
  SKIP_UNLESS_WINE_AVAILABLE();
  const FaultRun run = RunFaultCase("recurse");
  EXPECT_EQ(run.exitCode, 202) << Joined(run.screen);
  ASSERT_TRUE(IsReport(run.report, 202)) << Joined(run.screen);
  // The error line, its address, at most 9 backtrace lines, the empty line.
  EXPECT_EQ(run.report.size(), 2u + 9u + 1u) << Joined(run.screen);
}

TEST(WindowsFaults, AReportIntoAFileHasTheLongBacktraceAndCrLfLineEnds) {
  SKIP_UNLESS_WINE_AVAILABLE();
  // A file is no character device: the walk goes on to 257 lines, and the
  // report waits in StdOut's buffer until the exit sequence flushes it.
  const std::string path = std::string(RTL_PANE_DIR) + "/recurse-report.txt";
  EXPECT_EQ(RunRedirected("fault_cases.exe", "recurse", path), 202);
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  EXPECT_TRUE(IsReport(lines, 202));
  EXPECT_EQ(lines.size(), 2u + 257u + 1u);
}

TEST(WindowsFaults, StartUpLoadsTheControlWordsAndPrefetchesAreRecognised) {
  SKIP_UNLESS_WINE_AVAILABLE();
  // Invalid operation, zero divide and overflow unmasked, the rest masked,
  // 64-bit precision, rounding to nearest; SSE the same.
  const FaultRun fpu = RunFaultCase("fpu");
  EXPECT_EQ(fpu.exitCode, 0);
  EXPECT_EQ(fpu.screen[0], "x87 1332") << Joined(fpu.screen);
  EXPECT_EQ(fpu.screen[1], "sse 1900") << Joined(fpu.screen);

  // The prefetch encodings, plain and behind prefixes; ud2; an opcode that
  // is not the first; an opcode beyond 15 prefixes; an unreadable address.
  const FaultRun prefetch = RunFaultCase("prefetch");
  EXPECT_EQ(prefetch.exitCode, 0);
  EXPECT_EQ(prefetch.screen[0], "prefetch 1 1 1 0 0 0 0") << Joined(prefetch.screen);
}

}  // namespace
}  // namespace winetest
