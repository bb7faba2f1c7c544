// The console driver on the terminal backend, end to end: what the user
// types is echoed and edited in place, results scroll the window at the
// bottom into the scrollback, and a run-time error's report lands where the
// driver left the cursor, with the terminal given back afterwards.
#include <gtest/gtest.h>

#include "pty_screen.h"

namespace ptytest {
namespace {

TEST(Dialogue, TypedLinesAreEchoedEditedAndAnswered) {
  PtyScreen screen;
  Options options;
  options.prefill = {"$ ./dialogue_probe"};
  options.cursor = {1, 0};
  ASSERT_TRUE(screen.Start(TestBinPath("dialogue_probe"), options)) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("Enter width ="));
  EXPECT_EQ(screen.Cursor(), (Position{1, 15}));
  screen.Send("19");
  screen.Send(keys::Backspace);
  screen.Send("2");
  ASSERT_TRUE(screen.WaitForText("Enter width =  12"));
  EXPECT_EQ(screen.Cursor(), (Position{1, 17}));
  screen.Send(keys::Enter);
  ASSERT_TRUE(screen.WaitForText("Twice = 24"));
  EXPECT_EQ(screen.Row(0), "$ ./dialogue_probe");
  EXPECT_EQ(screen.Row(2), "Twice = 24");
  EXPECT_EQ(screen.Cursor(), (Position{3, 0}));
  // An arrow at the pause leaves its second byte for the next line: K.
  screen.Send(keys::Left);
  ASSERT_TRUE(screen.WaitForText("Enter width =  K"));
}

TEST(Dialogue, TheBottomLineScrollsIntoTheScrollback) {
  PtyScreen screen;
  Options options;
  options.rows = 5;
  options.prefill = {"a", "b", "c", "d"};
  options.cursor = {4, 0};
  ASSERT_TRUE(screen.Start(TestBinPath("dialogue_probe"), options)) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("Enter width ="));
  screen.Send("7");
  screen.Send(keys::Enter);
  ASSERT_TRUE(screen.WaitForText("Twice = 14"));
  EXPECT_EQ(screen.Scrollback(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(screen.Row(2), "Enter width =  7");
  EXPECT_EQ(screen.Row(3), "Twice = 14");
  EXPECT_EQ(screen.Row(4), "");
  EXPECT_EQ(screen.Cursor(), (Position{4, 0}));
}

TEST(Dialogue, OnAVeryTallTerminalTheDialogueGoesOnWhereTheCursorStood) {
  // More rows than the runtime keeps of a screen: the window is the bottom
  // part of it, and the dialogue starts at the cursor low on the screen
  // without drawing over what a shell left above.
  PtyScreen screen;
  Options options;
  options.rows = 300;
  for (int i = 0; i < 290; ++i) options.prefill.push_back("line " + std::to_string(i));
  options.cursor = {290, 0};
  ASSERT_TRUE(screen.Start(TestBinPath("dialogue_probe"), options)) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("Enter width ="));
  screen.Send("7");
  screen.Send(keys::Enter);
  ASSERT_TRUE(screen.WaitForText("Twice = 14")) << screen.Text();
  screen.Send("k");
  ASSERT_TRUE(screen.WaitFor([&] { return screen.Row(292) == "Enter width ="; })) << screen.Text();
  EXPECT_EQ(screen.Row(290), "Enter width =  7");
  EXPECT_EQ(screen.Row(291), "Twice = 14");
  EXPECT_EQ(screen.Cursor(), (Position{292, 15}));
  for (int row : {0, 43, 44, 253, 254, 255, 256, 289}) {
    EXPECT_EQ(screen.Row(row), "line " + std::to_string(row));
  }
}

TEST(Dialogue, OnAVeryTallTerminalTheWholeScreenScrollsAtTheBottom) {
  PtyScreen screen;
  Options options;
  options.rows = 300;
  for (int i = 0; i < 299; ++i) options.prefill.push_back("line " + std::to_string(i));
  options.cursor = {299, 0};
  ASSERT_TRUE(screen.Start(TestBinPath("dialogue_probe"), options)) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("Enter width ="));
  screen.Send("7");
  screen.Send(keys::Enter);
  ASSERT_TRUE(screen.WaitForText("Twice = 14")) << screen.Text();
  EXPECT_EQ(screen.Scrollback(), (std::vector<std::string>{"line 0", "line 1"}));
  EXPECT_EQ(screen.Row(0), "line 2");
  EXPECT_EQ(screen.Row(296), "line 298");
  EXPECT_EQ(screen.Row(297), "Enter width =  7");
  EXPECT_EQ(screen.Row(298), "Twice = 14");
  EXPECT_EQ(screen.Row(299), "");
  EXPECT_EQ(screen.Cursor(), (Position{299, 0}));
}

TEST(Dialogue, ARunTimeErrorReportsAtTheCursorAndGivesTheTerminalBack) {
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(TestBinPath("dialogue_probe"))) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("Enter width ="));
  screen.Send("x");
  screen.Send(keys::Enter);
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 106);
  EXPECT_EQ(screen.Row(0), "Enter width =  x");
  EXPECT_EQ(screen.Row(1).rfind("Runtime error 106 at $", 0), 0u) << screen.Text();
  // The exit flush of the output starts where the report ended: the shell's
  // prompt comes below the report, not over it.
  int last = 0;
  for (int row = 0; row < screen.Rows(); ++row) {
    if (!screen.Row(row).empty()) last = row;
  }
  EXPECT_GE(last, 2);
  EXPECT_GT(screen.Cursor().row, last);
  EXPECT_EQ(screen.Cursor().col, 0);
  EXPECT_EQ(TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
  EXPECT_TRUE(screen.PrivateModes()[7]);
  EXPECT_FALSE(screen.PrivateModes()[1036]);
}

TEST(Dialogue, AWaitingProgramSleeps) {
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(TestBinPath("dialogue_probe"))) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("Enter width ="));
  const long before = screen.CpuTicks();
  screen.Settle(1000ms, 1000ms);
  const long after = screen.CpuTicks();
  ASSERT_GE(before, 0);
  EXPECT_LE(after - before, 5) << "processor time used while waiting for a key";
  screen.Send("1");
  EXPECT_TRUE(screen.WaitForText("Enter width =  1"));
}

}  // namespace
}  // namespace ptytest
