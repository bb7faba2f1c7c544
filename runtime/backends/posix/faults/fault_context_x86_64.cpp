// The saved context of a fault on x86-64: the instruction pointer, the
// registers a division's divisor may name, the SSE probe's resumption, and
// the resumption at JumpToHandleErrorFrame.
#if defined(__x86_64__)

#include "core/faults.h"
#include "backends/posix/faults/fault_context.h"
#include "backends/posix/faults/fault_instructions.h"
#include "core/fpu_probe.h"
#include "backends/posix/faults/own_memory.h"

namespace platform::posix::faults {

namespace {

constexpr greg_t EflagsDirection = 1 << 10;
constexpr greg_t EflagsAlignmentCheck = 1 << 18;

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

}  // namespace

uintptr_t FaultInstructionAddress(const ucontext_t& context) {
  return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
}

uintptr_t FaultStackPointer(const ucontext_t& context) {
  return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RSP]);
}

bool ResumeHarmlessFault(int signal, const siginfo_t& info, ucontext_t& context) {
  mcontext_t& m = context.uc_mcontext;
  const bool processorRaised = info.si_code > 0;
  if (processorRaised && signal == SIGSEGV &&
      Is_Prefetch(reinterpret_cast<const void*>(m.gregs[REG_RIP]))) {
    return true;  // the same instruction runs again
  }
  if (processorRaised && signal == SIGILL && SSEProbeRunning) {
    SSESupport = false;
    m.gregs[REG_RIP] += SSEProbeLength;
    return true;
  }
  return false;
}

void DescribeMachineFault(int signal, const siginfo_t& info, const ucontext_t& context,
                          TSignalFault& fault) {
  const mcontext_t& m = context.uc_mcontext;
  const void* rip = reinterpret_cast<const void*>(m.gregs[REG_RIP]);
  fault.InstructionRead = ReadOwnMemory(rip, fault.Instruction, InstructionWindow);
  if (signal == SIGFPE && info.si_code == FPE_INTDIV && fault.InstructionRead)
    fault.DivisorKnownNonZero = DivisorNonZero(m, fault.Instruction);
}

// The faulting instruction's address becomes the return address on the
// stack.
void ResumeAtErrorPath(ucontext_t& context, uintptr_t stack) {
  mcontext_t& m = context.uc_mcontext;
  const uintptr_t rip = static_cast<uintptr_t>(m.gregs[REG_RIP]);
  uintptr_t sp = stack & ~uintptr_t{15};
  sp -= sizeof(uintptr_t);
  *reinterpret_cast<uintptr_t*>(sp) = rip;
  m.gregs[REG_RSP] = static_cast<greg_t>(sp);
  m.gregs[REG_RIP] = reinterpret_cast<greg_t>(&JumpToHandleErrorFrame);
  m.gregs[REG_EFL] &= ~(EflagsDirection | EflagsAlignmentCheck);
}

}  // namespace platform::posix::faults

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

#endif
