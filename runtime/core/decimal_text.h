// Decimal digits of an unsigned number, made two at a time from a table and
// written backwards from the end of a caller's buffer: the conversion that
// Int_Str and the integer writers share.
#pragma once

#include <cstdint>

namespace decimal {

// "00" to "99".
inline constexpr struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
} Pairs;

// Writes the digits of value (no leading zeros; 0 is "0") so that they end
// just before end; returns where they start.  At most 10 digits.
inline char* Format(uint32_t value, char* end) {
  char* first = end;
  while (value >= 100) {
    const uint32_t pair = value % 100;
    value /= 100;
    first -= 2;
    first[0] = Pairs.text[2 * pair];
    first[1] = Pairs.text[2 * pair + 1];
  }
  if (value >= 10) {
    first -= 2;
    first[0] = Pairs.text[2 * value];
    first[1] = Pairs.text[2 * value + 1];
  } else {
    *--first = static_cast<char>('0' + value);
  }
  return first;
}

}  // namespace decimal
