// Conversion of tokens to integers: signs, base prefixes, the exact 32-bit
// limits, NUL rules and the reported error position.
#include <gtest/gtest.h>

#include <string>

#include "core/readint.h"

namespace {

using namespace std::string_literals;  // texts with a NUL inside keep it

ShortString Text(const std::string& s) {
  ShortString t;
  t.Assign(s.data(), s.size());
  return t;
}

struct ValCase {
  std::string text;
  int32_t value;
  int32_t errorPos;
};

TEST(ValInteger, ConvertsOrNamesTheFirstCharacterNotAccepted) {
  const ValCase cases[] = {
      // decimal
      {"0", 0, 0},
      {"42", 42, 0},
      {"+5", 5, 0},
      {"-0", 0, 0},
      {"007", 7, 0},
      {"-32768", -32768, 0},
      {"40000", 40000, 0},
      {"2147483647", 2147483647, 0},
      {"2147483648", 0, 10},
      {"-2147483648", INT32_MIN, 0},
      {"-2147483649", 0, 11},
      {"4294967296", 0, 10},
      {"99999999999", 0, 10},
      {"000000000002147483647", 2147483647, 0},
      // prefixes
      {"$1F", 31, 0},
      {"$1f", 31, 0},
      {"x10", 16, 0},
      {"X10", 16, 0},
      {"0x10", 16, 0},
      {"0X10", 16, 0},
      {"%101", 5, 0},
      {"&17", 15, 0},
      {"-$10", -16, 0},
      {"$FFFFFFFF", -1, 0},
      {"-$FFFFFFFF", 1, 0},
      {"$80000000", INT32_MIN, 0},
      {"$100000000", 0, 10},
      {"%11111111111111111111111111111111", -1, 0},
      {"%111111111111111111111111111111111", 0, 34},
      {"&37777777777", -1, 0},
      {"&40000000000", 0, 12},
      // not numbers
      {"", 0, 1},
      {"-", 0, 2},
      {"+", 0, 2},
      {"$", 0, 2},
      {"0x", 0, 3},
      {"--5", 0, 2},
      {"12abc", 0, 3},
      {"1.5", 0, 2},
      {"1,000", 0, 2},
      {"%2", 0, 2},
      {"&8", 0, 2},
      {"1A", 0, 2},
      {"$G", 0, 2},
      {"5\xE9", 0, 2},
      {"0x-5", 0, 3},
      // blanks and tabs before the number are skipped here
      {" \t7", 7, 0},
      {"   ", 0, 4},
      // NUL: ends the digits; right after the first digit position it is
      // a number only behind a zero
      {"0\0"s, 0, 0},
      {"00\0"s, 0, 0},
      {"-0\0"s, 0, 0},
      {"\0"s, 0, 1},
      {"\0" "5"s, 0, 1},
      {"-\0"s, 0, 2},
      {"$\0"s, 0, 2},
      {"5\0"s, 5, 0},
      {"12\0" "99"s, 12, 0},
      {"12\0" "xy"s, 12, 0},
  };
  for (const ValCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\" of length " + std::to_string(c.text.size()));
    ValResult r = ValInteger(Text(c.text));
    EXPECT_EQ(r.Value, c.value);
    EXPECT_EQ(r.ErrorPos, c.errorPos);
  }
}

TEST(ValInteger, InitValFindsSignBaseAndFirstDigit) {
  struct InitCase {
    std::string text;
    int32_t index;
    bool negative;
    int32_t base;
  };
  const InitCase cases[] = {
      {"", 1, false, 10},      {"7", 1, false, 10},     {"0", 1, false, 10},
      {"000", 3, false, 10},   {"0012", 3, false, 10},  {"  -$1F", 5, true, 16},
      {"+%1", 3, false, 2},    {"&0", 2, false, 8},     {"0x0", 3, false, 16},
      {"0y", 2, false, 10},    {"-", 2, true, 10},      {"0x", 3, false, 16},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.text);
    InitValResult r = InitVal(Text(c.text));
    EXPECT_EQ(r.Index, c.index);
    EXPECT_EQ(r.Negative, c.negative);
    EXPECT_EQ(r.Base, c.base);
  }
}

}  // namespace
