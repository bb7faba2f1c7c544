// weight in a pseudo-terminal: products, the errors a user can provoke, and
// how the input line and the pause behave.
#include <gtest/gtest.h>

#include "dialogue.h"

namespace programs_test {
namespace {

// Dialogues join the typed text directly to this prompt, so its two blanks at the end must match
// the program's output exactly.
const std::string Volume = "Enter volume =  ";
const std::string Density = "Enter density =  ";

// The same two prompts serve every product, and the row with the weight is the last one expected
// before the pause.
Dialogue Computes(const std::string& v, const std::string& p, const std::string& weight) {
  return {v + " times " + p, {{Volume, Line(v)}, {Density, Line(p)}}, {Volume + v, Density + p, "Weight = " + weight}};
}

// Each factor fits a SmallInt but the product does not: 182 * 181 = 32942, and 256 * 128 = 32768
// is just one too large. Both prompts are therefore answered before the report appears.
Dialogue WeightOutOfRange(const std::string& v, const std::string& p) {
  return {v + " times " + p + " overflows",
          {{Volume, Line(v)}, {Density, Line(p)}},
          Then({Volume + v, Density + p}, Report(201)),
          201,
          "W = static_cast<SmallInt>(t)"};
}

// Only the volume prompt is answered, since the error ends the program before the density prompt.
Dialogue FailsOnVolume(const std::string& v, int error, const std::string& statement) {
  return {"volume " + v, {{Volume, Line(v)}}, Then({Volume + v}, Report(error)), error, statement};
}

// Products at the limits come first: 181 * 181 = 32761 and -1 * -32767 = 32767 fit, and so does
// -256 * 128 = -32768, although 256 * 128 does not. A 201 can come from storing V, P or W, so the
// statement text shows which one failed. With volume 1 and density 32768 the weight would be out
// of range too, and only that text proves that the density failed first.
const Dialogue Dialogues[] = {
    Computes("10", "20", "200"),
    Computes("-3", "7", "-21"),
    Computes("0", "-32768", "0"),
    Computes("32767", "0", "0"),
    Computes("181", "181", "32761"),
    Computes("-256", "128", "-32768"),
    Computes("-1", "-32767", "32767"),
    WeightOutOfRange("182", "181"),
    WeightOutOfRange("256", "128"),
    WeightOutOfRange("-32768", "-32768"),  // 1073741824: a range error, not an overflow
    FailsOnVolume("32768", 201, "V = static_cast<SmallInt>(t)"),
    FailsOnVolume("-32769", 201, "V = static_cast<SmallInt>(t)"),
    FailsOnVolume("abc", 106, "ReadInteger"),
    FailsOnVolume("2147483648", 106, "ReadInteger"),
    {"a density of 32768 fails before the weight",
     {{Volume, Line("1")}, {Density, Line("32768")}},
     Then({Volume + "1", Density + "32768"}, Report(201)),
     201,
     "P = static_cast<SmallInt>(t)"},
    {"both numbers on one line",
     {{Volume, Line("10 20")}},
     {Volume + "10 20", Density + "Weight = 200"}},
    {"Enter on an empty line waits on the next row",
     {{Volume, Line("")}, {"", Line("")}, {"", Line("4")}, {Density, Line("5")}},
     {"Enter volume =", "", "4", Density + "5", "Weight = 20"}},
    {"Down at the pause leaves P in the next volume line",
     {{Volume, Line("2")}, {Density, Line("3")}, {"", ptytest::keys::Down}, {Volume + "P", Line("1")}},
     Then({Volume + "2", Density + "3", "Weight = 6", Volume + "P1"}, Report(106)),
     106},
};

class Weight : public ::testing::TestWithParam<Dialogue> {};

// Each dialogue gets a new screen and a new program run, so no typed key or row carries over to
// the next.
TEST_P(Weight, Dialogue) {
  ptytest::PtyScreen screen;
  RunDialogue(screen, "weight", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screen, Weight, ::testing::ValuesIn(Dialogues),
                         [](const auto& info) { return TestName(info.param.name); });

}  // namespace
}  // namespace programs_test
