// Integer input: one whitespace-delimited token per read, converted to a
// signed 32-bit integer; the rest of the line stays in the stream's buffer.
#pragma once

#include <cstdint>

#include "core/textrec.h"

void ReadInteger(TextRec& f, int32_t& variable);
void ReadEnd(TextRec& f);

// Inner operations.
bool CheckRead(TextRec& f);
bool IgnoreSpaces(TextRec& f);
bool NextChar(TextRec& f, ShortString& token, int capacity);
void ReadNumeric(TextRec& f, ShortString& token, int capacity);

struct ValResult {
  int32_t Value;
  int32_t ErrorPos;  // 0: the whole text was a number; else 1-based position
};
struct InitValResult {
  int32_t Index;  // 1-based index where the digits begin
  bool Negative;
  int32_t Base;
};
InitValResult InitVal(const ShortString& text);
ValResult ValInteger(const ShortString& text);
