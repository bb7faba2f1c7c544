// table in a pseudo-terminal: the first tables after start, as the
// generator's fixed seed makes them, and the pause that an extended key
// satisfies twice.
#include <gtest/gtest.h>

#include "dialogue.h"

namespace programs_test {
namespace {

void StartTable(ptytest::PtyScreen& screen) {
  ASSERT_TRUE(screen.Start(ptytest::BinPath("table"))) << screen.Error();
}

void ExpectScreen(const ptytest::PtyScreen& screen, const std::vector<std::string>& rows) {
  for (int row = 0; row < screen.Rows(); ++row) {
    const std::string expected = row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : "";
    EXPECT_EQ(screen.Row(row), expected) << "row " << row;
  }
}

TEST(Table, FirstPassAfterStart) {
  const std::vector<std::string> first = {
      "|4|8|17|28|8|",       "|29|4|28|-6|10|",    "|12|-9|-5|-16|32|", "|-36|38|-18|-9|-2|",
      "|24|25|2|-2|6|",      "|-9|34|27|-35|-13|", "Result = 496",
  };
  ASSERT_EQ(TableRows(1), first);  // the reference agrees with the listed table

  ptytest::PtyScreen screen;
  StartTable(screen);
  ASSERT_TRUE(WaitForPause(screen, first.back())) << screen.Text();
  ExpectScreen(screen, first);
}

// A plain key at each pause, or one extended key at the first pause: its
// second character ends the second pause at once.  Either way the screen
// shows the first three tables and the program waits behind the third.
struct KeysAtPauses {
  std::string name;
  std::vector<std::string> keys;
};

void PrintTo(const KeysAtPauses& keys, std::ostream* out) { *out << keys.name; }

class TableThreePasses : public ::testing::TestWithParam<KeysAtPauses> {};

TEST_P(TableThreePasses, ContinueTheSequence) {
  const std::vector<std::string> rows = TableRows(3);
  EXPECT_EQ(rows[7], "|-33|12|-39|-11|27|");
  EXPECT_EQ(rows[13], "Result = 601");
  EXPECT_EQ(rows[14], "|-19|-25|22|19|-4|");
  EXPECT_EQ(rows[20], "Result = 582");

  ptytest::PtyScreen screen;
  StartTable(screen);
  int pass = 0;
  for (const std::string& key : GetParam().keys) {
    ASSERT_TRUE(WaitForPause(screen, rows[static_cast<std::size_t>(7 * pass + 6)])) << screen.Text();
    screen.Send(key);
    ++pass;
  }
  ASSERT_TRUE(WaitForPause(screen, rows.back())) << screen.Text();
  screen.Settle();
  ExpectScreen(screen, rows);
  EXPECT_EQ(screen.Cursor(), (ptytest::Position{21, 0}));
}

INSTANTIATE_TEST_SUITE_P(Screen, TableThreePasses,
                         ::testing::Values(KeysAtPauses{"plain_keys", {"x", " "}},
                                           KeysAtPauses{"Up_once", {ptytest::keys::Up}},
                                           KeysAtPauses{"F5_once", {ptytest::keys::F5}}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace programs_test
