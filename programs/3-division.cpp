// division: asks for two numbers and prints the integer quotient of the
// first by the second, or an error line when the second is 0; then waits
// for a key and asks again, for ever.
//
// Each statement keeps its checks on its own source line: every stream call
// is followed by IOCheck and every store into a SmallInt by its range test,
// so the address in a run-time error report names the line of the statement
// that failed.
#include <cstdint>

#include "console/crt.h"
#include "core/frame.h"
#include "core/readint.h"
#include "core/textrec.h"

SmallInt A;  // the dividend, as read
SmallInt B;  // the divisor, as read
SmallInt R;  // the quotient A div B

void ProgramBody() {
  TextRec* f;  // the stream of the current statement
  int32_t t;   // a 32-bit value before its range test
  InitializeUnits();
GOBACK:
  f = &GetOutput(); WriteString(0, *f, "Enter first number =  "); IOCheck(); WriteEnd(*f); IOCheck();
  f = &GetInput(); ReadInteger(*f, t); IOCheck(); if (t < -32768 || t > 32767) { RangeError(); } A = static_cast<SmallInt>(t);
  ReadEnd(*f); IOCheck();

  f = &GetOutput(); WriteString(0, *f, "Enter second number =  "); IOCheck(); WriteEnd(*f); IOCheck();
  f = &GetInput(); ReadInteger(*f, t); IOCheck(); if (t < -32768 || t > 32767) { RangeError(); } B = static_cast<SmallInt>(t);
  ReadEnd(*f); IOCheck();

  if (B == 0) {
    f = &GetOutput(); WriteString(0, *f, "Error, second number = 0"); IOCheck(); WriteLnEnd(*f); IOCheck();
  } else {
    // Truncates towards zero; with 16-bit operands and B not 0 it cannot
    // fault, and only -32768 div -1 leaves the 16-bit range.
    t = int32_t{A} / int32_t{B}; if (t < -32768 || t > 32767) { RangeError(); } R = static_cast<SmallInt>(t);
    f = &GetOutput(); WriteString(0, *f, "Result = "); IOCheck(); WriteInteger(0, *f, R); IOCheck(); WriteLnEnd(*f); IOCheck();
  }
  ReadKey();
  goto GOBACK;
}
