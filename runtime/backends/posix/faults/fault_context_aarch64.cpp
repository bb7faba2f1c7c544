// The saved context of a fault on aarch64: the program counter and the
// stack pointer, and the resumption at JumpToHandleErrorFrame with the link
// register holding the faulting instruction's address, as a call from there
// would leave it.  A prefetch hint never faults on this processor, and
// there is no start-up probe, so no fault is harmless.
#if defined(__aarch64__)

#include "core/faults.h"
#include "backends/posix/faults/fault_context.h"

namespace platform::posix::faults {

namespace {

constexpr int LinkRegister = 30;
// The branch type of PSTATE (bits 10-11): what the next instruction must be
// on a page guarded for branch targets.  A resumption is no branch.
constexpr uint64_t PstateBranchType = uint64_t{3} << 10;

}  // namespace

uintptr_t FaultInstructionAddress(const ucontext_t& context) {
  return static_cast<uintptr_t>(context.uc_mcontext.pc);
}

uintptr_t FaultStackPointer(const ucontext_t& context) {
  return static_cast<uintptr_t>(context.uc_mcontext.sp);
}

bool ResumeHarmlessFault(int signal, const siginfo_t& info, ucontext_t& context) {
  const bool processorRaised = info.si_code > 0;
  return processorRaised && signal == SIGSEGV &&
         Is_Prefetch(reinterpret_cast<const void*>(context.uc_mcontext.pc));
}

void DescribeMachineFault(int, const siginfo_t&, const ucontext_t&, TSignalFault&) {}

void ResumeAtErrorPath(ucontext_t& context, uintptr_t stack) {
  mcontext_t& m = context.uc_mcontext;
  m.regs[LinkRegister] = m.pc;
  m.sp = stack & ~uintptr_t{15};
  m.pc = reinterpret_cast<uintptr_t>(&JumpToHandleErrorFrame);
  m.pstate &= ~PstateBranchType;
}

}  // namespace platform::posix::faults

// JumpToHandleErrorFrame, entered through the changed context with the
// faulting instruction's address in the link register and the frame
// pointer of the fault: its frame record links to the faulting routine's,
// whose frame the error gets.  Written in assembly because the compiler
// builds no routine here without a prologue of its own; the symbol is the
// C++ name of `void JumpToHandleErrorFrame()`.
asm(".text\n"
    ".p2align 2\n"
    ".globl _Z22JumpToHandleErrorFramev\n"
    ".type _Z22JumpToHandleErrorFramev, %function\n"
    "_Z22JumpToHandleErrorFramev:\n\t"
    "stp x29, x30, [sp, #-16]!\n\t"
    "mov x0, x29\n\t"
    "mov x29, sp\n\t"
    "bl rtl_raise_diverted_fault\n\t"
    "brk #0\n"
    ".size _Z22JumpToHandleErrorFramev, . - _Z22JumpToHandleErrorFramev\n");

#endif
