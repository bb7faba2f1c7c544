// The stacks of the fault handling: the alternate signal stack that the
// handler runs on, and the reserve that the error path runs on when the
// faulting stack has no room left.  Each has a guard page below it, so that
// running out of either faults instead of overwriting other memory.
#pragma once

#include "backends/posix/faults/fault_classify.h"

namespace platform::posix::faults {

// Maps both stacks with their guard pages; at start-up, before the handler
// is installed.  Where that fails, static areas without guard pages serve.
void SetUpFaultStacks();
TStackRange AlternateSignalStack();
TStackRange ErrorPathReserve();

}  // namespace platform::posix::faults
