// Whether a faulting instruction is a prefetch: such an access is resumed
// as if nothing had happened.
#include "core/faults.h"
#include "core/posix/fault_instructions.h"
#include "core/posix/own_memory.h"

bool Is_Prefetch(const void* address) {
  TInstructionBytes bytes = {};
  return ReadOwnMemory(address, bytes, InstructionWindow) && IsPrefetchInstruction(bytes);
}
