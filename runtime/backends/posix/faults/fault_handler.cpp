// Processor fault interception on Linux.  A fault signal becomes a
// diverted run-time error: the handler notes the error in the fault
// bookkeeping and changes the saved context so that the faulting thread,
// once the handler returns, goes on in JumpToHandleErrorFrame as if the
// faulting instruction had called it, with the frame pointer of the fault.
// What differs between processors (registers, the resumption, the
// instructions) lies in fault_context_<architecture>.cpp.
//
// The error path needs stack.  It normally runs just below the stack
// pointer of the fault (beyond the red zone); after a stack overflow, or
// when less than ErrorPathRoom is left above the guard page, it runs on
// the reserve instead (fault_stacks.h).  Faults whose stack pointer lies
// outside the body's stack and the reserve (on a stack the runtime does not
// know) are left to the platform, and so are faults beyond the 16 pending
// ones and faults that leave the error path no room even on the reserve
// (faults raised over and over on the error path itself).
#include "backends/posix/faults/fault_handler.h"

#include <ucontext.h>

#include "core/console_backend.h"
#include "core/faults.h"
#include "backends/posix/faults/fault_classify.h"
#include "backends/posix/faults/fault_context.h"
#include "backends/posix/faults/fault_stacks.h"
#include "backends/posix/restore_signals.h"

using namespace platform::posix::faults;

namespace {

constexpr uintptr_t ErrorPathRoom = 64 * 1024;

// The body's stack with its guard page, and the reach below the guard that
// a large frame may jump to; empty before the body starts.  When the
// platform provides the guard itself, the stack may reach StackReserve
// below its top.
TStackRange BodyStackRange() {
  const uintptr_t top = reinterpret_cast<uintptr_t>(StackTop);
  if (top == 0) return {};
  const uintptr_t guard = reinterpret_cast<uintptr_t>(StackGuardStart);
  if (StackGuardSize != 0) return {guard > BeyondGuardReach ? guard - BeyondGuardReach : 0, top};
  return {top > StackReserve ? top - StackReserve : 0, top};
}

TSignalFault DescribeFault(int signal, const siginfo_t& info, const ucontext_t& context) {
  TSignalFault fault;
  fault.Signal = signal;
  fault.Code = info.si_code;
  fault.Address = reinterpret_cast<uintptr_t>(info.si_addr);
  fault.StackPointer = FaultStackPointer(context);
  fault.GuardStart = reinterpret_cast<uintptr_t>(StackGuardStart);
  fault.GuardEnd = fault.GuardStart + StackGuardSize;
  DescribeMachineFault(signal, info, context, fault);
  return fault;
}

// Where the error path's stack begins: below the fault's stack pointer and
// its red zone, or at the top of the reserve; 0 when not even the reserve
// has room left.
uintptr_t ErrorPathStack(uintptr_t sp, bool overflow) {
  const TStackRange reserve = ErrorPathReserve();
  if (reserve.Holds(sp)) return sp - reserve.Low >= ErrorPathRoom + RedZone ? sp - RedZone : 0;
  const uintptr_t usable = StackGuardSize != 0
                               ? reinterpret_cast<uintptr_t>(StackGuardStart) + StackGuardSize
                               : BodyStackRange().Low;
  if (overflow || sp < usable + ErrorPathRoom + RedZone) return reserve.High;
  return sp - RedZone;
}

// Leaves the fault to the platform's default handling: the terminal is given
// back, and the process ends killed by the signal, without a report.
void LeaveFaultToPlatform(int signal) {
  platform::RestoreConsole();
  platform::posix::SetSignalAction(signal, SIG_DFL);
  // Blocked while the handler runs: it arrives as soon as the handler
  // returns, before the faulting instruction runs again.
  raise(signal);
}

}  // namespace

extern "C" void syslinux_exception_handler(int signal, siginfo_t* info, void* context) {
  ucontext_t& uc = *static_cast<ucontext_t*>(context);
  const uintptr_t sp = FaultStackPointer(uc);
  if (!BodyStackRange().Holds(sp) && !ErrorPathReserve().Holds(sp)) {
    LeaveFaultToPlatform(signal);
    return;
  }
  if (ResumeHarmlessFault(signal, *info, uc)) return;

  if (ExceptLevel >= MaxExceptLevel) {
    LeaveFaultToPlatform(signal);
    return;
  }
  const TSignalFault fault = DescribeFault(signal, *info, uc);
  const TFaultRow row = ClassifySignalFault(fault);
  const uintptr_t stack = ErrorPathStack(sp, row.Error == 202);
  if (stack == 0) {
    LeaveFaultToPlatform(signal);
    return;
  }
  ExceptEip[ExceptLevel] = reinterpret_cast<CodePointer>(FaultInstructionAddress(uc));
  ExceptError[ExceptLevel] = row.Error;
  ResetFPU[ExceptLevel] = row.Reset;
  ++ExceptLevel;
  ResumeAtErrorPath(uc, stack);
}
