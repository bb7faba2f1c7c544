// The web console's screen cells: the rows that scrolling hands to the
// page's scrollback, and bytes written through a handle as a console shows
// them.
#include "backends/web/screen_cells.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::web {
namespace {

using S = ScreenCells;

std::string Text(const Cell* row) {
  std::string text;
  for (int x = 0; x < S::Columns; ++x) text += static_cast<char>(row[x].Char);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void Put(S& screen, const std::string& text, int y) {
  screen.WriteCharacters(text.data(), static_cast<uint32_t>(text.size()), {0, static_cast<int16_t>(y)});
}

// The console driver's scroll of the whole window by one line.
void ScrollWindow(S& screen, uint8_t attribute = 7) {
  const SMALL_RECT scroll = {0, 1, S::Columns - 1, S::Rows - 1};
  const SMALL_RECT clip = {0, 0, S::Columns - 1, S::Rows - 1};
  screen.Scroll(scroll, &clip, {0, 0}, {' ', attribute});
}

TEST(WebScreen, ScrollingTheWindowHandsItsTopRowsToTheScrollbackInOrder) {
  S screen;
  for (int n = 0; n < 30; ++n) {
    Put(screen, "row " + std::to_string(n), S::Rows - 1);
    ScrollWindow(screen, 0x1F);
  }
  ASSERT_EQ(screen.ScrolledTotal(), 30u);
  EXPECT_EQ(Text(screen.ScrolledRow(0)), "");  // the blank rows of the start
  EXPECT_EQ(Text(screen.ScrolledRow(23)), "");
  EXPECT_EQ(Text(screen.ScrolledRow(24)), "row 0");
  EXPECT_EQ(Text(screen.ScrolledRow(29)), "row 5");
  EXPECT_EQ(Text(screen.Row(S::Rows - 2)), "row 29");
  EXPECT_EQ(screen.At(0, S::Rows - 1).Attr, 0x1F);  // the fill of the uncovered row
}

TEST(WebScreen, TheScrollbackKeepsTheLatestRowsWhenMoreScrollThanItHolds) {
  S screen;
  const int total = S::ScrolledCapacity + 100;
  for (int n = 0; n < total; ++n) {
    Put(screen, std::to_string(n), 0);
    ScrollWindow(screen);
  }
  EXPECT_EQ(screen.ScrolledTotal(), static_cast<uint32_t>(total));
  for (int n : {total - S::ScrolledCapacity, total - 1}) {
    EXPECT_EQ(Text(screen.ScrolledRow(static_cast<uint32_t>(n))), std::to_string(n));
  }
}

TEST(WebScreen, OnlyRowsLeavingTheTopGoToTheScrollback) {
  S screen;
  // A line removed below the top, a scroll clipped below the top, a
  // rectangle narrower than the screen, and a move down.
  const SMALL_RECT below = {0, 6, S::Columns - 1, S::Rows - 1};
  screen.Scroll(below, nullptr, {0, 5}, {' ', 7});
  const SMALL_RECT clip = {0, 3, S::Columns - 1, S::Rows - 1};
  const SMALL_RECT all = {0, 1, S::Columns - 1, S::Rows - 1};
  screen.Scroll(all, &clip, {0, 0}, {' ', 7});
  const SMALL_RECT narrow = {0, 1, 39, S::Rows - 1};
  screen.Scroll(narrow, nullptr, {0, 0}, {' ', 7});
  const SMALL_RECT down = {0, 0, S::Columns - 1, S::Rows - 2};
  screen.Scroll(down, nullptr, {0, 1}, {' ', 7});
  EXPECT_EQ(screen.ScrolledTotal(), 0u);
}

TEST(WebScreen, ChangedRowsAreMarkedUntilTheyAreDrawn) {
  S screen;
  screen.ClearChanged();
  Put(screen, "x", 3);
  screen.SetCursor({5, 7});
  for (int y = 0; y < S::Rows; ++y) EXPECT_EQ(screen.ChangedRows()[y], y == 3 || y == 0 || y == 7) << y;
  screen.ClearChanged();
  screen.SetCursor({5, 7});  // where it stands: nothing to draw
  EXPECT_EQ(screen.ChangedRows()[7], 0);
}

TEST(WebScreen, HandleBytesActAsOnAConsole) {
  S screen;
  screen.SetCursor({10, 2});
  const std::string bytes = "ab\rc\nd\te\bf\x07g";
  screen.WriteDevice(bytes.data(), static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(Text(screen.Row(2)), "c         ab");  // CR: the left edge
  EXPECT_EQ(Text(screen.Row(3)), "d       fg");    // LF: a new line; tab to 8; BS back; bell nothing
  EXPECT_EQ(screen.Cursor().X, 10);
  EXPECT_EQ(screen.Cursor().Y, 3);
}

TEST(WebScreen, HandleBytesWrapAtTheRightEdgeAndScrollAtTheBottom) {
  S screen;
  screen.SetCursor({S::Columns - 2, S::Rows - 1});
  const std::string bytes = "xyz\r\n";
  screen.WriteDevice(bytes.data(), static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(screen.ScrolledTotal(), 2u);
  EXPECT_EQ(Text(screen.Row(S::Rows - 3)).substr(S::Columns - 2), "xy");
  EXPECT_EQ(Text(screen.Row(S::Rows - 2)), "z");
  EXPECT_EQ(Text(screen.Row(S::Rows - 1)), "");
  EXPECT_EQ(screen.Cursor().X, 0);
  EXPECT_EQ(screen.Cursor().Y, S::Rows - 1);
}

TEST(WebScreen, CellWritesRunOnIntoTheNextRowAndStopAtTheEnd) {
  S screen;
  const std::string text = "abcd";
  EXPECT_EQ(screen.WriteCharacters(text.data(), 4, {S::Columns - 2, 0}), 4u);
  EXPECT_EQ(Text(screen.Row(1)), "cd");
  EXPECT_EQ(screen.WriteCharacters(text.data(), 4, {S::Columns - 2, S::Rows - 1}), 2u);
  EXPECT_EQ(screen.WriteCharacters(text.data(), 1, {S::Columns, 0}), 0u);
  EXPECT_FALSE(screen.SetCursor({0, S::Rows}));
}

}  // namespace
}  // namespace platform::web
