// Input that is no key, typed into a program's input line by the terminal
// or by what a shell left switched on: answers nobody asked for (a colour,
// a setting, a mode), mouse and focus reports, paste brackets.  Between two
// digits at a prompt it leaves just the two digits, whether it comes in one
// read or a byte at a time; at the pause it is no key.
#include <gtest/gtest.h>

#include <string>

#include "dialogue.h"

namespace programs_test {
namespace {

const std::string Width = "Enter width =  ";
const std::string Height = "Enter height =  ";

// Colour answers up to ST and BEL, an X10 mouse report, a mode report, a
// device control string, an application program command, an SGR mouse
// report, a cursor report nobody asked for, a focus event and empty paste
// brackets.
const std::string Foreign =
    "\x1b]11;rgb:0000/0000/0000\x1b\\"
    "\x1b]10;rgb:ffff/ffff/ffff\x07"
    "\x1b[M !!"
    "\x1b[?1036;1$y"
    "\x1bP1$r0m\x1b\\"
    "\x1b_Gi=1;OK\x1b\\"
    "\x1b[<0;3;4M"
    "\x1b[24;80R"
    "\x1b[I"
    "\x1b[200~\x1b[201~";

// Shift+F1 and Ctrl+F4 in the older SS3 forms: keys the line does not use.
const std::string OlderFunctionKeys = "\x1bO1;2P\x1bO5S";

TEST(ForeignInput, BetweenTwoDigitsLeavesTheDigits) {
  ptytest::PtyScreen screen;
  RunDialogue(screen, "perimeter",
              {"in one read",
               {{Width, "1" + Foreign + OlderFunctionKeys + "2" + ptytest::keys::Enter}, {Height, Line("3")}},
               {Width + "12", Height + "3", "Perimeter = 30"}});
}

TEST(ForeignInput, BetweenTwoDigitsAByteAtATime) {
  ptytest::PtyScreen screen;
  ASSERT_TRUE(screen.Start(ptytest::BinPath("perimeter"))) << screen.Error();
  ASSERT_TRUE(WaitForPrompt(screen, Width));
  screen.SendSlowly("1" + Foreign + OlderFunctionKeys + "2" + ptytest::keys::Enter);
  ASSERT_TRUE(WaitForPrompt(screen, Height));
  screen.Send(Line("3"));
  ASSERT_TRUE(WaitForPause(screen, "Perimeter = 30"));
  EXPECT_EQ(screen.Row(0), Width + "12");
}

// At the pause it is no key either: the key after it ends the pause, and
// the next line starts empty (a key there would leave its second byte).
TEST(ForeignInput, AtThePauseIsNoKey) {
  ptytest::PtyScreen screen;
  RunDialogue(screen, "perimeter",
              {"foreign input, then a key",
               {{Width, Line("1 2")}, {"", Foreign + "x"}, {Width, Line("3 4")}},
               {Width + "1 2", Height + "Perimeter = 6", Width + "3 4", Height + "Perimeter = 14"}});
}

}  // namespace
}  // namespace programs_test
