// The terminal backend's screen as a terminal shows it: the probe draws the
// way the console driver does, and the screen is read back through libvterm.
#include <gtest/gtest.h>

#include "pty_screen.h"

namespace ptytest {
namespace {

Options Scenario(const char* name) {
  Options options;
  options.args = {name};
  return options;
}

TEST(TerminalOutput, CellsLandInTheirCellsWithTheirColours) {
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(TestBinPath("console_probe"), Scenario("cells"))) << screen.Error();
  ASSERT_TRUE(screen.WaitFor([&] { return screen.Cursor() == Position{5, 10}; })) << screen.Text();
  EXPECT_EQ(screen.Row(0), "");
  EXPECT_EQ(screen.Row(1), "  Hello");
  EXPECT_EQ(screen.Row(3), "          Red");
  EXPECT_EQ(screen.Row(5), "Blue");
  EXPECT_EQ(screen.Row(6), "Grey");
  // Attribute 7 is the terminal's own colours; the others the ANSI ones.
  EXPECT_EQ(screen.CellAt(1, 2).fg, Colour{});
  EXPECT_EQ(screen.CellAt(1, 2).bg, Colour{});
  EXPECT_EQ(screen.CellAt(3, 10).fg, Colour::Of(9));  // light red
  EXPECT_EQ(screen.CellAt(3, 10).bg, Colour::Of(0));  // black
  EXPECT_EQ(screen.CellAt(5, 0).fg, Colour::Of(15));  // white
  EXPECT_EQ(screen.CellAt(5, 0).bg, Colour::Of(4));   // blue
  EXPECT_EQ(screen.CellAt(6, 0).fg, Colour::Of(0));
  EXPECT_EQ(screen.CellAt(6, 0).bg, Colour::Of(7));   // light grey
  // Control bytes as the symbols of a PC console, 1252 as UTF-8.
  EXPECT_EQ(screen.Row(7),
            " \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B"
            "\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F"
            "\u2194\u25B2\u25BC\u2302");
  EXPECT_EQ(screen.Row(8),
            "\u20AC\u00FC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u00EC"
            "\u017D\u00C5\u00C9\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A"
            "\u0153\u00A5\u017E\u0178");
  EXPECT_EQ(screen.Row(9), "caf\u00E9");
  // The last column takes its character and nothing wraps.
  EXPECT_EQ(screen.CellAt(11, 79).text, "Z");
  EXPECT_EQ(screen.Row(12), "");
  // No raw control byte reached the terminal: apart from escape sequences
  // only the moves CR, LF and BS did.
  for (char c : WithoutControlSequences(screen.Transcript())) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      EXPECT_TRUE(c == '\r' || c == '\n' || c == '\b') << "byte " << int(byte);
    }
  }
  screen.Send("x");
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 0);
}

TEST(TerminalOutput, StartsWhereTheTerminalsCursorStood) {
  PtyScreen screen;
  Options options = Scenario("where");
  options.prefill = {"$ first", "$ second"};
  options.cursor = {2, 4};
  ASSERT_TRUE(screen.Start(TestBinPath("console_probe"), options)) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("X"));
  EXPECT_EQ(screen.CursorQueries(), 1);
  EXPECT_EQ(screen.Row(0), "$ first");
  EXPECT_EQ(screen.Row(1), "$ second");
  EXPECT_EQ(screen.Row(2), "    X");
  EXPECT_EQ(screen.Cursor(), (Position{2, 5}));
}

TEST(TerminalOutput, WithoutAnAnswerStartsOnAFreshLineAtTheBottom) {
  PtyScreen screen;
  Options options = Scenario("where");
  options.prefill = {"$ first"};
  options.cursor = {1, 4};
  options.answerQueries = false;
  ASSERT_TRUE(screen.Start(TestBinPath("console_probe"), options)) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("X"));
  EXPECT_EQ(screen.Row(0), "$ first");
  EXPECT_EQ(screen.Row(23), "X");
}

