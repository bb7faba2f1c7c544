// The programs on aarch64 and 32-bit ARM, run under qemu in a
// pseudo-terminal and read back through libvterm as on the host: each
// program's dialogue with its line editing, the reports of run-time errors
// 201 and 106 with addresses that repeat and name the failing source line,
// and the fault cases, each reported at its faulting instruction.  The
// terminal is given back after each run.
#include <signal.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "arm_run.h"
#include "dialogue.h"

namespace armtest {
namespace {

using programs_test::Line;
using programs_test::Pattern;
using programs_test::WaitForPause;
using ptytest::PtyScreen;
namespace keys = ptytest::keys;

const ptytest::Millis Deadline{20000};
// Group 1 is the error number and group 2 the address without its dollar sign. The tests use
// regex_match, so the whole row has to fit, with nothing before or after.
const std::regex kReportLine(R"(Runtime error (\d+) at \$([0-9A-F]{8}))");
const std::regex kAddressLine(R"(  \$[0-9A-F]{8})");

class Arm : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!Arch().built) GTEST_SKIP() << "ARM tests skipped for " << Arch().name << ": missing" << Arch().missing;
  }
  const Architecture& Arch() const { return ArchitectureNamed(GetParam()); }
};

struct Step {
  std::string prompt;  // empty: the pause behind the row `after`
  std::string keys;
  std::string after = "";
};

// The last entry of rows is also the row at which the final pause is awaited, so rows must not be
// empty.
struct ProgramDialogue {
  std::string program;
  std::vector<Step> steps;
  std::vector<std::string> rows;  // the screen from the top
};

// The rows the user sees, each exact ("{addr}" for an address).
void ExpectRows(const PtyScreen& screen, const std::vector<std::string>& rows) {
  // The loop runs over the screen, not over the list, so each row below the expected ones has to
  // be empty and stray output there fails too.
  for (int row = 0; row < screen.Rows(); ++row) {
    const std::string actual = screen.Row(row);
    if (row < static_cast<int>(rows.size())) {
      EXPECT_TRUE(std::regex_match(actual, Pattern(rows[static_cast<size_t>(row)])))
          << "row " << row << ": \"" << actual << "\", expected \"" << rows[static_cast<size_t>(row)] << "\"";
    } else {
      EXPECT_EQ(actual, "") << "row " << row;
    }
  }
}

// The cursor stands right behind the prompt, its trailing blanks included:
// the program waits for the line editor.
bool WaitForPrompt(PtyScreen& screen, const std::string& prompt) {
  // The row is compared without the prompt's trailing blanks, and the cursor has to account for
  // them. "Enter width =  " splits into 13 characters of text and 2 blanks, so on a row of its own
  // it puts the cursor in column 15.
  const std::string text = prompt.substr(0, prompt.find_last_not_of(' ') + 1);
  const int blanks = static_cast<int>(prompt.size() - text.size());
  return screen.WaitFor(
      [&] {
        const ptytest::Position cursor = screen.Cursor();
        const std::string row = screen.Row(cursor.row);
        // Only the end of the row has to match, so other text may stand before the prompt. The
        // size test comes first because the subtraction is unsigned and would wrap for a shorter
        // row.
        return row.size() >= text.size() && row.compare(row.size() - text.size(), text.size(), text) == 0 &&
               cursor.col == static_cast<int>(row.size()) + blanks;
      },
      Deadline);
}

void RunSteps(PtyScreen& screen, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (step.prompt.empty()) {
      ASSERT_TRUE(WaitForPause(screen, step.after, Deadline)) << screen.Text();
    } else {
      ASSERT_TRUE(WaitForPrompt(screen, step.prompt)) << "no prompt \"" << step.prompt << "\"\n" << screen.Text();
    }
    screen.Send(step.keys);
  }
}

