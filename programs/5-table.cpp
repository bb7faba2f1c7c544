// table: fills a table of 30 pseudo-random integers between -40 and 40,
// prints it five entries to a row between bars, and prints the absolute
// difference of the sum of its negative entries and the sum of the others;
// then waits for a key and starts again, for ever.
//
// Each statement keeps its checks on its own source line: every stream call
// is followed by IOCheck, every 32-bit operation by its overflow test, every
// store into a SmallInt by its range test and every index by its bounds
// test, so the address in a run-time error report names the line of the
// statement that failed.  With the values Random(81) - 40 yields, none of
// the arithmetic tests can fail.
#include <cstdint>

#include "console/crt.h"
#include "core/frame.h"
#include "core/random.h"
#include "core/textrec.h"

// The table type: SmallInt entries indexed Low to High.
struct MAS {
  static constexpr int Low = 1;
  static constexpr int High = 30;
  SmallInt Entries[High - Low + 1];
  SmallInt& operator[](int index) { return Entries[index - Low]; }
};

MAS A;       // the table of the current pass
SmallInt I;  // the counter of the filling loop
SmallInt M;  // the sum of the negative entries
SmallInt P;  // the sum of the entries that are 0 or positive

void ProgramBody() {
  TextRec* f;  // the stream of the current statement
  int32_t t;   // a 32-bit value before its range test
  InitializeUnits();
GOBACK:
  M = 0; P = 0;
  f = &GetOutput(); WriteTextChar(0, *f, '|'); IOCheck(); WriteEnd(*f); IOCheck();
  for (I = 1; I <= 30; ++I) {
    // A[I] := Random(81) - 40
    if (__builtin_sub_overflow(Random(81), 40, &t)) OverflowError();
    if (t < -32768 || t > 32767) RangeError();
    if (I < MAS::Low || I > MAS::High) { RangeError(); } A[I] = static_cast<SmallInt>(t);

    if (I < MAS::Low || I > MAS::High) RangeError();
    f = &GetOutput(); WriteInteger(0, *f, A[I]); IOCheck(); WriteTextChar(0, *f, '|'); IOCheck(); WriteEnd(*f); IOCheck();

    // A row break after every fifth entry but the last; the last row is
    // ended behind the loop.
    if (I % 5 == 0 && I < 30) {
      f = &GetOutput(); WriteLnEnd(*f); IOCheck();
      f = &GetOutput(); WriteTextChar(0, *f, '|'); IOCheck(); WriteEnd(*f); IOCheck();
    }

    if (I < MAS::Low || I > MAS::High) RangeError();
    if (A[I] < 0) {
      if (I < MAS::Low || I > MAS::High) RangeError();
      if (__builtin_add_overflow(int32_t{A[I]}, int32_t{M}, &t)) OverflowError();
      if (t < -32768 || t > 32767) { RangeError(); } M = static_cast<SmallInt>(t);
    } else {
      if (I < MAS::Low || I > MAS::High) RangeError();
      if (__builtin_add_overflow(int32_t{A[I]}, int32_t{P}, &t)) OverflowError();
      if (t < -32768 || t > 32767) { RangeError(); } P = static_cast<SmallInt>(t);
    }
  }
  f = &GetOutput(); WriteLnEnd(*f); IOCheck();

  // |M - P| is taken in 32 bits and written without being stored.
  f = &GetOutput(); WriteString(0, *f, "Result = "); IOCheck();
  if (__builtin_sub_overflow(int32_t{M}, int32_t{P}, &t)) OverflowError();
  WriteInteger(0, *f, t < 0 ? -t : t); IOCheck(); WriteLnEnd(*f); IOCheck();
  ReadKey();
  goto GOBACK;
}
