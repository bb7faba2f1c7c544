// Whether a faulting instruction is a prefetch: such an access is resumed
// as if nothing had happened.  The bytes at the address are read without
// the risk of a fault; an address that cannot be read is no prefetch.
#include "core/faults.h"
#include "backends/posix/faults/fault_instructions.h"
#include "backends/posix/faults/fault_instructions_arm.h"
#include "backends/posix/faults/own_memory.h"

using namespace platform::posix::faults;

#if defined(__x86_64__)

bool Is_Prefetch(const void* address) {
  TInstructionBytes bytes = {};
  return ReadOwnMemory(address, bytes, InstructionWindow) && IsPrefetchInstruction(bytes);
}

#elif defined(__aarch64__) || defined(__arm__)

bool Is_Prefetch(const void* address) {
  uint32_t word = 0;
  if (!ReadOwnMemory(address, &word, sizeof word)) return false;
#if defined(__aarch64__)
  return IsA64PrefetchInstruction(word);
#else
  return IsA32PrefetchInstruction(word);
#endif
}

#endif
