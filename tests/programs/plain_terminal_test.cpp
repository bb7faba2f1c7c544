// The programs on terminals that cannot be driven (TERM unset, dumb or
// emacs, or INSIDE_EMACS set): nothing asked, no control sequence sent, the
// terminal's modes left as they were.  The terminal itself edits and echoes
// the typed line, so the screen shows each dialogue as on any terminal.
#include <gtest/gtest.h>

#include <signal.h>

#include <optional>

#include "dialogue.h"

namespace programs_test {
namespace {

using ptytest::Options;
using ptytest::PtyScreen;

struct Kind {
  const char* name;
  std::optional<std::string> term;
  std::vector<std::string> environment;
};

const Kind Kinds[] = {
    {"dumb", "dumb", {}},
    {"emacs", "emacs", {}},
    {"xterm_inside_emacs", "xterm-256color", {"INSIDE_EMACS=1"}},
    {"no_TERM", std::nullopt, {}},
};

struct ProgramRun {
  std::string program;
  Dialogue dialogue;
};

std::vector<ProgramRun> Runs() {
  const std::string width = "Enter width =  ", height = "Enter height =  ";
  std::vector<std::string> table = TableRows(1);
  return {
      {"perimeter",
       {"two passes, the pause ended by Enter",
        {{width, Line("5")}, {height, Line("3")}, {"", Line("")}, {width, Line("1")}, {height, Line("2")}},
        // The terminal echoes the Enter that ends the pause.
        {width + "5", height + "3", "Perimeter = 16", "", width + "1", height + "2", "Perimeter = 6"}}},
      {"weight",
       {"10 times 20",
        {{"Enter volume =  ", Line("10")}, {"Enter density =  ", Line("20")}},
        {"Enter volume =  10", "Enter density =  20", "Weight = 200"}}},
      {"division",
       {"both numbers on one line",
        {{"Enter first number =  ", Line("7 2")}},
        {"Enter first number =  7 2", "Enter second number =  Result = 3"}}},
      {"naturals", {"N 12", {{"Enter N =  ", Line("12")}}, {"Enter N =  12", "123456789101112"}}},
      {"table", {"the first table", {}, table}},
      {"perimeter",
       {"a width out of range",
        {{width, Line("32768")}},
        Then({width + "32768"}, Report(201)),
        201,
        "A = static_cast<SmallInt>(t)"}},
  };
}

class PlainTerminal : public ::testing::TestWithParam<Kind> {};

TEST_P(PlainTerminal, GivesEveryDialogueAsTextAndLeavesTheModes) {
  const Kind& kind = GetParam();
  for (const ProgramRun& run : Runs()) {
    SCOPED_TRACE(run.program + ": " + run.dialogue.name);
    Options options;
    options.term = kind.term;
    options.environment = kind.environment;
    PtyScreen screen;
    RunDialogue(screen, run.program, run.dialogue, options);
    EXPECT_EQ(ptytest::TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "")
        << "the modes while it runs or after";
    if (!run.dialogue.exitCode) {
      screen.Kill(SIGTERM);
      ASSERT_TRUE(screen.WaitForExit());
      EXPECT_EQ(screen.TermSignal(), SIGTERM);
    }
    EXPECT_EQ(screen.Transcript().find('\x1b'), std::string::npos) << "an escape byte was sent";
    EXPECT_EQ(screen.CursorQueries() + screen.DeviceQueries() + screen.KeyboardQueries(), 0);
    EXPECT_EQ(ptytest::TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
  }
}

TEST_P(PlainTerminal, ThePauseEndsWithTheFirstByteOfTheLineTypedAndCtrlCInterrupts) {
  // The terminal sends a line at a time: its first byte ends the pause,
  // and the rest is the next line read, which the terminal showed already
  // where it was typed.
  Options options;
  options.term = GetParam().term;
  options.environment = GetParam().environment;
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(ptytest::BinPath("naturals"), options)) << screen.Error();
  ASSERT_TRUE(WaitForPrompt(screen, "Enter N =  "));
  screen.Send(Line("3"));
  ASSERT_TRUE(WaitForPause(screen, "123"));
  screen.Send(Line("x4"));
  ASSERT_TRUE(WaitForPause(screen, "Enter N =  1234")) << screen.Text();
  EXPECT_EQ(screen.Row(2), "x4");
  // The terminal's own interrupt character ends it, the platform's way.
  screen.Send(ptytest::keys::CtrlC);
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.TermSignal(), SIGINT);
  EXPECT_EQ(ptytest::TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, PlainTerminal, ::testing::ValuesIn(Kinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace programs_test
