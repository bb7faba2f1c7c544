// Text streams: the stream record with its 256-byte buffer and four hooks,
// the five standard streams, the pending I/O result and the operations the
// programs call to write items and end statements.
//
// No operation here stops the program: failures are stored in InOutRes and
// the caller's IOCheck turns them into run-time errors.  While a code is
// pending the operations do nothing (the first error wins); WriteEnd is the
// exception and still calls the flush hook.
#pragma once

#include <cstdint>

#include "core/platform_records.h"
#include "core/types.h"

struct TextRec;
// A hook's result is ignored by every caller; failures go to InOutRes.
using TextFunc = SmallInt (*)(TextRec&);

inline constexpr int32_t ModeClosed = 0xD7B0;
inline constexpr int32_t ModeInput = 0xD7B1;
inline constexpr int32_t ModeOutput = 0xD7B2;
inline constexpr int32_t ModeInOut = 0xD7B3;
inline constexpr int32_t ModeAppend = 0xD7B4;

inline constexpr int32_t TextBufferSize = 256;

struct TextRec {
  THandle Handle;
  int32_t Mode;
  int32_t BufSize;
  uint32_t Reserved;
  int32_t BufPos;  // output: bytes pending; input: index of the next byte
  int32_t BufEnd;  // input: number of valid bytes; output: 0
  char* BufPtr;    // always &Buffer[0]
  TextFunc OpenFunc;
  TextFunc InOutFunc;
  TextFunc FlushFunc;  // may be absent (nullptr)
  TextFunc CloseFunc;
  uint8_t UserData[32];
  char Name[256];
  ShortStr<3> LineEnd;
  char Buffer[TextBufferSize];
};

enum class TextLineBreakStyle : uint8_t { LF = 0, CRLF = 1, CR = 2 };

// The standard streams; plain process globals, since no second thread runs.
extern TextRec Input;
extern TextRec Output;
extern TextRec ErrOutput;
extern TextRec StdOut;
extern TextRec StdErr;

extern uint16_t InOutRes;  // pending I/O result; 0 means no error
extern bool CtrlZMarksEOF;
extern TextLineBreakStyle DefaultTextLineBreakStyle;

// Set-up and state changes.
void Assign(TextRec& f, const char* name);
void OpenText(TextRec& f, int32_t mode);
void Rewrite(TextRec& f);
void Reset(TextRec& f);
void Close(TextRec& f);
void Flush(TextRec& f);
TextRec& GetInput();
TextRec& GetOutput();

// Item writers; each is followed by the caller's IOCheck.
void WriteString(int32_t width, TextRec& f, const ShortString& s);
void WriteInteger(int32_t width, TextRec& f, int32_t value);
void WriteUnsigned(int32_t width, TextRec& f, uint32_t value);
void WriteTextChar(int32_t width, TextRec& f, char c);

// Statement ends; each is followed by the caller's IOCheck.
void WriteEnd(TextRec& f);
void WriteLnEnd(TextRec& f);

// Inner operations.
void WriteBuffer(TextRec& f, const char* bytes, int32_t count);
void WriteBlanks(TextRec& f, int32_t count);

// Conversions.  Int_Str writes decimal text into a string of any capacity and
// keeps the leftmost characters that fit.
void Int_Str(int32_t value, uint8_t& length, char* chars, int capacity);
void Int_Str(uint32_t value, uint8_t& length, char* chars, int capacity);
template <int Capacity>
void Int_Str(int32_t value, ShortStr<Capacity>& destination) {
  Int_Str(value, destination.Length, destination.Chars, Capacity);
}
template <int Capacity>
void Int_Str(uint32_t value, ShortStr<Capacity>& destination) {
  Int_Str(value, destination.Length, destination.Chars, Capacity);
}
// Exactly 8 upper-case hexadecimal digits for a 32-bit value; a code address
// that does not fit in 32 bits gets all of its digits, never cut.
ShortStr<16> HexStr(uintptr_t value);
