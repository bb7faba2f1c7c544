// weight: asks for a volume and a density, prints the weight (their
// product), waits for a key and asks again, for ever.
//
// Each statement keeps its checks on its own source line: every stream call
// is followed by IOCheck, every 32-bit operation by its overflow test and
// every store into a SmallInt by its range test, so the address in a
// run-time error report names the line of the statement that failed.
#include <cstdint>

#include "console/crt.h"
#include "core/frame.h"
#include "core/readint.h"
#include "core/textrec.h"

SmallInt V;  // the volume, as read
SmallInt P;  // the density, as read
SmallInt W;  // the weight, V*P

void ProgramBody() {
  TextRec* f;  // the stream of the current statement
  int32_t t;   // a 32-bit value before its range test
  InitializeUnits();
GOBACK:
  f = &GetOutput(); WriteString(0, *f, "Enter volume =  "); IOCheck(); WriteEnd(*f); IOCheck();
  f = &GetInput(); ReadInteger(*f, t); IOCheck(); if (t < -32768 || t > 32767) { RangeError(); } V = static_cast<SmallInt>(t);
  ReadEnd(*f); IOCheck();

  f = &GetOutput(); WriteString(0, *f, "Enter density =  "); IOCheck(); WriteEnd(*f); IOCheck();
  f = &GetInput(); ReadInteger(*f, t); IOCheck(); if (t < -32768 || t > 32767) { RangeError(); } P = static_cast<SmallInt>(t);
  ReadEnd(*f); IOCheck();

  if (__builtin_mul_overflow(int32_t{V}, int32_t{P}, &t)) { OverflowError(); } if (t < -32768 || t > 32767) { RangeError(); } W = static_cast<SmallInt>(t);

  f = &GetOutput(); WriteString(0, *f, "Weight = "); IOCheck(); WriteInteger(0, *f, W); IOCheck(); WriteLnEnd(*f); IOCheck();
  ReadKey();
  goto GOBACK;
}
