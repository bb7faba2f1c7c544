// The five programs as Windows console executables under wine, in a tmux
// pane: their dialogues, their run-time error reports and exit codes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "code_address.h"
#include "wine_test.h"

namespace winetest {
namespace {

constexpr const char* Enter = "\r";
constexpr const char* Backspace = "\x7f";
constexpr const char* Home = "\x1b[H";  // wine's console knows CSI H and CSI F
constexpr const char* End = "\x1b[F";
constexpr const char* Left = "\x1b[D";

// Types a line after waiting for the prompt it answers, at the cursor.
void Answer(WinePane& pane, const std::string& prompt, const std::string& line) {
  ASSERT_TRUE(pane.WaitForCursorAfter(prompt)) << pane.Text();
  pane.SendBytes(line + Enter);
}

// The rows that hold text, in order.
std::vector<std::string> TextRows(WinePane& pane) {
  std::vector<std::string> rows;
  for (const std::string& row : pane.Screen()) {
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

TEST(WindowsPrograms, PerimeterTakesTheSecondNumberFromTheSameLineAndAsksAgainAfterAKey) {
  SKIP_UNLESS_WINE_AVAILABLE();
  WinePane pane("perimeter.exe");
  Answer(pane, "Enter width =  ", "5 3");
  ASSERT_TRUE(pane.WaitForText("Perimeter = 16")) << pane.Text();
  pane.SendBytes("x");
  // Backspace removes the 7; Home and End move over the line, and typing
  // after Home overwrites.
  Answer(pane, "Enter width =  ", std::string("-57") + Backspace);
  Answer(pane, "Enter height =  ", std::string("12") + Home + "3" + End);
  ASSERT_TRUE(pane.WaitForText("Perimeter = 54")) << pane.Text();
  EXPECT_EQ(TextRows(pane), (std::vector<std::string>{
                                "Enter width =  5 3",
                                "Enter height =  Perimeter = 16",
                                "Enter width =  -5",
                                "Enter height =  32",
                                "Perimeter = 54",
                            }));
}

TEST(WindowsPrograms, WeightDivisionAndNaturalsAnswerTheirDialogues) {
  SKIP_UNLESS_WINE_AVAILABLE();
  {
    WinePane pane("weight.exe");
    Answer(pane, "Enter volume =  ", "10");
    Answer(pane, "Enter density =  ", "-20");
    ASSERT_TRUE(pane.WaitForText("Weight = -200")) << pane.Text();
  }
  {
    WinePane pane("division.exe");
    Answer(pane, "Enter first number =  ", "7");
    Answer(pane, "Enter second number =  ", "-2");
    ASSERT_TRUE(pane.WaitForText("Result = -3")) << pane.Text();
    pane.SendBytes(" ");
    Answer(pane, "Enter first number =  ", "5");
    Answer(pane, "Enter second number =  ", "0");
    ASSERT_TRUE(pane.WaitForText("Error, second number = 0\n")) << pane.Text();
  }
  {
    WinePane pane("naturals.exe");
    Answer(pane, "Enter N =  ", "12");
    ASSERT_TRUE(pane.WaitForText("Enter N =  12\n123456789101112\n")) << pane.Text();
  }
}

TEST(WindowsPrograms, NaturalsWrapAtTheRightEdgeAndScrollTheWindow) {
  SKIP_UNLESS_WINE_AVAILABLE();
  // 1 to 1000 is 2893 digits: 37 rows of the 80-column window below the
  // prompt's row, more than the 25 rows hold, so the window scrolls.
  std::string digits;
  for (int i = 1; i <= 1000; ++i) digits += std::to_string(i);
  std::vector<std::string> rows = {"Enter N =  1000"};
  for (size_t i = 0; i < digits.size(); i += WinePane::Columns) {
    rows.push_back(digits.substr(i, WinePane::Columns));
  }
  rows.push_back("");  // the line end leaves the cursor on a fresh row
  const std::vector<std::string> expected(rows.end() - WinePane::Rows, rows.end());

  WinePane pane("naturals.exe");
  Answer(pane, "Enter N =  ", "1000");
  ASSERT_TRUE(pane.WaitForText("9989991000")) << pane.Text();
  pane.WaitForQuiet();
  EXPECT_EQ(pane.Screen(), expected);
}

TEST(WindowsPrograms, TableShowsTheFirstPassOfTheGenerator) {
  SKIP_UNLESS_WINE_AVAILABLE();
  WinePane pane("table.exe");
  ASSERT_TRUE(pane.WaitForText("Result = ")) << pane.Text();
  pane.WaitForQuiet();
  EXPECT_EQ(TextRows(pane), (std::vector<std::string>{
                                "|4|8|17|28|8|",
                                "|29|4|28|-6|10|",
                                "|12|-9|-5|-16|32|",
                                "|-36|38|-18|-9|-2|",
                                "|24|25|2|-2|6|",
                                "|-9|34|27|-35|-13|",
                                "Result = 496",
                            }));
}

// The report of a check that fails in a program body has four lines: the
// error with its address, the address again, the return address into the
// frame's call of the body, and an empty line.  It starts on the line below
// the echoed input, and the error number is the exit code.
TEST(WindowsPrograms, RangeErrorAndBadTokenEndWithTheirFourLineReports) {
  SKIP_UNLESS_WINE_AVAILABLE();
  struct Case {
    const char* exe;
    const char* prompt;
    const char* line;
    int error;
  };
  const Case cases[] = {
      {"perimeter.exe", "Enter width =  ", "32768", 201},
      {"weight.exe", "Enter volume =  ", "abc", 106},
      {"division.exe", "Enter first number =  ", "2147483648", 106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe + std::string(" ") + c.line);
    WinePane pane(c.exe);
    Answer(pane, c.prompt, c.line);
    EXPECT_EQ(pane.WaitForExit(), c.error) << pane.Text();
    const std::vector<std::string> screen = pane.Screen();
    EXPECT_EQ(screen[0], c.prompt + std::string(c.line));
    const std::vector<std::string> report = ReportRows(screen);
    EXPECT_TRUE(IsReport(report, c.error)) << pane.Text();
    EXPECT_EQ(report.size(), 4u) << pane.Text();
    EXPECT_EQ(screen[1], report.empty() ? "" : report[0]);
  }
}

TEST(WindowsPrograms, ReportedAddressesRepeatOnEveryRun) {
  SKIP_UNLESS_WINE_AVAILABLE();
  std::vector<std::string> reports[2];
  for (std::vector<std::string>& report : reports) {
    WinePane pane("perimeter.exe");
    Answer(pane, "Enter width =  ", "1");
    Answer(pane, "Enter height =  ", "40000");
    EXPECT_EQ(pane.WaitForExit(), 201) << pane.Text();
    report = ReportRows(pane.Screen());
  }
  std::string address;
  ASSERT_TRUE(IsReport(reports[0], 201, &address));
  EXPECT_EQ(reports[0], reports[1]);

  // The address is the return address of the range check, on the line
  // that stores the height.
  if (std::string(RTL_ADDR2LINE).empty()) GTEST_SKIP() << "no i686-w64-mingw32-addr2line";
  const std::string source = std::string(RTL_SOURCE_DIR) + "/programs/1-perimeter.cpp";
  std::ifstream file(source);
  std::string text;
  int storeLine = 0;
  for (int number = 1; std::getline(file, text); ++number) {
    if (text.find("B = static_cast<SmallInt>") != std::string::npos) storeLine = number;
  }
  ASSERT_NE(storeLine, 0);
  const testsupport::SourcePlace place =
      testsupport::LookUpAddress(ExePath("perimeter.exe"), address, RTL_ADDR2LINE);
  ASSERT_TRUE(place.answered);
  EXPECT_EQ(place.file + ":" + std::to_string(place.line), source + ":" + std::to_string(storeLine));
}

TEST(WindowsPrograms, AnExtendedKeyAtThePauseLeavesItsCodeForTheNextLine) {
  SKIP_UNLESS_WINE_AVAILABLE();
  // Left is 0 and then 75, "K": the pause takes the 0, and the line editor
  // starts the next width line with the K, an invalid token.
  WinePane pane("perimeter.exe");
  Answer(pane, "Enter width =  ", "1");
  Answer(pane, "Enter height =  ", "2");
  ASSERT_TRUE(pane.WaitForText("Perimeter = 6")) << pane.Text();
  pane.SendBytes(Left);
  Answer(pane, "Enter width =  K", "5");
  EXPECT_EQ(pane.WaitForExit(), 106) << pane.Text();
  EXPECT_EQ(pane.Row(3), "Enter width =  K5");
  EXPECT_TRUE(IsReport(ReportRows(pane.Screen()), 106)) << pane.Text();
}

TEST(WindowsPrograms, CtrlCEndsTheProgramTheConsolesWayWithoutAReport) {
  SKIP_UNLESS_WINE_AVAILABLE();
  WinePane pane("weight.exe");
  ASSERT_TRUE(pane.WaitForCursorAfter("Enter volume =  ")) << pane.Text();
  pane.SendBytes("12");
  ASSERT_TRUE(pane.WaitForCursorAfter("Enter volume =  12")) << pane.Text();
  pane.SendBytes("\x03");
  // Wine ends the process with status 0 here, where Windows gives
  // STATUS_CONTROL_C_EXIT; what both show is the end without a report.
  EXPECT_TRUE(pane.WaitForExit().has_value()) << pane.Text();
  EXPECT_EQ(pane.Text().find("Runtime error"), std::string::npos) << pane.Text();
  EXPECT_EQ(pane.Row(0), "Enter volume =  12");
}

}  // namespace
}  // namespace winetest
