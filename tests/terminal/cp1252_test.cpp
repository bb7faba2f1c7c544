// The 1252 tables: every byte shows as a printable character, printable
// bytes come back from what they show, and what 1252 lacks comes back as '?'.
#include "terminal/cp1252.h"

#include <gtest/gtest.h>

namespace {

// True for C0 (0x00-0x1F), DEL and C1 (0x80-0x9F). U+00A0 is just outside the range, so byte 0xA0
// may show as itself.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

TEST(Cp1252, EveryByteShowsAsAPrintableCharacter) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b) {
    EXPECT_FALSE(IsControl(terminal::cp1252::DisplayCharacter(static_cast<uint8_t>(b)))) << b;
  }
  EXPECT_EQ(terminal::cp1252::DisplayCharacter(1), U'\u263A');
  EXPECT_EQ(terminal::cp1252::DisplayCharacter(9), U'\u25CB');
  EXPECT_EQ(terminal::cp1252::DisplayCharacter(127), U'\u2302');
  EXPECT_EQ(terminal::cp1252::DisplayCharacter(0x80), U'\u20AC');
  EXPECT_EQ(terminal::cp1252::DisplayCharacter(0xE9), U'\u00E9');
}

TEST(Cp1252, PrintableBytesComeBackFromWhatTheyShow) {
  for (int b = 0x20; b < 256; ++b) {
    // Starts at 0x20 since lower bytes show as symbols, such as 1 as U+263A. DEL shows as U+2302,
    // and the other five have no character in 1252, so none of the six has to come back.
    if (b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    EXPECT_EQ(terminal::cp1252::FromUnicode(terminal::cp1252::DisplayCharacter(static_cast<uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(terminal::cp1252::FromUnicode(U'\u2713'), '?');
  EXPECT_EQ(terminal::cp1252::FromUnicode(U'\U0001F600'), '?');
  EXPECT_EQ(terminal::cp1252::FromUnicode(0x9D), '?');  // a C1 control, not a 1252 character
}

TEST(Cp1252, EncodesUtf8) {
  char out[4];
  EXPECT_EQ(terminal::cp1252::EncodeUtf8(U'a', out), 1);
  EXPECT_EQ(terminal::cp1252::EncodeUtf8(U'\u00E9', out), 2);
  // EncodeUtf8 is given no room for a terminator, so the length must be passed.
  EXPECT_EQ(std::string(out, 2), "\xc3\xa9");
  EXPECT_EQ(terminal::cp1252::EncodeUtf8(U'\u20AC', out), 3);
  EXPECT_EQ(std::string(out, 3), "\xe2\x82\xac");
  EXPECT_EQ(terminal::cp1252::EncodeUtf8(U'\U0001F600', out), 4);
}

}  // namespace
