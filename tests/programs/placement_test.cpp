// A program started from a shell begins where the shell left the cursor,
// keeps what is on the screen above, and scrolls the whole terminal at the
// bottom row, so earlier lines go into the scrollback.
#include <gtest/gtest.h>

#include "dialogue.h"

namespace programs_test {
namespace {

void OnePass(ptytest::PtyScreen& screen) {
  ASSERT_TRUE(WaitForPrompt(screen, "Enter width =  "));
  screen.Send(Line("5"));
  ASSERT_TRUE(WaitForPrompt(screen, "Enter height =  "));
  screen.Send(Line("3"));
  ASSERT_TRUE(WaitForPause(screen, "Perimeter = 16")) << screen.Text();
}

TEST(Placement, TheDialogueStartsBelowTheShellsLine) {
  ptytest::Options options;
  options.prefill = {"$ ./run perimeter"};
  options.cursor = {1, 0};
  ptytest::PtyScreen screen;
  ASSERT_TRUE(screen.Start(ptytest::BinPath("perimeter"), options)) << screen.Error();
  OnePass(screen);
  EXPECT_EQ(screen.Row(0), "$ ./run perimeter");
  EXPECT_EQ(screen.Row(1), "Enter width =  5");
  EXPECT_EQ(screen.Row(3), "Perimeter = 16");
  EXPECT_EQ(screen.Cursor(), (ptytest::Position{4, 0}));
}

TEST(Placement, AtTheBottomRowEveryLineEndScrolls) {
  ptytest::Options options;
  for (int i = 0; i < 23; ++i) options.prefill.push_back("line " + std::to_string(i));
  options.cursor = {23, 0};
  ptytest::PtyScreen screen;
  ASSERT_TRUE(screen.Start(ptytest::BinPath("perimeter"), options)) << screen.Error();
  OnePass(screen);
  for (int row = 0; row < 20; ++row) EXPECT_EQ(screen.Row(row), "line " + std::to_string(row + 3));
  EXPECT_EQ(screen.Row(20), "Enter width =  5");
  EXPECT_EQ(screen.Row(21), "Enter height =  3");
  EXPECT_EQ(screen.Row(22), "Perimeter = 16");
  EXPECT_EQ(screen.Cursor(), (ptytest::Position{23, 0}));
  EXPECT_EQ(screen.Scrollback(), (std::vector<std::string>{"line 0", "line 1", "line 2"}));
}

}  // namespace
}  // namespace programs_test

namespace programs_test {
namespace {

// On a terminal of a single row every line end scrolls the row away: what
// follows starts on a blank row, with nothing left of the lines before.
TEST(Placement, OnATerminalOfOneRowEachLineEndLeavesTheRowBlank) {
  ptytest::Options options;
  options.rows = 1;
  ptytest::PtyScreen screen;
  ASSERT_TRUE(screen.Start(ptytest::BinPath("naturals"), options)) << screen.Error();
  ASSERT_TRUE(WaitForPrompt(screen, "Enter N =  ")) << screen.Text();
  screen.Send(Line("5"));
  ASSERT_TRUE(screen.WaitFor([&] {
    return screen.Row(0).empty() && screen.Cursor() == ptytest::Position{0, 0};
  })) << screen.Text();
  screen.Send("x");  // the pause
  ASSERT_TRUE(WaitForPrompt(screen, "Enter N =  ")) << screen.Text();
  EXPECT_EQ(screen.Row(0), "Enter N =");
  screen.Send(Line("3"));
  ASSERT_TRUE(screen.WaitFor([&] { return screen.Row(0).empty(); })) << screen.Text();
}

}  // namespace
}  // namespace programs_test
