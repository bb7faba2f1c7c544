// The floating-point environment on aarch64: the control register FPCR
// takes the defaults and the status register FPSR's accumulated flags are
// cleared.  There is no SSE here: SSESupport stays false.
#if defined(__aarch64__)

#include "core/faults.h"
#include "backends/posix/faults/fpu_arm_control.h"

using namespace platform::posix::faults;

namespace {

void LoadControlRegisters() {
  const uint64_t control = DefaultFPCR;
  const uint64_t status = 0;
  asm volatile("msr fpcr, %0\n\tmsr fpsr, %1" : : "r"(control), "r"(status) : "memory");
}

}  // namespace

void SysInitFPU() {
  SSESupport = false;
  LoadControlRegisters();
}

void SysResetFPU() { LoadControlRegisters(); }

#endif
