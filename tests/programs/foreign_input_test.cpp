// Input that is no key, typed into a program's input line by the terminal
// or by what a shell left switched on: answers nobody asked for (a colour,
// a setting, a mode), mouse and focus reports, paste brackets.  Between two
// digits at a prompt it leaves just the two digits, whether it comes in one
// read or a byte at a time.
#include <gtest/gtest.h>

#include <string>

#include "dialogue.h"

namespace programs_test {
namespace {

const std::string Width = "Enter width =  ";
const std::string Height = "Enter height =  ";

// A colour answer, an X10 mouse report, a mode report, a device control
// string, an SGR mouse report, a focus event and empty paste brackets.
const std::string Foreign =
    "\x1b]11;rgb:0000/0000/0000\x1b\\"
    "\x1b[M !!"
    "\x1b[?1036;1$y"
    "\x1bP1$r0m\x1b\\"
    "\x1b[<0;3;4M"
    "\x1b[I"
    "\x1b[200~\x1b[201~";

TEST(ForeignInput, BetweenTwoDigitsLeavesTheDigits) {
  ptytest::PtyScreen screen;
  RunDialogue(screen, "perimeter",
              {"in one read",
               {{Width, "1" + Foreign + "2" + ptytest::keys::Enter}, {Height, Line("3")}},
               {Width + "12", Height + "3", "Perimeter = 30"}});
}

TEST(ForeignInput, BetweenTwoDigitsAByteAtATime) {
  ptytest::PtyScreen screen;
  ASSERT_TRUE(screen.Start(ptytest::BinPath("perimeter"))) << screen.Error();
  ASSERT_TRUE(WaitForPrompt(screen, Width));
  screen.SendSlowly("1" + Foreign + "2" + ptytest::keys::Enter);
  ASSERT_TRUE(WaitForPrompt(screen, Height));
  screen.Send(Line("3"));
  ASSERT_TRUE(WaitForPause(screen, "Perimeter = 30"));
  EXPECT_EQ(screen.Row(0), Width + "12");
}

}  // namespace
}  // namespace programs_test
