// perimeter in a pseudo-terminal: results, the errors a user can provoke,
// and how the input line and the pause behave.
#include <gtest/gtest.h>

#include "dialogue.h"

namespace programs_test {
namespace {

using ptytest::keys::Backspace;

// The two blanks at the end belong to the prompt, so an expected row is the prompt with the typed
// text put straight behind it. Where nothing is typed, the expected row is written without them,
// as in "Enter width =".
const std::string Width = "Enter width =  ";
const std::string Height = "Enter height =  ";

// A pass that ends at the pause: no error and no statement are given, so those members keep their
// defaults.
Dialogue Computes(const std::string& w, const std::string& h, const std::string& perimeter) {
  return {w + " by " + h,
          {{Width, Line(w)}, {Height, Line(h)}},
          {Width + w, Height + h, "Perimeter = " + perimeter}};
}

// There is no height step, because the program ends before it asks for the height. The error
// number serves twice, in the report on the screen and as the expected error.
Dialogue FailsOnWidth(const std::string& w, int error, const std::string& statement) {
  return {"width " + w, {{Width, Line(w)}}, Then({Width + w}, Report(error)), error, statement};
}

// Both inputs fit a SmallInt and only the result does not: 2 * (16384 + 0) = 32768 is one above
// the largest value, 32767. The statement text tells this 201 from the one for the width.
Dialogue PerimeterOutOfRange(const std::string& w, const std::string& h) {
  return {w + " by " + h + " overflows",
          {{Width, Line(w)}, {Height, Line(h)}},
          Then({Width + w, Height + h}, Report(201)),
          201,
          "P = static_cast<SmallInt>(t)"};
}

// The limits are met from both sides: 2 * (-16384 + 0) = -32768 still fits. A width of 32768 is
// read as a number and fails with 201 when stored, while 2147483648 exceeds 32 bits and fails with
// 106 in the read itself. An extended key at the pause sends two characters: the first ends the
// pause, the second becomes input, so Up and then 7 gives "H7", which is no number.
const Dialogue Dialogues[] = {
    Computes("5", "3", "16"),
    Computes("-5", "3", "-4"),
    Computes("0", "0", "0"),
    Computes("-16384", "0", "-32768"),
    Computes("32767", "-32767", "0"),
    PerimeterOutOfRange("16384", "0"),
    PerimeterOutOfRange("10000", "6384"),
    PerimeterOutOfRange("-32768", "-1"),
    FailsOnWidth("32768", 201, "A = static_cast<SmallInt>(t)"),
    FailsOnWidth("abc", 106, "ReadInteger"),
    FailsOnWidth("5x", 106, "ReadInteger"),
    FailsOnWidth("2147483648", 106, "ReadInteger"),
    {"both numbers on one line, then a second pass",
     {{Width, Line("5 3")}, {"", "x"}, {Width, Line("1")}, {Height, Line("2")}},
     {Width + "5 3", Height + "Perimeter = 16", Width + "1", Height + "2", "Perimeter = 6"}},
    {"a height token left on the width line fails at the height read",
     {{Width, Line("5 abc")}},
     {Width + "5 abc", Height + "Runtime error 106 at ${addr}", "  ${addr}", "  ${addr}", ""},
     106,
     "ReadInteger"},
    {"Enter on an empty line waits on the next row",
     {{Width, Line("")}, {"", Line("5")}, {Height, Line("3")}},
     {"Enter width =", "5", Height + "3", "Perimeter = 16"}},
    {"Up at the pause leaves H in the next width line",
     {{Width, Line("5")}, {Height, Line("3")}, {"", ptytest::keys::Up}, {Width + "H", Line("7")}},
     Then({Width + "5", Height + "3", "Perimeter = 16", Width + "H7"}, Report(106)),
     106},
    {"the letter left by Right at the pause can be erased",
     {{Width, Line("5")},
      {Height, Line("3")},
      {"", ptytest::keys::Right},
      {Width + "M", Backspace + Line("7")},
      {Height, Line("3")}},
     {Width + "5", Height + "3", "Perimeter = 16", Width + "7", Height + "3", "Perimeter = 20"}},
    {"F1 at the pause leaves a semicolon",
     {{Width, Line("1")}, {Height, Line("1")}, {"", ptytest::keys::F1}, {Width + ";", Line("2")}},
     Then({Width + "1", Height + "1", "Perimeter = 4", Width + ";2"}, Report(106)),
     106},
};

class Perimeter : public ::testing::TestWithParam<Dialogue> {};

TEST_P(Perimeter, Dialogue) {
  ptytest::PtyScreen screen;
  RunDialogue(screen, "perimeter", GetParam());
}

// GoogleTest allows only letters, digits and underscores in these names and wants them unique, so
// two dialogue names must still differ after TestName.
INSTANTIATE_TEST_SUITE_P(Screen, Perimeter, ::testing::ValuesIn(Dialogues),
                         [](const auto& info) { return TestName(info.param.name); });

}  // namespace
}  // namespace programs_test
