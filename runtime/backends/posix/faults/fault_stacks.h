// The stacks of the fault handling: the alternate signal stack that the
// handler runs on, and the reserve that the error path runs on when the
// faulting stack has no room left.  Each has a guard page below it, so that
// running out of either faults instead of overwriting other memory.  The
// program body's stack is mapped with them, below them.
#pragma once

#include "backends/posix/faults/fault_classify.h"

namespace platform::posix::faults {

// Maps both stacks with their guard pages, and the body's stack of
// StackReserve bytes with its own below them; at start-up, before the
// handler is installed.  Where that fails, static areas without guard pages
// serve.
void SetUpFaultStacks();
// The guard page below the body's stack mapped with the fault stacks, the
// stack above it, once; nullptr when it was not mapped (or already taken).
void* TakeBodyStack(uintptr_t* guardSize);
TStackRange AlternateSignalStack();
TStackRange ErrorPathReserve();

}  // namespace platform::posix::faults
