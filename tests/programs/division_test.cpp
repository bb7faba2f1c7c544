// division in a pseudo-terminal: quotients and their signs, the zero
// divisor line, the errors a user can provoke, and how the input line and
// the pause behave.
#include <gtest/gtest.h>

#include "dialogue.h"

namespace programs_test {
namespace {

// Both blanks at the end matter to WaitForPrompt. An expected row with nothing typed after the
// prompt leaves them out, as in the empty-line case below.
const std::string First = "Enter first number =  ";
const std::string Second = "Enter second number =  ";
const std::string ZeroDivisor = "Error, second number = 0";

// Leaves exitCode unset, so RunDialogue expects the program to be waiting at the pause under the
// result row.
Dialogue Computes(const std::string& a, const std::string& b, const std::string& quotient) {
  return {a + " by " + b, {{First, Line(a)}, {Second, Line(b)}}, {First + a, Second + b, "Result = " + quotient}};
}

// Has no step for the second number because the program must end at the first. The error number is
// both the one in the report and the exit code.
Dialogue FailsOnFirst(const std::string& a, int error, const std::string& statement) {
  return {"first number " + a, {{First, Line(a)}}, Then({First + a}, Report(error)), error, statement};
}

// Quotients are cut toward zero: -7 by 2 gives -3. Dividing -32768 by -1 gives 32768, one past the
// 16-bit range, hence error 201. 32768 as input can be read but not stored, also 201, while
// 2147483648 exceeds 32 bits and already fails in reading with 106. With "7 2" the second prompt
// finds its number waiting, so the result lands on the prompt's own row.
const Dialogue Dialogues[] = {
    Computes("7", "2", "3"),
    Computes("-7", "2", "-3"),
    Computes("7", "-2", "-3"),
    Computes("-7", "-2", "3"),
    Computes("1", "2", "0"),
    Computes("-1", "2", "0"),
    Computes("0", "5", "0"),
    Computes("-32768", "1", "-32768"),
    Computes("32767", "-1", "-32767"),
    Computes("-32768", "2", "-16384"),
    {"-32768 by -1 leaves the range",
     {{First, Line("-32768")}, {Second, Line("-1")}},
     Then({First + "-32768", Second + "-1"}, Report(201)),
     201,
     "R = static_cast<SmallInt>(t)"},
    FailsOnFirst("32768", 201, "A = static_cast<SmallInt>(t)"),
    FailsOnFirst("abc", 106, "ReadInteger"),
    FailsOnFirst("2147483648", 106, "ReadInteger"),
    {"a zero divisor is reported and the dialogue goes on",
     {{First, Line("5")}, {Second, Line("0")}, {"", "x"}, {First, Line("0")}, {Second, Line("0")}, {"", "y"},
      {First, Line("9")}, {Second, Line("4")}},
     {First + "5", Second + "0", ZeroDivisor, First + "0", Second + "0", ZeroDivisor, First + "9", Second + "4",
      "Result = 2"}},
    {"both numbers on one line",
     {{First, Line("7 2")}},
     {First + "7 2", Second + "Result = 3"}},
    {"Enter on an empty line waits on the next row",
     {{First, Line("")}, {"", Line("8")}, {Second, Line("")}, {"", Line("2")}},
     {"Enter first number =", "8", "Enter second number =", "2", "Result = 4"}},
    {"Left at the pause leaves K in the next first-number line",
     {{First, Line("7")}, {Second, Line("2")}, {"", ptytest::keys::Left}, {First + "K", Line("7")}},
     Then({First + "7", Second + "2", "Result = 3", First + "K7"}, Report(106)),
     106},
};

class Division : public ::testing::TestWithParam<Dialogue> {};

TEST_P(Division, Dialogue) {
  ptytest::PtyScreen screen;
  RunDialogue(screen, "division", GetParam());
}

// The test framework needs names that are unique and free of punctuation: "-7 by 2" becomes
// "_7_by_2". Two dialogues whose names differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Screen, Division, ::testing::ValuesIn(Dialogues),
                         [](const auto& info) { return TestName(info.param.name); });

}  // namespace
}  // namespace programs_test
