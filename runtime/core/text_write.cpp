// Item writers and statement ends.  The writers only copy into the stream's
// buffer; the transfer hook runs when more bytes wait than fit, and the
// flush hook at the end of a statement.
#include <cstring>

#include "core/decimal_text.h"
#include "core/textrec.h"

// A statement's items are mostly a few bytes: those are copied in place
// rather than through a call.
static inline void CopyBytes(char* to, const char* from, int32_t count) {
  if (count <= 16) {
    for (int32_t i = 0; i < count; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, static_cast<std::size_t>(count));
  }
}

void WriteBuffer(TextRec& f, const char* bytes, int32_t count) {
  int32_t room = f.BufSize - f.BufPos;
  if (count <= room) {
    if (count > 0) {
      CopyBytes(f.Buffer + f.BufPos, bytes, count);
      f.BufPos += count;
    }
    return;
  }
  while (count > room) {
    std::memcpy(f.Buffer + f.BufPos, bytes, static_cast<std::size_t>(room));
    bytes += room;
    count -= room;
    f.BufPos += room;
    f.InOutFunc(f);
    room = f.BufSize - f.BufPos;
  }
  if (count > 0) {
    std::memcpy(f.Buffer + f.BufPos, bytes, static_cast<std::size_t>(count));
    f.BufPos += count;
  }
}

void WriteBlanks(TextRec& f, int32_t count) {
  int32_t room = f.BufSize - f.BufPos;
  while (count > room) {
    std::memset(f.Buffer + f.BufPos, ' ', static_cast<std::size_t>(room));
    count -= room;
    f.BufPos += room;
    f.InOutFunc(f);
    room = f.BufSize - f.BufPos;
  }
  if (count > 0) {
    std::memset(f.Buffer + f.BufPos, ' ', static_cast<std::size_t>(count));
    f.BufPos += count;
  }
}

// The mode test shared by the item writers and WriteLnEnd: true when the
// stream takes output, otherwise the code of the wrong state is stored.
static bool CanWrite(const TextRec& f) {
  if (f.Mode == ModeOutput) return true;
  InOutRes = f.Mode == ModeInput ? 105 : 103;
  return false;
}

// What WriteString does with a text of the given length.  Out of line, so
// that a number's short way (WriteNumber) keeps its values in scratch
// registers.
[[gnu::noinline]] static void WriteText(int32_t width, TextRec& f, const char* chars, int32_t length) {
  if (!CanWrite(f)) return;
  if (length < width) WriteBlanks(f, width - length);
  WriteBuffer(f, chars, length);
}

// The text of a number, as the signed or the unsigned Int_Str makes it, at
// the end of a buffer with room for 16 bytes after it starts.
struct NumberText {
  char bytes[32];
  const char* first;
  int32_t length;
  explicit NumberText(uint32_t magnitude, bool negative) {
    char* end = bytes + 12;
    char* start = decimal::Format(magnitude, end);
    if (negative) *--start = '-';
    first = start;
    length = static_cast<int32_t>(end - start);
  }
};

// A number goes into the buffer as WriteString would put its text; where
// there is room, with one copy of a fixed size (the bytes past the text are
// not pending, so what they hold does not matter).
static void WriteNumber(int32_t width, TextRec& f, const NumberText& text) {
  if (f.Mode == ModeOutput && width <= text.length && f.BufSize - f.BufPos >= 16) {
    std::memcpy(f.Buffer + f.BufPos, text.first, 16);
    f.BufPos += text.length;
    return;
  }
  WriteText(width, f, text.first, text.length);
}

void WriteString(int32_t width, TextRec& f, const ShortString& s) {
  if (InOutRes != 0) return;
  WriteText(width, f, s.Chars, s.Length);
}

// A number's text is at most 11 characters: it is made in place, never cut,
// and written as WriteString writes it.
void WriteInteger(int32_t width, TextRec& f, int32_t value) {
  if (InOutRes != 0) return;
  // The magnitude in unsigned arithmetic, so that -2147483648 converts.
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  WriteNumber(width, f, NumberText(magnitude, value < 0));
}

void WriteUnsigned(int32_t width, TextRec& f, uint32_t value) {
  if (InOutRes != 0) return;
  WriteNumber(width, f, NumberText(value, false));
}

void WriteTextChar(int32_t width, TextRec& f, char c) {
  if (InOutRes != 0 || !CanWrite(f)) return;
  if (width > 1) WriteBlanks(f, width - 1);
  if (f.BufPos >= f.BufSize) f.InOutFunc(f);
  f.Buffer[f.BufPos++] = c;
}

// Runs the flush hook even with an error pending, so that what a console
// statement wrote before the failure still shows.
void WriteEnd(TextRec& f) {
  if (f.FlushFunc != nullptr) f.FlushFunc(f);
}

void WriteLnEnd(TextRec& f) {
  if (InOutRes != 0 || !CanWrite(f)) return;
  WriteBuffer(f, f.LineEnd.Chars, f.LineEnd.Length);
  if (f.FlushFunc != nullptr) f.FlushFunc(f);
}
