// Ctrl+C ends a program wherever it waits, the way the platform ends it, and
// the terminal is given back as it was found: in the line editor at a
// prompt, and in the wait for a key at the pause.
#include <gtest/gtest.h>
#include <signal.h>

#include "dialogue.h"

namespace programs_test {
namespace {

TEST(Ending, CtrlCAtAPromptEndsTheProgram) {
  ptytest::PtyScreen screen;
  ASSERT_TRUE(screen.Start(ptytest::BinPath("perimeter"))) << screen.Error();
  ASSERT_TRUE(WaitForPrompt(screen, "Enter width =  "));
  screen.Send("12");
  ASSERT_TRUE(WaitForPrompt(screen, "Enter width =  12"));  // echoed before the interrupt
  screen.Send(ptytest::keys::CtrlC);
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.TermSignal(), SIGINT);
  EXPECT_EQ(ptytest::TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
}

TEST(Ending, CtrlCAtThePauseEndsTheProgram) {
  ptytest::PtyScreen screen;
  ASSERT_TRUE(screen.Start(ptytest::BinPath("table"))) << screen.Error();
  ASSERT_TRUE(WaitForPause(screen, "Result = 496"));
  screen.Send(ptytest::keys::CtrlC);
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.TermSignal(), SIGINT);
  EXPECT_EQ(ptytest::TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
  EXPECT_EQ(screen.Row(7), "");  // no report, and no further table
}

}  // namespace
}  // namespace programs_test
