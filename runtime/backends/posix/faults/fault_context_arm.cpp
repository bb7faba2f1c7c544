// The saved context of a fault on 32-bit ARM: the program counter and the
// stack pointer, and the resumption at JumpToHandleErrorFrame with the link
// register holding the faulting instruction's address, as a call from there
// would leave it.  The fault may come from Thumb code (the C library's) while
// the resumption point is ARM code: the state bits of the saved CPSR are set
// to match the code that runs next.  A prefetch hint never faults on this
// processor, and there is no start-up probe, so no fault is harmless.
#if defined(__arm__)

#include "core/faults.h"
#include "backends/posix/faults/fault_context.h"

namespace platform::posix::faults {

namespace {

constexpr unsigned long CpsrThumb = 1ul << 5;
// The IT (if-then) state of a Thumb instruction block: bits 10-15 and 25-26.
constexpr unsigned long CpsrItState = (0x3Ful << 10) | (0x3ul << 25);

bool InThumbState(const mcontext_t& m) { return (m.arm_cpsr & CpsrThumb) != 0; }

}  // namespace

uintptr_t FaultInstructionAddress(const ucontext_t& context) {
  return static_cast<uintptr_t>(context.uc_mcontext.arm_pc);
}

uintptr_t FaultStackPointer(const ucontext_t& context) {
  return static_cast<uintptr_t>(context.uc_mcontext.arm_sp);
}

// Only an ARM-state word can be read as an ARM prefetch instruction.
bool ResumeHarmlessFault(int signal, const siginfo_t& info, ucontext_t& context) {
  const mcontext_t& m = context.uc_mcontext;
  const bool processorRaised = info.si_code > 0;
  return processorRaised && signal == SIGSEGV && !InThumbState(m) &&
         Is_Prefetch(reinterpret_cast<const void*>(m.arm_pc));
}

void DescribeMachineFault(int, const siginfo_t&, const ucontext_t&, TSignalFault&) {}

// A return address into Thumb code has its lowest bit set; the address of
// the resumption point says by its lowest bit which state it runs in.
void ResumeAtErrorPath(ucontext_t& context, uintptr_t stack) {
  mcontext_t& m = context.uc_mcontext;
  m.arm_lr = m.arm_pc | (InThumbState(m) ? 1u : 0u);
  m.arm_sp = stack & ~uintptr_t{7};
  const uintptr_t resume = reinterpret_cast<uintptr_t>(&JumpToHandleErrorFrame);
  m.arm_pc = resume & ~uintptr_t{1};
  m.arm_cpsr &= ~(CpsrThumb | CpsrItState);
  if ((resume & 1) != 0) m.arm_cpsr |= CpsrThumb;
}

}  // namespace platform::posix::faults

// Entered through the changed context with the faulting instruction's
// address in the link register and the frame pointer of the fault: it
// builds the frame record of the procedure call standard (fp points at the
// saved pc; below it lr, sp and the caller's fp), which links to the
// faulting routine's, whose frame the error gets.
[[gnu::naked]] void JumpToHandleErrorFrame() {
  asm("mov ip, sp\n\t"
      "push {fp, ip, lr, pc}\n\t"
      "mov r0, fp\n\t"
      "sub fp, ip, #4\n\t"
      "bl rtl_raise_diverted_fault\n\t"
      "udf #0\n\t");
}

#endif
