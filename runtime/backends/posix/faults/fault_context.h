// What the fault handler reads from a fault signal's saved context and how
// it changes it, one file per processor architecture
// (fault_context_<architecture>.cpp).  Called on the alternate signal stack
// with every signal blocked; async-signal-safe.
#pragma once

#include <signal.h>
#include <ucontext.h>

#include <cstdint>

#include "backends/posix/faults/fault_classify.h"

namespace platform::posix::faults {

// Bytes below the stack pointer that a routine may use without moving it,
// which the error path must leave alone.
#if defined(__x86_64__)
inline constexpr uintptr_t RedZone = 128;
#else
inline constexpr uintptr_t RedZone = 0;
#endif

uintptr_t FaultInstructionAddress(const ucontext_t& context);
uintptr_t FaultStackPointer(const ucontext_t& context);

// A fault that is part of a normal run and resumes the thread: a prefetch
// (run again) or the start-up SSE probe (resumed behind it).  True when
// the context now says where the thread goes on.
bool ResumeHarmlessFault(int signal, const siginfo_t& info, ucontext_t& context);

// What the architecture adds to the description of a fault: the bytes of
// the faulting instruction, the divisor of a division.
void DescribeMachineFault(int signal, const siginfo_t& info, const ucontext_t& context,
                          TSignalFault& fault);

// The context resumes as if the faulting instruction had called
// JumpToHandleErrorFrame, on the stack that begins at `stack`.
void ResumeAtErrorPath(ucontext_t& context, uintptr_t stack);

}  // namespace platform::posix::faults
