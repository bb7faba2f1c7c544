// From a wasm trap to the run-time error that reports it.  The runtime's
// glue names the trap from the engine's message; this table gives its
// number, as the fault table does for a processor's faults:
//
//   trap                                     as on a processor        error
//   integer divide by zero                   division by zero         200
//   integer overflow (the quotient of        a quotient that does     215
//     -2147483648 by -1)                       not fit
//   float to integer out of range or NaN     invalid operation        207
//   memory access out of bounds              access violation         216
//   indirect call through a bad table entry  access violation         216
//     or with the wrong signature
//   unreachable code reached                 illegal instruction      216
//   call stack exhausted                     stack overflow           202
//   any other trap                           an error-severity fault  217
#pragma once

#include <cstdint>

namespace platform::web {

enum class Trap : uint8_t {
  Other = 0,
  DivideByZero = 1,
  IntegerOverflow = 2,
  InvalidConversion = 3,
  OutOfBounds = 4,
  BadIndirectCall = 5,
  Unreachable = 6,
  CallStackExhausted = 7,
};

struct TrapRow {
  uint8_t Error;  // run-time error number
  bool Reset;     // reset the floating-point state before raising it
};

TrapRow MapTrap(Trap trap);

}  // namespace platform::web
