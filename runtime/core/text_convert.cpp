// Decimal and hexadecimal text of integers.
#include "core/textrec.h"

namespace {
// "00" to "99": the digits of a number are made two at a time.
constexpr struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
} kPairs;
}  // namespace

void Int_Str(uint32_t value, uint8_t& length, char* chars, int capacity) {
  char digits[10];
  char* first = digits + sizeof digits;  // filled from the end, least significant first
  while (value >= 100) {
    const uint32_t pair = value % 100;
    value /= 100;
    *--first = kPairs.text[2 * pair + 1];
    *--first = kPairs.text[2 * pair];
  }
  if (value >= 10) {
    *--first = kPairs.text[2 * value + 1];
    *--first = kPairs.text[2 * value];
  } else {
    *--first = static_cast<char>('0' + value);
  }
  const int count = static_cast<int>(digits + sizeof digits - first);
  const int kept = count < capacity ? count : capacity;
  for (int i = 0; i < kept; ++i) chars[i] = first[i];
  length = static_cast<uint8_t>(kept);
}

void Int_Str(int32_t value, uint8_t& length, char* chars, int capacity) {
  if (value >= 0) {
    Int_Str(static_cast<uint32_t>(value), length, chars, capacity);
    return;
  }
  // The magnitude is taken in unsigned arithmetic, so -2147483648 converts.
  char text[11];
  uint8_t digits = 0;
  text[0] = '-';
  Int_Str(0u - static_cast<uint32_t>(value), digits, text + 1, 10);
  int count = digits + 1;
  int kept = count < capacity ? count : capacity;
  for (int i = 0; i < kept; ++i) chars[i] = text[i];
  length = static_cast<uint8_t>(kept);
}

ShortStr<16> HexStr(uintptr_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  uint64_t bits = value;
  int count = 8;
  for (uint64_t rest = bits >> 32; rest != 0; rest >>= 4) ++count;
  ShortStr<16> text;
  for (int i = count - 1; i >= 0; --i) {
    text.Chars[i] = kDigits[bits & 0xF];
    bits >>= 4;
  }
  text.Length = static_cast<uint8_t>(count);
  return text;
}
