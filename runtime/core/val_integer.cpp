// Conversion of a token to a signed 32-bit integer: an optional sign, an
// optional base prefix ($, x, X or 0x for 16, % for 2, & for 8), digits.
// Decimal stays within -2147483648..2147483647; the other bases take any
// 32-bit pattern and yield it as a signed value.  Makes no system call.
#include "core/readint.h"

InitValResult InitVal(const ShortString& text) {
  InitValResult result = {1, false, 10};
  const int length = text.Length;
  if (length == 0) return result;
  // The text is indexed from 1, as the positions it reports are.
  auto at = [&](int i) { return text.Chars[i - 1]; };
  int i = 1;
  while (i <= length && (at(i) == ' ' || at(i) == '\t')) ++i;
  if (i <= length && at(i) == '-') {
    result.Negative = true;
    ++i;
  } else if (i <= length && at(i) == '+') {
    ++i;
  }
  if (i <= length) {
    switch (at(i)) {
      case '$':
      case 'x':
      case 'X':
        result.Base = 16;
        ++i;
        break;
      case '%':
        result.Base = 2;
        ++i;
        break;
      case '&':
        result.Base = 8;
        ++i;
        break;
      case '0':
        if (i < length && (at(i + 1) == 'x' || at(i + 1) == 'X')) {
          result.Base = 16;
          i += 2;
        }
        break;
      default:
        break;
    }
  }
  while (i < length && at(i) == '0') ++i;
  result.Index = i;
  return result;
}

static uint32_t DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
  return 16;
}

ValResult ValInteger(const ShortString& text) {
  const int length = text.Length;
  const InitValResult start = InitVal(text);
  int i = start.Index;
  if (i > length) return {0, i};
  if (text.Chars[i - 1] == '\0') {
    if (i > 1 && text.Chars[i - 2] == '0') return {0, 0};
    return {0, i};
  }
  const uint64_t base = static_cast<uint64_t>(start.Base);
  const uint64_t maxBefore = 4294967295u / base;
  uint64_t maxResult = 4294967295u;
  if (start.Base == 10) maxResult = start.Negative ? 2147483648u : 2147483647u;
  uint64_t value = 0;
  for (; i <= length; ++i) {
    char c = text.Chars[i - 1];
    if (c == '\0') break;
    uint64_t digit = DigitValue(c);
    uint64_t product = value * base;
    if (digit >= base || product > maxResult - digit || value > maxBefore) return {0, i};
    value = product + digit;
  }
  uint32_t bits = static_cast<uint32_t>(value);
  if (start.Negative) bits = 0u - bits;
  return {static_cast<int32_t>(bits), 0};
}
