// The floating-point environment on 32-bit ARM (VFP): FPSCR, which holds
// both the controls and the accumulated flags, takes the defaults with the
// flags cleared.  There is no SSE here: SSESupport stays false.
#if defined(__arm__)

#include "core/faults.h"
#include "backends/posix/faults/fpu_arm_control.h"

using namespace platform::posix::faults;

namespace {

void LoadControlRegister() {
  const uint32_t control = DefaultFPCR;
  asm volatile("vmsr fpscr, %0" : : "r"(control) : "memory");
}

}  // namespace

void SysInitFPU() {
  SSESupport = false;
  LoadControlRegister();
}

void SysResetFPU() { LoadControlRegister(); }

#endif
