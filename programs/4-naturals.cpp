// naturals: asks for N and prints the natural numbers 1 to N one after
// another without separators, then waits for a key and asks again, for ever.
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

SmallInt N;  // the upper limit, as read
SmallInt I;  // the counter

void ProgramBody() {
  TextRec* f;      // the stream of the current statement
  int32_t t;       // the number as read, before its range test
  SmallInt bound;  // N as it was when the counting began
  InitializeUnits();
GOBACK:
  f = &GetOutput(); WriteString(0, *f, "Enter N =  "); IOCheck(); WriteEnd(*f); IOCheck();
  f = &GetInput(); ReadInteger(*f, t); IOCheck(); if (t < -32768 || t > 32767) { RangeError(); } N = static_cast<SmallInt>(t);
  ReadEnd(*f); IOCheck();

  // The counter is compared before it is stepped, so a bound of 32767 ends
  // the loop without the step ever leaving the 16-bit range.
  bound = N;
  if (bound >= 1) {
    for (I = 1;; ++I) {
      f = &GetOutput(); WriteInteger(0, *f, I); IOCheck(); WriteEnd(*f); IOCheck();
      if (I == bound) break;
    }
  }
  f = &GetOutput(); WriteLnEnd(*f); IOCheck();
  ReadKey();
  goto GOBACK;
}
