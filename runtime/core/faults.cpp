// Processor fault interception: the fault bookkeeping and the raise of a
// diverted fault, shared by the platforms.  The interception itself, and the
// resumption point JumpToHandleErrorFrame that calls RaiseDivertedFault, are
// each platform's (posix/, win32/).
#include "core/faults.h"

uint8_t ExceptLevel = 0;
CodePointer ExceptEip[MaxExceptLevel];
uint8_t ExceptError[MaxExceptLevel];
bool ResetFPU[MaxExceptLevel];
bool SSESupport = false;

// Takes over a diverted fault on the faulting thread: the latest entry of
// the bookkeeping names the error, the address and whether the
// floating-point state needs a reset first.
extern "C" void RaiseDivertedFault(FramePointer frame) {
  if (ExceptLevel > 0) --ExceptLevel;
  const uint8_t level = ExceptLevel;
  if (ResetFPU[level]) SysResetFPU();
  HandleErrorAddrFrame(ExceptError[level], ExceptEip[level], frame);
  __builtin_unreachable();
}