// In the first dialogue Ctrl+Y drops 77, Backspace turns 19 into 1, 5 makes it 15, Home and 2
// overwrite it to 25, and End and 0 give 250; 2 * (250 + 3) is 506. In the second, "5 3" answers
// both reads, so height has a prompt but no step. In weight, Left puts the cursor on the 2 of 12
// and 0 makes it 10. In division, -7 by 2 is cut toward zero to -3, and x at the pause starts a
// second pass.
std::vector<ProgramDialogue> Dialogues() {
  const std::string width = "Enter width =  ", height = "Enter height =  ";
  const std::string volume = "Enter volume =  ", density = "Enter density =  ";
  const std::string first = "Enter first number =  ", second = "Enter second number =  ";
  std::vector<std::string> table = programs_test::TableRows(1);
  // Typing overwrites after a move to the left; Backspace erases at the end
  // only; Ctrl+Y erases the line.
  return {
      {"perimeter",
       {{width, std::string("77") + keys::CtrlY + "19" + keys::Backspace + "5" + keys::Home + "2" + keys::End +
                    "0" + keys::Enter},
        {height, Line("3")}},
       {width + "250", height + "3", "Perimeter = 506"}},
      {"perimeter",
       {{width, Line("5 3")}},
       {width + "5 3", height + "Perimeter = 16"}},
      {"weight",
       {{volume, std::string("12") + keys::Left + "0" + keys::Right + keys::Enter}, {density, Line("20")}},
       {volume + "10", density + "20", "Weight = 200"}},
      {"division",
       {{first, Line("-7")}, {second, Line("2")}, {"", "x", "Result = -3"}, {first, Line("5")}, {second, Line("0")}},
       {first + "-7", second + "2", "Result = -3", first + "5", second + "0", "Error, second number = 0"}},
      {"naturals", {{"Enter N =  ", Line("12")}}, {"Enter N =  12", "123456789101112"}},
      {"table", {}, table},
  };
}

TEST_P(Arm, EachProgramsDialogueAndLineEditingAsOnTheHost) {
  for (const ProgramDialogue& d : Dialogues()) {
    SCOPED_TRACE(d.program + ": " + d.rows.back());
    PtyScreen screen;
    ASSERT_TRUE(StartUnderQemu(screen, Arch(), Arch().Program(d.program))) << screen.Error();
    RunSteps(screen, d.steps);
    // The pause behind the last row shows that the output is complete; only then can the rows be
    // compared without racing the program.
    ASSERT_TRUE(WaitForPause(screen, d.rows.back(), Deadline)) << screen.Text();
    ExpectRows(screen, d.rows);
    // The program is waiting for a key at its pause, so Ctrl+C is what ends it, and the run has to
    // end by SIGINT itself, not by an exit code.
    screen.Send(keys::CtrlC);
    ASSERT_TRUE(screen.WaitForExit(Deadline));
    EXPECT_EQ(screen.TermSignal(), SIGINT);
    ExpectTerminalGivenBack(screen);
  }
}

struct PipedRun {
  std::string out;
  int exitCode = -1;
};

// With standard input and output on pipes; the report's addresses, which
// belong to each build, masked.
PipedRun RunPiped(const std::string& path, const std::string& input, const Architecture* arch) {
  // A null arch runs the path directly as a host program; otherwise it runs under that
  // architecture's qemu with the same options, so both runs are set up alike.
  PipedRun run;
  PtyScreen screen;
  ptytest::Options options;
  options.stdinFrom = ptytest::Stream::Pipe;
  options.stdoutTo = ptytest::Stream::Pipe;
  const bool started = arch != nullptr ? StartUnderQemu(screen, *arch, path, options) : screen.Start(path, options);
  if (!started) {
    ADD_FAILURE() << screen.Error();
    return run;
  }
  screen.SendStdin(input);
  // Closing the pipe gives the program an end of input behind the last byte, instead of a read
  // that waits for more.
  screen.CloseStdin();
  if (!screen.WaitForExit(Deadline)) {
    ADD_FAILURE() << path << " did not end";
    return run;
  }
  // In the replacement, $$ stands for one dollar sign: "$0040A1B2" becomes "$ADDRESS".
  run.out = std::regex_replace(screen.StdoutBytes(), std::regex(R"(\$[0-9A-F]{8})"), "$$ADDRESS");
  run.exitCode = screen.ExitCode();
  return run;
}

