// perimeter in xterm and in kitty, typed at with real keys: a dialogue with
// the second half of a key left at the pause, the line editor's keys, and a
// run-time error's report.
#include <gmock/gmock.h>

#include "emulator_fixture.h"

namespace x11test {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

const std::string Width = "Enter width =  ";
const std::string Height = "Enter height =  ";

class Perimeter : public InEmulator {
 protected:
  // Starts perimeter in the emulator and waits for its first prompt (whose
  // first letter may stand at the end of a row).
  void Start(const WindowOptions& options = {}) {
    window_ = std::make_unique<TerminalWindow>(GetParam(), BinPath("perimeter"), options);
    ASSERT_TRUE(window_->Started()) << window_->Error();
    ASSERT_TRUE(window_->WaitForText("nter width =")) << window_->Text();
  }

  // Waits until the row shows exactly the text.
  void ExpectRow(int row, const std::string& text) {
    EXPECT_TRUE(window_->WaitFor([&](const auto& rows) { return rows[static_cast<size_t>(row)] == text; }))
        << "row " << row << " is not \"" << text << "\":\n"
        << window_->Text();
  }

  std::unique_ptr<TerminalWindow> window_;
};

TEST_P(Perimeter, ADialogueAndTheKeyLeftAtThePause) {
  Start();
  window_->Type("5");
  window_->Press("Return");
  ASSERT_TRUE(window_->WaitForText("Enter height =")) << window_->Text();
  window_->Type("3");
  window_->Press("Return");
  ASSERT_TRUE(window_->WaitForText("Perimeter = 16")) << window_->Text();
  // F1 at the pause: its second half, 59, is the first key of the next line.
  window_->Press("F1");
  ExpectRow(3, Width + ";");
  window_->Press("Escape");
  ExpectRow(3, "Enter width =");
  // Two numbers on one line: the height read takes the second at once.
  window_->Type("5 3");
  window_->Press("Return");
  ExpectRow(4, Height + "Perimeter = 16");
  // Up at the pause leaves H.
  window_->Press("Up");
  ExpectRow(5, Width + "H");
  EXPECT_THAT(window_->Screen(),
              ElementsAre(Width + "5", Height + "3", "Perimeter = 16", Width + "5 3",
                          Height + "Perimeter = 16", Width + "H", "", "", "", "", "", "", "", "", "", "",
                          "", "", "", "", "", "", "", ""));
}

TEST_P(Perimeter, LineEditingWithRealKeys) {
  Start();
  window_->Type("9");
  ExpectRow(0, Width + "9");
  // Escape clears the line (a key that follows an ESC byte at once would be
  // Alt with that key, so wait for it as a user does); Home goes back to
  // the line's start, where typing overwrites; End goes to its end.
  window_->Press("Escape");
  ExpectRow(0, "Enter width =");
  window_->Type("25");
  ExpectRow(0, Width + "25");
  window_->Press("Home");
  window_->Type("1");
  ExpectRow(0, Width + "15");
  window_->Press("End");
  window_->Type("0");
  ExpectRow(0, Width + "150");
  window_->Press("BackSpace");
  ExpectRow(0, Width + "15");
  // Backspace takes nothing away from the middle of the line.
  window_->Press("Left");
  window_->Press("BackSpace");
  window_->Press("End");
  // Tab is a character of the line, shown as its glyph, and separates the
  // two numbers.
  window_->Press("Tab");
  window_->Type("4");
  ExpectRow(0, Width + "15\u25CB4");
  window_->Press("Return");
  ExpectRow(1, Height + "Perimeter = 38");
}

TEST_P(Perimeter, ARunTimeErrorsReport) {
  Start();
  window_->Type("5 abc");
  window_->Press("Return");
  ASSERT_EQ(window_->WaitForExit(), 106) << window_->Text();
  const std::vector<std::string> rows = window_->Screen();
  ASSERT_EQ(rows.size(), static_cast<size_t>(window_->Rows())) << "no screen";
  EXPECT_EQ(rows[0], Width + "5 abc");
  EXPECT_THAT(rows[1], MatchesRegex(Height + "Runtime error 106 at \\$[0-9A-F]{8}"));
  EXPECT_THAT(rows[2], MatchesRegex("  \\$[0-9A-F]{8}"));
  EXPECT_THAT(rows[3], MatchesRegex("  \\$[0-9A-F]{8}"));
  // The first address is where the failing statement was, and the first
  // line of the backtrace.
  EXPECT_EQ(rows[1].substr(rows[1].size() - 8), rows[2].substr(3)) << window_->Text();
  EXPECT_EQ(window_->SettingsAfter(), window_->SettingsBefore());
}

TEST_P(Perimeter, ARunTimeErrorsReportWrapsInANarrowWindow) {
  WindowOptions narrow;
  narrow.columns = 30;
  Start(narrow);
  window_->Type("5 abc");
  window_->Press("Return");
  ASSERT_EQ(window_->WaitForExit(), 106) << window_->Text();
  const std::vector<std::string> rows = window_->Screen();
  ASSERT_GE(rows.size(), 5u) << "no screen";
  EXPECT_EQ(rows[0], Width + "5 abc");
  EXPECT_EQ(rows[1], Height + "Runtime error") << window_->Text();
  EXPECT_THAT(rows[2], MatchesRegex("106 at \\$[0-9A-F]{8}")) << window_->Text();
  EXPECT_THAT(rows[3], MatchesRegex("  \\$[0-9A-F]{8}"));
  EXPECT_THAT(rows[4], MatchesRegex("  \\$[0-9A-F]{8}"));
}

// Where a shell's output left the cursor, as a console has it: behind 79
// characters it stands in the last column; behind a full row, at the start
// of the next one, the screen scrolled when that is below the bottom.  (The
// cursor query's answer alone does not tell: xterm, and kitty in the bottom
// row, answer the last column while they wait to wrap.)
TEST_P(Perimeter, StartsWhereTheShellsOutputEnds) {
  struct Case {
    int row;      // the row the shell's output ends in
    int written;  // characters it wrote there
    int shownFrom;
    std::vector<std::string> rows;  // from row shownFrom on, once 5 is typed
  };
  const std::string zeros(79, '0');
  const Case cases[] = {
      {0, 79, 0, {zeros + "E", "nter width =  5"}},
      {0, 80, 0, {zeros + "0", Width + "5"}},
      {23, 79, 22, {zeros + "E", "nter width =  5"}},
      {23, 80, 22, {zeros + "0", Width + "5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.written) + " characters in row " + std::to_string(c.row));
    WindowOptions options;
    options.writtenBefore =
        "\x1b[" + std::to_string(c.row + 1) + ";1H" + std::string(static_cast<size_t>(c.written), '0');
    Start(options);
    window_->Type("5");
    const size_t typed = static_cast<size_t>(c.shownFrom + 1);
    const bool shown = window_->WaitFor([&](const auto& rows) { return rows[typed].find('5') != std::string::npos; });
    const std::vector<std::string> rows = window_->Screen();
    ASSERT_TRUE(shown && rows.size() > typed) << window_->Text();
    EXPECT_EQ(std::vector<std::string>(rows.begin() + c.shownFrom, rows.begin() + c.shownFrom + 2), c.rows)
        << window_->Text();
  }
}

INSTANTIATE_IN_EMULATORS(Perimeter);

}  // namespace
}  // namespace x11test
