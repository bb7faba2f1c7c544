// The fault table of this platform: from signal, si_code and what the
// handler read at the fault to the run-time error and its reset flag.
#include <signal.h>

#include <gtest/gtest.h>

#include "backends/posix/faults/fault_classify.h"

using namespace platform::posix::faults;

namespace {

// Addresses in these tests are plain numbers and nothing is mapped at them. The stack grows down,
// from Sp through Guard + Page into the guard page, whose lowest byte is Guard.
constexpr uintptr_t Guard = 0x7f0000000000;
constexpr uintptr_t Page = 4096;
constexpr uintptr_t Sp = Guard + 0x800000;  // well inside the body's stack

// The default address 0x10 lies far from both the guard page and Sp, so the stack overflow rules
// stay out of the way unless a case passes an address of its own.
TSignalFault Fault(int signal, int code, uintptr_t address = 0x10) {
  TSignalFault f;
  f.Signal = signal;
  f.Code = code;
  f.Address = address;
  f.StackPointer = Sp;
  f.GuardStart = Guard;
  f.GuardEnd = Guard + Page;
  return f;
}

// Works on a copy, so calls can be nested around Fault(). The bytes are stored from the front of
// Instruction and the list has to fit in it; InstructionRead marks them as valid.
TSignalFault WithInstruction(TSignalFault f, std::initializer_list<uint8_t> code) {
  size_t i = 0;
  for (uint8_t b : code) f.Instruction[i++] = b;
  f.InstructionRead = true;
  return f;
}

// Moves only the stack pointer; the guard and the fault address stay, as when a large frame jumps
// past the guard page.
TSignalFault WithStackPointer(TSignalFault f, uintptr_t sp) {
  f.StackPointer = sp;
  return f;
}

// On a stack whose guard the platform keeps (the body's stack could not be
// mapped).
TSignalFault WithoutGuard(TSignalFault f) {
  // Equal ends make an empty range, which no address can lie in.
  f.GuardStart = f.GuardEnd = 0;
  return f;
}

TEST(FaultClassify, EachFaultSignalGetsTheNumberAndResetFlagOfItsRow) {
  // x86 raises the same exception for a zero divisor and for a quotient that does not fit, so both
  // arrive as FPE_INTDIV. The flag alone turns the expected 200 into 215.
  TSignalFault overflowedDivide = Fault(SIGFPE, FPE_INTDIV);
  overflowedDivide.DivisorKnownNonZero = true;
  struct Case {
    const char* name;
    TSignalFault fault;
    int error;
    bool reset;
  };
  // With SI_KERNEL the address is 0 and tells nothing, so the instruction decides: F4 (hlt) gives
  // 218, while a load or unread bytes give 216. Codes of sent signals give 255 whatever the signal
  // is.
  const Case cases[] = {
      {"integer divide by zero", Fault(SIGFPE, FPE_INTDIV), 200, true},
      {"quotient too large", overflowedDivide, 215, false},
      {"integer overflow", Fault(SIGFPE, FPE_INTOVF), 215, false},
      {"float divide by zero", Fault(SIGFPE, FPE_FLTDIV), 200, true},
      {"float overflow", Fault(SIGFPE, FPE_FLTOVF), 205, true},
      {"float underflow or denormal", Fault(SIGFPE, FPE_FLTUND), 206, true},
      {"float inexact", Fault(SIGFPE, FPE_FLTRES), 207, true},
      {"float invalid or stack check", Fault(SIGFPE, FPE_FLTINV), 207, true},
      {"subscript out of range", Fault(SIGFPE, FPE_FLTSUB), 201, false},
      {"unmapped address", Fault(SIGSEGV, SEGV_MAPERR), 216, true},
      {"protected address", Fault(SIGSEGV, SEGV_ACCERR), 216, true},
      {"bound range", Fault(SIGSEGV, SEGV_BNDERR), 201, false},
      {"general protection by hlt", WithInstruction(Fault(SIGSEGV, SI_KERNEL, 0), {0xF4}), 218, false},
      {"general protection by a load", WithInstruction(Fault(SIGSEGV, SI_KERNEL, 0), {0x8B, 0x00}),
       216, true},
      {"general protection, instruction unreadable", Fault(SIGSEGV, SI_KERNEL, 0), 216, true},
      {"undefined opcode", Fault(SIGILL, ILL_ILLOPN), 216, true},
      {"illegal opcode", Fault(SIGILL, ILL_ILLOPC), 216, true},
      {"privileged opcode", Fault(SIGILL, ILL_PRVOPC), 218, false},
      {"privileged register", Fault(SIGILL, ILL_PRVREG), 218, false},
      {"bus: past the end of a file", Fault(SIGBUS, BUS_ADRERR), 217, true},
      {"bus: misaligned", Fault(SIGBUS, BUS_ADRALN), 217, true},
      {"breakpoint instruction (ARM)", Fault(SIGTRAP, TRAP_BRKPT), 255, true},
      {"trace trap (ARM)", Fault(SIGTRAP, TRAP_TRACE), 217, true},
      {"an si_code outside the table", Fault(SIGFPE, 99), 217, true},
      {"SIGSEGV sent with kill", Fault(SIGSEGV, SI_USER), 255, true},
      {"SIGFPE sent with tgkill", Fault(SIGFPE, SI_TKILL), 255, true},
      {"SIGILL queued", Fault(SIGILL, SI_QUEUE), 255, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFaultRow row = ClassifySignalFault(c.fault);
    EXPECT_EQ(row.Error, c.error);
    EXPECT_EQ(row.Reset, c.reset);
  }
}

TEST(FaultClassify, AFaultAtTheGuardPageOrWithTheStackPointerPastItIsAStackOverflow) {
  struct Case {
    const char* name;
    TSignalFault fault;
    int error;
  };
  // The guard range is half open: Guard and Guard + Page - 1 give 202, Guard - 1 and Guard + Page
  // give 216. The stack pointer counts too: 0x10000 below the guard is still an overflow, 0x200000
  // below is not. Without a guard, closeness decides: address 0x7e0000000ff8 is 8 bytes under its
  // stack pointer and gives 202, yet Sp + 8 gives 216 where a guard exists. A sent signal stays
  // 255 even at the guard page.
  const Case cases[] = {
      {"guard page, first byte", Fault(SIGSEGV, SEGV_ACCERR, Guard), 202},
      {"guard page, last byte", Fault(SIGSEGV, SEGV_ACCERR, Guard + Page - 1), 202},
      {"below the guard page", Fault(SIGSEGV, SEGV_MAPERR, Guard - 1), 216},
      {"just above the guard page", Fault(SIGSEGV, SEGV_ACCERR, Guard + Page), 216},
      {"far from the stack pointer", Fault(SIGSEGV, SEGV_MAPERR, Sp - 2 * Page), 216},
      {"next to the stack pointer, but the stack has its guard",
       Fault(SIGSEGV, SEGV_MAPERR, Sp + 8), 216},
      {"a large frame put the stack pointer into the guard page",
       WithStackPointer(Fault(SIGSEGV, SEGV_ACCERR, Guard + 0x8000), Guard + 8), 202},
      {"a large frame put the stack pointer below the guard page",
       WithStackPointer(Fault(SIGSEGV, SEGV_MAPERR, Guard - 0x8000), Guard - 0x10000), 202},
      {"a stack pointer far below the guard page is not the body's",
       WithStackPointer(Fault(SIGSEGV, SEGV_MAPERR, 0x10), Guard - 0x200000), 216},
      {"no guard: a push beyond the stack's end",
       WithoutGuard(WithStackPointer(Fault(SIGSEGV, SEGV_MAPERR, 0x7e0000000ff8), 0x7e0000001000)),
       202},
      {"no guard: a frame reaching beyond the stack",
       WithoutGuard(WithStackPointer(Fault(SIGSEGV, SEGV_MAPERR, 0x7e0000000100), 0x7e0000000000)),
       202},
      {"no guard: far from the stack pointer", WithoutGuard(Fault(SIGSEGV, SEGV_MAPERR, Sp - 2 * Page)),
       216},
      {"null pointer", Fault(SIGSEGV, SEGV_MAPERR, 0), 216},
      {"sent, at the guard page", Fault(SIGSEGV, SI_USER, Guard), 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFaultRow row = ClassifySignalFault(c.fault);
    EXPECT_EQ(row.Error, c.error);
    // The table has no reset column because the flag follows from the number here: false for a
    // stack overflow, true for the 216 and 255 rows.
    EXPECT_EQ(row.Reset, c.error != 202);
  }
}

}  // namespace
