// From a processor fault signal to the run-time error that reports it.
// Decided from what the handler read (signal, si_code, addresses, the
// faulting instruction); no system calls here.
#pragma once

#include <cstdint>

#include "backends/posix/faults/fault_instructions.h"

namespace platform::posix::faults {

struct TFaultRow {
  uint8_t Error;  // run-time error number
  bool Reset;     // reset the floating-point state before raising it
};

// What the handler knows about a fault.
struct TSignalFault {
  int Signal = 0;
  int Code = 0;                // si_code; 0 or below: sent by a process
  uintptr_t Address = 0;       // si_addr: the faulting access or instruction
  uintptr_t StackPointer = 0;  // at the fault
  uintptr_t GuardStart = 0;    // the guard page below the body's stack
  uintptr_t GuardEnd = 0;      // (both 0 when there is none)
  bool InstructionRead = false;      // Instruction holds the bytes at the fault
  TInstructionBytes Instruction = {};
  bool DivisorKnownNonZero = false;  // a DIV/IDIV fault whose divisor is not 0
};

// Where the stack has no guard page of ours, an access this close to the
// stack pointer that faults means that the stack ran out: a push, a call
// or a new frame beyond the stack's end.
inline constexpr uintptr_t StackOverflowReach = 4096;
// A frame larger than the guard page can put the stack pointer below it;
// down to this far below, the stack pointer still counts as the body's.
inline constexpr uintptr_t BeyondGuardReach = 1024 * 1024;

bool IsStackOverflow(const TSignalFault& fault);
TFaultRow ClassifySignalFault(const TSignalFault& fault);

// A range of stack, [Low, High).
struct TStackRange {
  uintptr_t Low = 0;
  uintptr_t High = 0;
  bool Holds(uintptr_t sp) const { return Low <= sp && sp < High; }
};

}  // namespace platform::posix::faults