TEST(TerminalOutput, ScrollingMovesTheWindowsRowsAndKeepsWhatIsOutside) {
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(TestBinPath("console_probe"), Scenario("scroll"))) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("line 23"));
  EXPECT_EQ(screen.Row(0), "line 00");

  // The whole window up by one: the top line goes into the scrollback, the
  // new bottom line takes the fill, then the text put on it.
  screen.Send("1");
  ASSERT_TRUE(screen.WaitForText("new"));
  EXPECT_EQ(screen.Scrollback(), (std::vector<std::string>{"line 00"}));
  EXPECT_EQ(screen.Row(0), "line 01");
  EXPECT_EQ(screen.Row(22), "line 23");
  EXPECT_EQ(screen.Row(23), "new");
  EXPECT_EQ(screen.CellAt(23, 0).fg, Colour::Of(11));
  EXPECT_EQ(screen.CellAt(23, 0).bg, Colour::Of(4));
  EXPECT_EQ(screen.CellAt(23, 79).bg, Colour::Of(4));
  EXPECT_EQ(screen.CellAt(22, 0).bg, Colour{});
  EXPECT_EQ(screen.Cursor(), (Position{23, 3}));

  // Rows 2 to 5 only: the rows above and below stay.
  screen.Send("2");
  ASSERT_TRUE(screen.WaitFor([&] { return screen.Row(5).empty(); })) << screen.Text();
  EXPECT_EQ(screen.Row(1), "line 02");
  EXPECT_EQ(screen.Row(2), "line 04");
  EXPECT_EQ(screen.Row(4), "line 06");
  EXPECT_EQ(screen.Row(6), "line 07");
  EXPECT_EQ(screen.Row(23), "new");
  EXPECT_EQ(screen.Scrollback().size(), 1u);

  // A rectangle moved up and right inside a clip rectangle: what it leaves
  // takes the fill, what falls outside the clip rectangle is not drawn.
  screen.Send("3");
  ASSERT_TRUE(screen.WaitFor([&] { return screen.Row(12) == "lin...3"; })) << screen.Text();
  EXPECT_EQ(screen.Row(9), "line e");
  EXPECT_EQ(screen.Row(10), "lin..e");
  EXPECT_EQ(screen.Row(11), "lin..e");
  EXPECT_EQ(screen.Row(13), "line 14");
  screen.Send("4");
  ASSERT_TRUE(screen.WaitForExit());
}

// A handle write to the terminal wraps at the right edge, a lone line feed
// in it starts a new line, and the next driver call starts where it ended.
TEST(TerminalOutput, HandleWritesWrapAndALineFeedStartsANewLine) {
  PtyScreen screen;
  Options options = Scenario("handle");
  options.cols = 20;
  ASSERT_TRUE(screen.Start(TestBinPath("console_probe"), options)) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("nextX")) << screen.Text();
  EXPECT_EQ(screen.Row(0), "abc01234567890123456");
  EXPECT_EQ(screen.Row(1), "78901234");
  EXPECT_EQ(screen.Row(2), "nextX");
  EXPECT_EQ(screen.Cursor(), (Position{2, 5}));
  screen.Send("x");
  ASSERT_TRUE(screen.WaitForExit());
}

// Many short driver calls in a row, as a counting loop makes them: each
// lands right after the one before, across the wraps at the right edge and
// the scrolls at the bottom, and all of it is on the screen once the
// program waits.
TEST(TerminalOutput, ABurstOfCallsWrapsAndScrollsIntoPlace) {
  std::string digits;
  for (int i = 1; i <= 3000; ++i) digits += std::to_string(i);
  std::vector<std::string> rows;
  for (size_t at = 0; at < digits.size(); at += 80) rows.push_back(digits.substr(at, 80));
  rows.push_back("end");

  PtyScreen screen;
  ASSERT_TRUE(screen.Start(TestBinPath("console_probe"), Scenario("stream"))) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("end")) << screen.Text();
  const size_t scrolled = rows.size() - 24;
  ASSERT_EQ(screen.Scrollback().size(), scrolled);
  EXPECT_EQ(screen.Scrollback().front(), rows.front());
  EXPECT_EQ(screen.Scrollback().back(), rows[scrolled - 1]);
  for (int row = 0; row < 24; ++row) {
    EXPECT_EQ(screen.Row(row), rows[scrolled + row]) << "row " << row;
  }
  EXPECT_EQ(screen.Cursor(), (Position{23, 3}));
  screen.Send("x");
  ASSERT_TRUE(screen.WaitForExit());
}

}  // namespace
}  // namespace ptytest
