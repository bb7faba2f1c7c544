// naturals in a pseudo-terminal: the run of numbers without separators, the
// errors a user can provoke, how the input line and the pause behave, and
// the longest run, 1 to 32767, wrapped at the right edge.
#include <gtest/gtest.h>

#include "dialogue.h"

namespace programs_test {
namespace {

const std::string Prompt = "Enter N =  ";

Dialogue Counts(const std::string& n, const std::string& numbers) {
  return {"N " + n, {{Prompt, Line(n)}}, {Prompt + n, numbers}};
}

Dialogue FailsOn(const std::string& n, int error, const std::string& statement) {
  return {"N " + n + " fails", {{Prompt, Line(n)}}, Then({Prompt + n}, Report(error)), error, statement};
}

const Dialogue Dialogues[] = {
    Counts("5", "12345"),
    Counts("12", "123456789101112"),
    Counts("1", "1"),
    Counts("0", ""),
    Counts("-7", ""),
    Counts("-32768", ""),
    FailsOn("32768", 201, "N = static_cast<SmallInt>(t)"),
    FailsOn("abc", 106, "ReadInteger"),
    FailsOn("2147483648", 106, "ReadInteger"),
    {"the rest of a line is the next pass's N",
     {{Prompt, Line("5 7")}, {"", "x"}, {"", "y"}, {Prompt, Line("2")}},
     {Prompt + "5 7", "12345", Prompt + "1234567", Prompt + "2", "12"}},
    {"Enter on an empty line waits on the next row",
     {{Prompt, Line("")}, {"", Line("3")}},
     {"Enter N =", "3", "123"}},
    {"Right at the pause leaves M in the next line",
     {{Prompt, Line("2")}, {"", ptytest::keys::Right}, {Prompt + "M", Line("")}},
     Then({Prompt + "2", "12", Prompt + "M"}, Report(106)),
     106},
};

class Naturals : public ::testing::TestWithParam<Dialogue> {};

TEST_P(Naturals, Dialogue) {
  ptytest::PtyScreen screen;
  RunDialogue(screen, "naturals", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screen, Naturals, ::testing::ValuesIn(Dialogues),
                         [](const auto& info) { return TestName(info.param.name); });

// 1 to 32767 make one logical line of 152729 characters; the driver wraps it
// at the right edge and scrolls, so the scrollback and the screen together
// hold the whole run, 80 characters a row, and one line end follows it.
TEST(NaturalsLongRun, WrapsAtTheRightEdgeAndEndsWithOneLineEnd) {
  std::string run;
  for (int i = 1; i <= 32767; ++i) run += std::to_string(i);
  ASSERT_EQ(run.size(), 152729u);
  std::vector<std::string> lines = {Prompt + "32767"};
  for (std::size_t at = 0; at < run.size(); at += 80) lines.push_back(run.substr(at, 80));
  lines.push_back("");  // where the pause waits

  ptytest::PtyScreen screen;
  ASSERT_TRUE(screen.Start(ptytest::BinPath("naturals"))) << screen.Error();
  ASSERT_TRUE(WaitForPrompt(screen, Prompt));
  screen.Send(Line("32767"));
  ASSERT_TRUE(WaitForPause(screen, lines[lines.size() - 2], ptytest::Millis(120000))) << screen.Text();

  std::vector<std::string> seen = screen.Scrollback();
  for (int row = 0; row < screen.Rows(); ++row) seen.push_back(screen.Row(row));
  ASSERT_EQ(seen.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(seen[i], lines[i]) << "line " << i;
  EXPECT_EQ(screen.Cursor(), (ptytest::Position{23, 0}));

  // The loop ended at 32767 without its counter wrapping: the next pass asks again.
  screen.Send("x");
  ASSERT_TRUE(WaitForPrompt(screen, Prompt));
}

}  // namespace
}  // namespace programs_test
