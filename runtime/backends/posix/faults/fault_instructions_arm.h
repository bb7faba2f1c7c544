// The prefetch hints of the ARM instruction sets, decided from an
// instruction word alone (no system calls here).  Such a hint never faults
// on these processors; the fault handler asks all the same, as it does on
// x86-64, so that a fault at one could never be reported as an error.
#pragma once

#include <cstdint>

namespace platform::posix::faults {

// A64: PRFM (immediate, literal, register) and PRFUM.
bool IsA64PrefetchInstruction(uint32_t word);
// A32 (ARM state): PLD, PLDW and PLI, immediate, literal and register forms.
bool IsA32PrefetchInstruction(uint32_t word);

}  // namespace platform::posix::faults
