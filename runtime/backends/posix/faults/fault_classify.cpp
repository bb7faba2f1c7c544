// The fault table of this platform: each fault signal and si_code stands
// for one row of the table of run-time errors.
//
//   SIGFPE  integer divide by zero ........................ 200, reset
//           integer overflow (a quotient that does not fit) 215
//           floating-point divide by zero ................. 200, reset
//           floating-point overflow ....................... 205, reset
//           floating-point denormal operand, underflow .... 206, reset
//           floating-point inexact result, invalid
//           operation, stack check ........................ 207, reset
//           subscript out of range ........................ 201
//   SIGSEGV bound range exceeded .......................... 201
//           stack overflow (at the guard page or with the
//           stack pointer at or below it; next to the stack
//           pointer where there is no guard page) ......... 202
//           access violation .............................. 216, reset
//           general protection by a privileged instruction  218
//           any other general protection .................. 216, reset
//   SIGILL  privileged opcode or register ................. 218
//           any other illegal instruction ................. 216, reset
//   SIGTRAP a breakpoint instruction (brk, bkpt: on ARM,
//           where the handler takes this signal; a
//           breakpoint is no error but a warning) ......... 255, reset
//   any other fault that the processor raised ............. 217, reset
//   a fault signal sent by a process (kill) ............... 255, reset
#include "backends/posix/faults/fault_classify.h"

#include <signal.h>

namespace platform::posix::faults {

namespace {

constexpr TFaultRow DivideByZero = {200, true};
constexpr TFaultRow ArrayBounds = {201, false};
constexpr TFaultRow StackOverflow = {202, false};
constexpr TFaultRow FloatOverflow = {205, true};
constexpr TFaultRow FloatUnderflow = {206, true};
constexpr TFaultRow FloatInexactInvalid = {207, true};
constexpr TFaultRow IntegerOverflow = {215, false};
constexpr TFaultRow AccessViolation = {216, true};
constexpr TFaultRow IllegalInstruction = {216, true};
constexpr TFaultRow OtherProcessorFault = {217, true};
constexpr TFaultRow PrivilegedInstruction = {218, false};
constexpr TFaultRow OtherSignal = {255, true};
constexpr TFaultRow Breakpoint = {255, true};

TFaultRow ClassifyFloatingPoint(const TSignalFault& fault) {
  switch (fault.Code) {
    case FPE_INTDIV: return fault.DivisorKnownNonZero ? IntegerOverflow : DivideByZero;
    case FPE_INTOVF: return IntegerOverflow;
    case FPE_FLTDIV: return DivideByZero;
    case FPE_FLTOVF: return FloatOverflow;
    case FPE_FLTUND: return FloatUnderflow;
    case FPE_FLTRES: return FloatInexactInvalid;
    case FPE_FLTINV: return FloatInexactInvalid;
    case FPE_FLTSUB: return ArrayBounds;
    default: return OtherProcessorFault;
  }
}

TFaultRow ClassifySegmentation(const TSignalFault& fault) {
  switch (fault.Code) {
    case SEGV_MAPERR:
    case SEGV_ACCERR:
    case SEGV_PKUERR:
      return IsStackOverflow(fault) ? StackOverflow : AccessViolation;
    case SEGV_BNDERR:
      return ArrayBounds;
    case SI_KERNEL:  // a general protection fault
      if (fault.InstructionRead && IsPrivilegedInstruction(fault.Instruction))
        return PrivilegedInstruction;
      return AccessViolation;
    default:
      return OtherProcessorFault;
  }
}

TFaultRow ClassifyIllegal(const TSignalFault& fault) {
  switch (fault.Code) {
    case ILL_PRVOPC:
    case ILL_PRVREG:
      return PrivilegedInstruction;
    case ILL_ILLOPC:
    case ILL_ILLOPN:
    case ILL_ILLADR:
    case ILL_ILLTRP:
    case ILL_COPROC:
      return IllegalInstruction;
    default:
      return OtherProcessorFault;
  }
}

}  // namespace

// With a guard page: an access to it, or a stack pointer that went into or
// past it.  Without one (the platform's own stack): an access next to the
// stack pointer.
bool IsStackOverflow(const TSignalFault& fault) {
  if (fault.GuardEnd != 0) {
    const uintptr_t low = fault.GuardStart > BeyondGuardReach ? fault.GuardStart - BeyondGuardReach : 0;
    const bool atGuard = fault.GuardStart <= fault.Address && fault.Address < fault.GuardEnd;
    const bool beyondEnd = low <= fault.StackPointer && fault.StackPointer < fault.GuardEnd;
    return atGuard || beyondEnd;
  }
  const uintptr_t low = fault.StackPointer - StackOverflowReach;
  const uintptr_t high = fault.StackPointer + StackOverflowReach;
  return fault.StackPointer > StackOverflowReach && low <= fault.Address && fault.Address < high;
}

TFaultRow ClassifySignalFault(const TSignalFault& fault) {
  if (fault.Code <= 0) return OtherSignal;
  switch (fault.Signal) {
    case SIGFPE: return ClassifyFloatingPoint(fault);
    case SIGSEGV: return ClassifySegmentation(fault);
    case SIGILL: return ClassifyIllegal(fault);
    case SIGTRAP: return fault.Code == TRAP_BRKPT ? Breakpoint : OtherProcessorFault;
    default: return OtherProcessorFault;  // SIGBUS: the memory behind a mapping failed
  }
}

}  // namespace platform::posix::faults
