// A small program of the wasm build that traps on purpose, for the browser
// tests.  It writes "fault? " and takes one key, which names the case:
//   d   an integer division by zero
//   o   the quotient of -2147483648 by -1, which does not fit
//   m   a load beyond the end of memory
//   c   a call through a null function pointer
//   u   unreachable code reached
//   r   a recursion without end
//   n   a range error two calls below the body, for a longer backtrace
// Each case stands on a line of its own, so that the report's address names
// it.  It ends with the run-time error that the trap becomes.
#include <cstdint>

#include "console/crt.h"
#include "core/frame.h"
#include "core/textrec.h"

namespace {

SmallInt A;
volatile int32_t Zero = 0;
volatile int32_t MinusOne = -1;
volatile int32_t Lowest = INT32_MIN;
volatile uintptr_t BeyondMemory = 0xFFFFFFF0u;
void (*volatile Nothing)() = nullptr;
volatile int RecursionLimit = 1 << 30;  // never reached: the stack ends first

[[gnu::noinline]] int32_t Divide(int32_t dividend, int32_t divisor) {
  return dividend / divisor;  // the division case
}

[[gnu::noinline]] int32_t Load(uintptr_t address) {
  return *reinterpret_cast<volatile int32_t*>(address);  // the memory case
}

[[gnu::noinline]] int Recurse(int depth) {
  volatile char room[64];
  room[0] = static_cast<char>(depth);
  if (depth >= RecursionLimit) return room[0];
  return Recurse(depth + 1) + room[0];
}

[[gnu::noinline]] void Inner(int32_t t) {
  if (t > 32767) RangeError();  // the range case
  A = static_cast<SmallInt>(t);
}

[[gnu::noinline]] void Outer(int32_t t) {
  Inner(t);  // the range case's caller
  A = static_cast<SmallInt>(A + 1);
}

}  // namespace

void ProgramBody() {
  InitializeUnits();
  WriteString(0, Output, "fault? ");
  WriteEnd(Output);
  switch (ReadKey()) {
    case 'd': A = static_cast<SmallInt>(Divide(7, Zero)); break;
    case 'o': A = static_cast<SmallInt>(Divide(Lowest, MinusOne)); break;
    case 'm': A = static_cast<SmallInt>(Load(BeyondMemory)); break;
    case 'c': Nothing(); break;
    case 'u': __builtin_trap();
    case 'r': A = static_cast<SmallInt>(Recurse(0)); break;
    case 'n': Outer(99999); break;  // the range case's body line
    default: break;
  }
  WriteString(0, Output, "no fault");
  WriteLnEnd(Output);
  Halt(0);
}
