// Reading integers from a text stream: one token of up to 255 characters
// with a code above 32, taken from the buffer; whatever follows stays for
// the next read.  The buffer is refilled through the input hook only when
// it is used up: when a read starts, or right after its last byte is taken.
#include "core/readint.h"

static bool AtEndOfInput(const TextRec& f) {
  return f.BufPos >= f.BufEnd ||
         (CtrlZMarksEOF && static_cast<uint8_t>(f.Buffer[f.BufPos]) == 26);
}

bool CheckRead(TextRec& f) {
  if (InOutRes != 0) return false;
  switch (f.Mode) {
    case ModeInput:
      if (f.BufPos >= f.BufEnd) f.InOutFunc(f);
      return true;
    case ModeOutput:
    case ModeAppend:
      InOutRes = 104;
      return false;
    default:
      InOutRes = 103;
      return false;
  }
}

bool NextChar(TextRec& f, ShortString& token, int capacity) {
  if (AtEndOfInput(f)) return false;
  if (token.Length < capacity) token.Chars[token.Length++] = f.Buffer[f.BufPos];
  ++f.BufPos;
  if (f.BufPos >= f.BufEnd) f.InOutFunc(f);
  return true;
}

static bool IsSpace(const TextRec& f) { return static_cast<uint8_t>(f.Buffer[f.BufPos]) <= 32; }

bool IgnoreSpaces(TextRec& f) {
  if (AtEndOfInput(f)) return false;
  ShortString scratch;
  while (IsSpace(f)) {
    scratch.Length = 0;
    if (!NextChar(f, scratch, 1)) return false;
    if (AtEndOfInput(f)) break;
  }
  return true;
}

void ReadNumeric(TextRec& f, ShortString& token, int capacity) {
  do {
    if (!NextChar(f, token, capacity)) return;
  } while (token.Length < capacity && !AtEndOfInput(f) && !IsSpace(f));
}

void ReadInteger(TextRec& f, int32_t& variable) {
  variable = 0;
  if (!CheckRead(f)) return;
  ShortString token;
  if (IgnoreSpaces(f)) {
    if (AtEndOfInput(f)) return;
    ReadNumeric(f, token, 255);
  }
  if (token.Length == 0) return;
  ValResult result = ValInteger(token);
  variable = result.Value;
  if (result.ErrorPos != 0) {
    variable = 0;
    InOutRes = 106;  // also over a failure of the input hook on the way
  }
}

void ReadEnd(TextRec& f) {
  if (f.FlushFunc != nullptr) f.FlushFunc(f);
}
