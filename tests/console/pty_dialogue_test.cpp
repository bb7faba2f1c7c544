// The console driver as a user sees it: a built program in a pseudo-terminal,
// keys sent as a terminal sends them, the screen read back through a
// terminal emulator.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "pty_screen.h"

namespace {

namespace keys = ptytest::keys;

class PtyDialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen.Start(ptytest::TestBinPath("number_dialogue"))) << screen.Error();
    ASSERT_TRUE(screen.WaitForText("Number =")) << screen.Text();
    ExpectCursor(0, 10);
  }
  void TearDown() override {
    screen.Send(keys::CtrlC);
    EXPECT_TRUE(screen.WaitForExit());
  }
  // Sends the keys and waits until the row reads as expected.
  void Expect(int row, const std::string& text) {
    EXPECT_TRUE(screen.WaitFor([&] { return screen.Row(row) == text; }))
        << "row " << row << " is \"" << screen.Row(row) << "\", expected \"" << text << "\"\n"
        << screen.Text();
  }

  void ExpectCursor(int row, int col) {
    const ptytest::Position expected{row, col};
    EXPECT_TRUE(screen.WaitFor([&] { return screen.Cursor() == expected; }))
        << "cursor at " << screen.Cursor().row << ", " << screen.Cursor().col << ", expected "
        << row << ", " << col;
  }

  ptytest::PtyScreen screen;
};

TEST_F(PtyDialogueTest, TypingEditingAndWrapping) {
  // Typing and rubbing out at the end of the line.
  screen.Send(std::string("12") + keys::Backspace + "5");
  Expect(0, "Number =  15");
  ExpectCursor(0, 12);
  screen.Send(keys::Enter);
  Expect(1, "Read 15");
  ExpectCursor(2, 0);

  // Any key, then a line edited in the middle: typing after Left overwrites.
  screen.Send(" ");
  Expect(2, "Number =");
  screen.Send(std::string("123") + keys::Left + keys::Left + "9" + keys::End + "4");
  Expect(2, "Number =  1934");
  screen.Send(keys::Enter);
  Expect(3, "Read 1934");

  // A line longer than the row wraps into the next one; rubbing out stops
  // at the left column and leaves the row above as it was.
  screen.Send("x");
  Expect(4, "Number =");
  screen.Send(std::string(75, '0') + "42");
  Expect(4, "Number =  " + std::string(70, '0'));
  Expect(5, "0000042");
  std::string rubOut;
  for (int i = 0; i < 8; ++i) rubOut += keys::Backspace;
  screen.Send(rubOut + "7");
  Expect(5, "7");
  EXPECT_EQ(screen.Row(4), "Number =  " + std::string(70, '0'));
  screen.Send(keys::Enter);
  Expect(6, "Read 7");

  // Escape blanks the echo; Home goes back to overwrite the first digit.
  screen.Send(keys::Enter);
  Expect(7, "Number =");
  screen.Send("99");
  Expect(7, "Number =  99");
  screen.Send(keys::Escape);  // a lone ESC: the key, once no byte follows
  Expect(7, "Number =");
  screen.Send(std::string("56") + keys::Home + "8" + keys::Enter);
  Expect(7, "Number =  86");
  Expect(8, "Read 86");
}

// Alt with a character that no key of a US keyboard types (ESC before it,
// as terminals send Alt) is an extended key without a code of its own: the
// line ignores it, and the digit typed next is that digit.
TEST_F(PtyDialogueTest, AltWithAForeignCharacterLeavesTheNextKeyAlone) {
  screen.Send("\x1b\xc3\xa9");  // Alt + e acute, in UTF-8
  screen.Send(std::string("5") + keys::Enter);
  Expect(1, "Read 5");
  EXPECT_EQ(screen.Row(0), "Number =  5");
}

TEST_F(PtyDialogueTest, ArrowKeyAtThePauseStartsTheNextLine) {
  screen.Send(std::string("3") + keys::Enter);
  Expect(1, "Read 3");
  // Right at the pause: its code, the letter M, is the first key of the
  // next line, which the reader then refuses as a number.
  screen.Send(keys::Right);
  Expect(2, "Number =  M");
  ExpectCursor(2, 11);
  screen.Send(std::string("4") + keys::Enter);
  EXPECT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 106);
  EXPECT_EQ(screen.Row(2), "Number =  M4");
}

}  // namespace
