// Item writers and statement ends.  The writers only copy into the stream's
// buffer; the transfer hook runs when more bytes wait than fit, and the
// flush hook at the end of a statement.
#include <cstring>

#include "core/textrec.h"

void WriteBuffer(TextRec& f, const char* bytes, int32_t count) {
  int32_t room = f.BufSize - f.BufPos;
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

void WriteString(int32_t width, TextRec& f, const ShortString& s) {
  if (InOutRes != 0 || !CanWrite(f)) return;
  if (s.Length < width) WriteBlanks(f, width - s.Length);
  WriteBuffer(f, s.Chars, s.Length);
}

void WriteInteger(int32_t width, TextRec& f, int32_t value) {
  if (InOutRes != 0) return;
  ShortString text;
  Int_Str(value, text);
  WriteString(width, f, text);
}

void WriteUnsigned(int32_t width, TextRec& f, uint32_t value) {
  if (InOutRes != 0) return;
  ShortString text;
  Int_Str(value, text);
  WriteString(width, f, text);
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
