// Decimal and hexadecimal text of integers.
#include "core/decimal_text.h"
#include "core/textrec.h"

// Integers become text in caller-owned or returned storage, with no terminating zero. The digits
// end at the end of a scratch array, whose ten bytes just hold 4294967295, and the leftmost ones
// that fit are copied; the signed form adds its sign and cuts again.
void Int_Str(uint32_t value, uint8_t& length, char* chars, int capacity) {
  char digits[10];
  const char* first = decimal::Format(value, digits + sizeof digits);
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
  // The sign counts towards the capacity: -1234 with capacity 3 gives "-12" and length 3.
  int count = digits + 1;
  int kept = count < capacity ? count : capacity;
  for (int i = 0; i < kept; ++i) chars[i] = text[i];
  length = static_cast<uint8_t>(kept);
}

ShortStr<16> HexStr(uintptr_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  uint64_t bits = value;
  int count = 8;
  // One more digit for each further four bits in use: 0x123456789 leaves rest at 1, so count
  // becomes 9.
  for (uint64_t rest = bits >> 32; rest != 0; rest >>= 4) ++count;
  ShortStr<16> text;
  // Filled from the right, since the lowest digit comes off first; small values get leading zeros.
  for (int i = count - 1; i >= 0; --i) {
    text.Chars[i] = kDigits[bits & 0xF];
    bits >>= 4;
  }
  text.Length = static_cast<uint8_t>(count);
  return text;
}
