// perimeter: asks for the width and the height of a rectangle, prints its
// perimeter, waits for a key and asks again, for ever.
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

SmallInt A;  // the width, as read
SmallInt B;  // the height, as read
SmallInt P;  // the perimeter, 2*A + 2*B

void ProgramBody() {
  TextRec* f;         // the stream of the current statement
  int32_t t, t1, t2;  // in 32 bits: a number as read or the sum; the doubled sides
  InitializeUnits();
GOBACK:
  f = &GetOutput(); WriteString(0, *f, "Enter width =  "); IOCheck(); WriteEnd(*f); IOCheck();
  f = &GetInput(); ReadInteger(*f, t); IOCheck(); if (t < -32768 || t > 32767) { RangeError(); } A = static_cast<SmallInt>(t);
  ReadEnd(*f); IOCheck();

  f = &GetOutput(); WriteString(0, *f, "Enter height =  "); IOCheck(); WriteEnd(*f); IOCheck();
  f = &GetInput(); ReadInteger(*f, t); IOCheck(); if (t < -32768 || t > 32767) { RangeError(); } B = static_cast<SmallInt>(t);
  ReadEnd(*f); IOCheck();

  if (__builtin_mul_overflow(int32_t{A}, 2, &t1)) OverflowError();
  if (__builtin_mul_overflow(int32_t{B}, 2, &t2)) OverflowError();
  if (__builtin_add_overflow(t1, t2, &t)) { OverflowError(); } if (t < -32768 || t > 32767) { RangeError(); } P = static_cast<SmallInt>(t);

  f = &GetOutput(); WriteString(0, *f, "Perimeter = "); IOCheck(); WriteInteger(0, *f, P); IOCheck(); WriteLnEnd(*f); IOCheck();
  ReadKey();
  goto GOBACK;
}
