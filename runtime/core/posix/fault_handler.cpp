// Processor fault interception on Linux x86-64.  A fault signal becomes a
// diverted run-time error: the handler notes the error in the fault
// bookkeeping and changes the saved context so that the faulting thread,
// once the handler returns, goes on in JumpToHandleErrorFrame as if the
// faulting instruction had called it, with the frame pointer of the fault.
//
// The error path needs stack.  It normally runs just below the stack
// pointer of the fault (beyond the red zone); after a stack overflow, or
// when less than ErrorPathRoom is left above the guard page, it runs on
// the reserve instead (fault_stacks.h).  Faults whose stack pointer lies
// outside the body's stack and the reserve (on a stack the runtime does not
// know) are left to the platform, and so are faults beyond the 16 pending
// ones and faults that leave the error path no room even on the reserve
// (faults raised over and over on the error path itself).
#include "core/posix/fault_handler.h"

#include <ucontext.h>

#include "core/console_backend.h"
#include "core/faults.h"
#include "core/posix/fault_classify.h"
#include "core/posix/fault_stacks.h"
#include "core/posix/fpu_probe.h"
#include "core/posix/own_memory.h"

#if !defined(__x86_64__)
#error "the fault handler is written for x86-64"
#endif

namespace {

constexpr uintptr_t ErrorPathRoom = 64 * 1024;
constexpr uintptr_t RedZone = 128;
constexpr greg_t EflagsDirection = 1 << 10;
constexpr greg_t EflagsAlignmentCheck = 1 << 18;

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

// Register numbers of the instruction encoding, as saved in the context.
greg_t RegisterValue(const mcontext_t& m, int reg) {
  static constexpr int Index[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP,
                                    REG_RSI, REG_RDI, REG_R8,  REG_R9,  REG_R10, REG_R11,
                                    REG_R12, REG_R13, REG_R14, REG_R15};
  return m.gregs[Index[reg & 15]];
}

// Whether a DIV or IDIV that raised the divide error had a divisor other
// than 0: then the quotient did not fit, an overflow.
bool DivisorNonZero(const mcontext_t& m, const TInstructionBytes& bytes) {
  const TDivisorOperand d = DecodeDivisor(bytes);
  uint64_t value = 0;
  if (d.kind == TDivisorOperand::Register) {
    value = static_cast<uint64_t>(RegisterValue(m, d.reg));
    if (d.highByte) value >>= 8;
  } else if (d.kind == TDivisorOperand::Memory) {
    uintptr_t address = static_cast<uintptr_t>(d.displacement);
    if (d.ripRelative) address += static_cast<uintptr_t>(m.gregs[REG_RIP]) + d.length;
    if (d.base >= 0) address += static_cast<uintptr_t>(RegisterValue(m, d.base));
    if (d.index >= 0) address += static_cast<uintptr_t>(RegisterValue(m, d.index)) * d.scale;
    if (!ReadOwnMemory(reinterpret_cast<void*>(address), &value, static_cast<size_t>(d.size)))
      return false;
  } else {
    return false;
  }
  if (d.size < 8) value &= (uint64_t{1} << (8 * d.size)) - 1;
  return value != 0;
}

TSignalFault DescribeFault(int signal, const siginfo_t& info, const mcontext_t& m) {
  TSignalFault fault;
  fault.Signal = signal;
  fault.Code = info.si_code;
  fault.Address = reinterpret_cast<uintptr_t>(info.si_addr);
  fault.StackPointer = static_cast<uintptr_t>(m.gregs[REG_RSP]);
  fault.GuardStart = reinterpret_cast<uintptr_t>(StackGuardStart);
  fault.GuardEnd = fault.GuardStart + StackGuardSize;
  const void* rip = reinterpret_cast<const void*>(m.gregs[REG_RIP]);
  fault.InstructionRead = ReadOwnMemory(rip, fault.Instruction, InstructionWindow);
  if (signal == SIGFPE && info.si_code == FPE_INTDIV && fault.InstructionRead)
    fault.DivisorKnownNonZero = DivisorNonZero(m, fault.Instruction);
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

// The context resumes as if the faulting instruction had called
// JumpToHandleErrorFrame: its address is the return address on the stack.
void ResumeAtErrorPath(mcontext_t& m, uintptr_t stack) {
  const uintptr_t rip = static_cast<uintptr_t>(m.gregs[REG_RIP]);
  uintptr_t sp = stack & ~uintptr_t{15};
  sp -= sizeof(uintptr_t);
  *reinterpret_cast<uintptr_t*>(sp) = rip;
  m.gregs[REG_RSP] = static_cast<greg_t>(sp);
  m.gregs[REG_RIP] = reinterpret_cast<greg_t>(&JumpToHandleErrorFrame);
  m.gregs[REG_EFL] &= ~(EflagsDirection | EflagsAlignmentCheck);
}

// Leaves the fault to the platform's default handling: the terminal is given
// back, and the process ends killed by the signal, without a report.
void LeaveFaultToPlatform(int signal) {
  platform::RestoreConsole();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  // Blocked while the handler runs: it arrives as soon as the handler
  // returns, before the faulting instruction runs again.
  raise(signal);
}

}  // namespace

extern "C" void syslinux_x86_64_exception_handler(int signal, siginfo_t* info, void* context) {
  mcontext_t& m = static_cast<ucontext_t*>(context)->uc_mcontext;
  const uintptr_t sp = static_cast<uintptr_t>(m.gregs[REG_RSP]);
  if (!BodyStackRange().Holds(sp) && !ErrorPathReserve().Holds(sp)) {
    LeaveFaultToPlatform(signal);
    return;
  }

  const bool processorRaised = info->si_code > 0;
  if (processorRaised && signal == SIGSEGV &&
      Is_Prefetch(reinterpret_cast<const void*>(m.gregs[REG_RIP]))) {
    return;  // the same instruction runs again
  }
  if (processorRaised && signal == SIGILL && SSEProbeRunning) {
    SSESupport = false;
    m.gregs[REG_RIP] += SSEProbeLength;
    return;
  }

  if (ExceptLevel >= MaxExceptLevel) {
    LeaveFaultToPlatform(signal);
    return;
  }
  const TSignalFault fault = DescribeFault(signal, *info, m);
  const TFaultRow row = ClassifySignalFault(fault);
  const uintptr_t stack = ErrorPathStack(sp, row.Error == 202);
  if (stack == 0) {
    LeaveFaultToPlatform(signal);
    return;
  }
  ExceptEip[ExceptLevel] = reinterpret_cast<CodePointer>(m.gregs[REG_RIP]);
  ExceptError[ExceptLevel] = row.Error;
  ResetFPU[ExceptLevel] = row.Reset;
  ++ExceptLevel;
  ResumeAtErrorPath(m, stack);
}

// Entered through the changed context, with the faulting instruction's
// address as return address and the frame pointer of the fault: its frame
// record links to the faulting routine's, whose frame the error gets.
[[gnu::naked]] void JumpToHandleErrorFrame() {
  asm("pushq %rbp\n\t"
      "movq %rsp, %rbp\n\t"
      "movq (%rbp), %rdi\n\t"
      "call rtl_raise_diverted_fault\n\t"
      "ud2\n\t");
}
