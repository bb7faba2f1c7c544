// Fuzz target: the integer scanner.  The input is converted as one text
// (its first 255 characters) by ValInteger, and read as a stream by
// ReadInteger, handed out through the input hook in pieces whose sizes the
// first byte sets.  A plain decimal number within 32 bits must convert to
// its value; a stream read must take its tokens in order and stop only at
// the end of the input (or a Ctrl+Z that marks it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/readint.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

struct Source {
  const uint8_t* data;
  size_t size;
  size_t at;
  size_t piece;
  int refills;
};
Source TheSource;

SmallInt Refill(TextRec& f) {
  Source& s = TheSource;
  ++s.refills;
  size_t n = s.size - s.at;
  if (n > s.piece) n = s.piece;
  std::memcpy(f.Buffer, s.data + s.at, n);
  s.at += n;
  f.BufPos = 0;
  f.BufEnd = static_cast<int32_t>(n);
  return 0;
}

SmallInt Nothing(TextRec&) { return 0; }

// The value of a text that is only an optional sign and decimal digits
// (after blanks), when it fits in 32 bits; false otherwise.
bool PlainDecimal(const ShortString& text, int64_t* value) {
  int i = 0;
  while (i < text.Length && (text.Chars[i] == ' ' || text.Chars[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.Length && (text.Chars[i] == '-' || text.Chars[i] == '+')) negative = text.Chars[i++] == '-';
  if (i == text.Length) return false;
  int64_t v = 0;
  for (; i < text.Length; ++i) {
    if (text.Chars[i] < '0' || text.Chars[i] > '9') return false;
    v = v * 10 + (text.Chars[i] - '0');
    if (v > 2147483648LL) return false;
  }
  v = negative ? -v : v;
  if (v > 2147483647LL) return false;
  *value = v;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % TextBufferSize;
  ++data;
  --size;

  ShortString text;
  text.Length = static_cast<uint8_t>(size < 255 ? size : 255);
  std::memcpy(text.Chars, data, text.Length);
  const ValResult result = ValInteger(text);
  Require(result.ErrorPos >= 0 && result.ErrorPos <= text.Length + 1);
  int64_t expected = 0;
  if (PlainDecimal(text, &expected)) Require(result.ErrorPos == 0 && result.Value == expected);

  static TextRec f;
  std::memset(&f, 0, sizeof f);
  Assign(f, "");
  f.Handle = 100;
  f.Mode = ModeInput;
  f.InOutFunc = Refill;
  f.FlushFunc = Nothing;
  f.CloseFunc = Nothing;
  TheSource = Source{data, size, 0, piece, 0};
  InOutRes = 0;
  for (int reads = 0; reads <= static_cast<int>(size) + 1; ++reads) {
    const size_t before = TheSource.at - static_cast<size_t>(f.BufEnd - f.BufPos);
    int32_t value = -1;
    ReadInteger(f, value);
    if (InOutRes != 0) {
      Require(InOutRes == 106 && value == 0);
      InOutRes = 0;
    }
    const size_t after = TheSource.at - static_cast<size_t>(f.BufEnd - f.BufPos);
    Require(after >= before);
    if (after == before) break;  // the input is used up
  }
  // Used up, or stopped at a Ctrl+Z that marks the end of input.
  const size_t left = TheSource.at - static_cast<size_t>(f.BufEnd - f.BufPos);
  Require(left == size || (CtrlZMarksEOF && data[left] == 26));
  return 0;
}