TEST_P(Arm, WithRedirectedHandlesEachProgramWritesWhatTheHostBuildWrites) {
  struct Case {
    const char* program;
    const char* input;  // every byte a key; a line feed is Enter
  };
  // Each k answers a pause. In the first case "5 3" serves both reads, then 7 and -3 come on lines
  // of their own, and abc is no number. In the second, 10 and 20 are followed by 182 and 181, the
  // pair that gives error 201 in the report test.
  const Case cases[] = {
      {"perimeter", "5 3\nk7\n-3\nkabc\n"},
      {"weight", "10\n20\nk182\n181\n"},
      {"division", "-7\n2\nk5\n0\nk"},
      {"naturals", "12\nk0\nk"},
      {"table", "kk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const PipedRun host = RunPiped(ptytest::BinPath(c.program), c.input, nullptr);
    const PipedRun arm = RunPiped(Arch().Program(c.program), c.input, &Arch());
    // Without this, two runs that both wrote nothing would compare as equal.
    EXPECT_FALSE(host.out.empty());
    EXPECT_EQ(arm.out, host.out);
    EXPECT_EQ(arm.exitCode, host.exitCode);
  }
}

struct ReportRun {
  std::vector<std::string> report;  // the four rows from "Runtime error" on
  int exitCode = -1;
};

ReportRun RunToReport(const Architecture& arch, const std::string& program, const std::vector<Step>& steps,
                      int reportRow) {
  ReportRun run;
  PtyScreen screen;
  if (!StartUnderQemu(screen, arch, arch.Program(program))) {
    ADD_FAILURE() << screen.Error();
    return run;
  }
  RunSteps(screen, steps);
  if (!screen.WaitForExit(Deadline)) {
    ADD_FAILURE() << program << " did not end\n" << screen.Text();
    return run;
  }
  run.exitCode = screen.ExitCode();
  for (int row = reportRow; row < reportRow + 4; ++row) {
    std::string text = screen.Row(row);
    // Text in front of the report on its row is cut off; a row without the words, such as an
    // address row, is kept whole with its leading blanks.
    const auto at = text.find("Runtime error");
    run.report.push_back(at == std::string::npos ? text : text.substr(at));
  }
  ExpectTerminalGivenBack(screen);
  return run;
}

TEST_P(Arm, ARangeAndAnInputErrorRepeatTheirAddressesWhichNameTheFailingSourceLine) {
  struct Case {
    std::string program;
    std::vector<Step> steps;
    int reportRow;
    int number;
    std::string statement;  // in the source line of the address
  };
  // reportRow is the number of dialogue rows above the report: weight fails after two answered
  // prompts, perimeter after one.
  const Case cases[] = {
      {"weight", {{"Enter volume =  ", Line("182")}, {"Enter density =  ", Line("181")}}, 2, 201,
       "programs/2-weight.cpp: "},
      {"perimeter", {{"Enter width =  ", Line("x")}}, 1, 106, "programs/1-perimeter.cpp: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const ReportRun run = RunToReport(Arch(), c.program, c.steps, c.reportRow);
    EXPECT_EQ(run.exitCode, c.number);
    ASSERT_EQ(run.report.size(), 4u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(run.report[0], m, kReportLine)) << run.report[0];
    EXPECT_EQ(m[1].str(), std::to_string(c.number));
    const std::string address = m[2].str();
    EXPECT_EQ(run.report[1], "  $" + address);
    ASSERT_TRUE(std::regex_match(run.report[2], kAddressLine)) << run.report[2];
    EXPECT_EQ(run.report[3], "");

    const std::string executable = Arch().Program(c.program);
    const std::string line = SourceLineOf(Arch(), executable, address);
    // rfind with position 0 can match only at the start, so a result of 0 means that the line
    // begins with the file's name.
    EXPECT_EQ(line.rfind(c.statement, 0), 0u) << "$" << address << " names \"" << line << "\"";
    const std::string check = c.number == 201 ? "RangeError" : "IOCheck";
    EXPECT_NE(line.find(check), std::string::npos) << line;
    // The third row is the caller's address: behind two blanks and the dollar sign, substr(3)
    // leaves its eight digits, which must lie in CallOnStack.
    EXPECT_NE(FunctionOf(Arch(), executable, run.report[2].substr(3)).find("CallOnStack"), std::string::npos)
        << run.report[2];

    // A second process has to give the same four rows, so the addresses must not change from run
    // to run.
    const ReportRun again = RunToReport(Arch(), c.program, c.steps, c.reportRow);
    EXPECT_EQ(again.report, run.report) << "the addresses repeat";
  }
}

struct FaultRun {
  std::vector<std::string> rows;  // the screen's rows up to the first empty one, and it
  int exitCode = -1;
  int signal = -1;
};

FaultRun RunFaultCase(const Architecture& arch, const std::string& name) {
  FaultRun run;
  PtyScreen screen;
  ptytest::Options options;
  if (!StartUnderQemu(screen, arch, arch.FaultCase(name), options)) {
    ADD_FAILURE() << screen.Error();
    return run;
  }
  if (!screen.WaitForExit(Deadline)) {
    ADD_FAILURE() << name << " did not end";
    return run;
  }
  run.exitCode = screen.ExitCode();
  run.signal = screen.TermSignal();
  for (int row = 0; row < screen.Rows(); ++row) {
    run.rows.push_back(screen.Row(row));
    // The empty row is stored before the loop stops. A report of three written rows therefore
    // counts 4, and a blank screen gives one empty row, not an empty list.
    if (run.rows.back().empty()) break;
  }
  ExpectTerminalGivenBack(screen);
  return run;
}

TEST_P(Arm, EachFaultGivesItsNumberAtTheFaultingInstructionWithTheFourRowReport) {
  struct Case {
    const char* name;
    int number;
    const char* address;  // nullptr: the label fault_site
  };
  // The wild call has no label to look up: its fault lies at the called address 0x100 itself,
  // written as eight digits.
  std::vector<Case> cases = {
      {"null_read", 216, nullptr},           {"illegal", 216, nullptr},
      {"unaligned_exclusive", 217, nullptr}, {"breakpoint", 255, nullptr},
      {"wild_call", 216, "00000100"},
  };
  // 32-bit ARM divides through the run-time ABI's helper, whose hook for a
  // divisor of 0 the runtime provides; the report names the helper's call.
  if (Arch().name == "armhf") {
    cases.push_back({"int_divide", 200, nullptr});
    cases.push_back({"long_divide", 200, nullptr});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string executable = Arch().FaultCase(c.name);
    const std::string site = c.address != nullptr ? c.address : SymbolAddress(Arch(), executable, "fault_site");
    ASSERT_FALSE(site.empty());
    const FaultRun run = RunFaultCase(Arch(), c.name);
    EXPECT_EQ(run.exitCode, c.number);
    ASSERT_EQ(run.rows.size(), 4u) << ::testing::PrintToString(run.rows);
    EXPECT_EQ(run.rows[0], "Runtime error " + std::to_string(c.number) + " at $" + site);
    EXPECT_EQ(run.rows[1], "  $" + site);
    ASSERT_TRUE(std::regex_match(run.rows[2], kAddressLine)) << run.rows[2];
    EXPECT_NE(FunctionOf(Arch(), executable, run.rows[2].substr(3)).find("CallOnStack"), std::string::npos)
        << run.rows[2];
  }
}

TEST_P(Arm, AFaultInsideTheCLibraryIsReportedAtItsInstructionWithTheCallersBacktrace) {
  // On 32-bit ARM the library is Thumb code: the resumption switches to ARM.
  const FaultRun run = RunFaultCase(Arch(), "library_read");
  EXPECT_EQ(run.exitCode, 216);
  ASSERT_EQ(run.rows.size(), 4u) << ::testing::PrintToString(run.rows);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(run.rows[0], m, kReportLine)) << run.rows[0];
  const std::string executable = Arch().FaultCase("library_read");
  // The fault_site label is not used for this case, so the reported address is looked up instead;
  // searching within the name also accepts a longer one that contains strlen.
  EXPECT_NE(FunctionOf(Arch(), executable, m[2].str()).find("strlen"), std::string::npos) << run.rows[0];
  EXPECT_EQ(run.rows[1], "  $" + m[2].str());
  EXPECT_NE(FunctionOf(Arch(), executable, run.rows[2].substr(3)).find("CallOnStack"), std::string::npos)
      << run.rows[2];
}

TEST_P(Arm, AFaultBeyondTheSixteenPendingOnesEndsTheProgramByItsSignalWithTheTerminalGivenBack) {
  const FaultRun run = RunFaultCase(Arch(), "level_full");
  // The program sets ExceptLevel to its maximum before it faults, so the fault is not turned into
  // a report and SIGSEGV ends the process.
  EXPECT_EQ(run.signal, SIGSEGV);
  ASSERT_FALSE(run.rows.empty());
  EXPECT_EQ(run.rows[0].find("Runtime error"), std::string::npos) << run.rows[0];
}

TEST_P(Arm, AnIntegerDivisionByZeroOnAarch64GivesZeroAndNoFault) {
  if (Arch().name != "aarch64") GTEST_SKIP() << "32-bit ARM reports it (the test of the fault cases)";
  const FaultRun run = RunFaultCase(Arch(), "int_divide");
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_FALSE(run.rows.empty());
  // The program sets its quotient to 1 before dividing 7 by 0, so a 0 here was written by the
  // division.
  EXPECT_EQ(run.rows[0], "quotient 0");
}

TEST_P(Arm, AnEndlessRecursionIsAStackOverflowReportedWithNineBacktraceRowsOnTheTerminal) {
  const FaultRun run = RunFaultCase(Arch(), "recursion");
  EXPECT_EQ(run.exitCode, 202);
  // The message and the fault address, nine backtrace rows, and the closing empty row: 12 in all.
  ASSERT_EQ(run.rows.size(), 2u + 9u + 1u) << ::testing::PrintToString(run.rows);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(run.rows[0], m, kReportLine)) << run.rows[0];
  EXPECT_EQ(m[1].str(), "202");
  EXPECT_EQ(run.rows[1], "  $" + m[2].str());
  EXPECT_NE(FunctionOf(Arch(), Arch().FaultCase("recursion"), m[2].str()).find("Recurse"), std::string::npos);
  for (size_t i = 2; i < run.rows.size() - 1; ++i)
    EXPECT_TRUE(std::regex_match(run.rows[i], kAddressLine)) << i << ": " << run.rows[i];
}

// The generator uses the parameter itself as the name's suffix, which GoogleTest allows only for
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Architectures, Arm, ::testing::Values("aarch64", "armhf"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace armtest
