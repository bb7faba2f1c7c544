// Item writers and statement ends.  The writers only copy into the stream's
// buffer; the transfer hook runs when more bytes wait than fit, and the
// flush hook at the end of a statement.
#include <cstring>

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

// What WriteString does with a text of the given length.
static void WriteText(int32_t width, TextRec& f, const char* chars, int32_t length) {
  if (!CanWrite(f)) return;
  if (length < width) WriteBlanks(f, width - length);
  WriteBuffer(f, chars, length);
}

void WriteString(int32_t width, TextRec& f, const ShortString& s) {
  if (InOutRes != 0) return;
  WriteText(width, f, s.Chars, s.Length);
}

// A number's text is at most 11 characters, so it is converted into a
// string of that capacity, which never cuts it, and written as WriteString
// writes it.
void WriteInteger(int32_t width, TextRec& f, int32_t value) {
  if (InOutRes != 0) return;
  ShortStr<11> text;
  Int_Str(value, text.Length, text.Chars, 11);
  WriteText(width, f, text.Chars, text.Length);
}

void WriteUnsigned(int32_t width, TextRec& f, uint32_t value) {
  if (InOutRes != 0) return;
  ShortStr<11> text;
  Int_Str(value, text.Length, text.Chars, 11);
  WriteText(width, f, text.Chars, text.Length);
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
