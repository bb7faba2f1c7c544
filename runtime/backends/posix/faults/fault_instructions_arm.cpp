// The encodings of the ARM prefetch hints: fixed bits under a mask.
#include "backends/posix/faults/fault_instructions_arm.h"

namespace platform::posix::faults {

namespace {

struct TEncoding {
  uint32_t mask;
  uint32_t value;
};

constexpr TEncoding A64Prefetch[] = {
    {0xFFC00000, 0xF9800000},  // PRFM (immediate): unsigned offset
    {0xFF000000, 0xD8000000},  // PRFM (literal)
    {0xFFE00C00, 0xF8A00800},  // PRFM (register)
    {0xFFE00C00, 0xF8800000},  // PRFUM: unscaled offset
};

// Unconditional (condition field 1111), Rt field 1111.
constexpr TEncoding A32Prefetch[] = {
    {0xFF30F000, 0xF510F000},  // PLD, PLDW (immediate, literal)
    {0xFF30F010, 0xF710F000},  // PLD, PLDW (register)
    {0xFF70F000, 0xF450F000},  // PLI (immediate, literal)
    {0xFF70F010, 0xF650F000},  // PLI (register)
};

template <unsigned N>
bool Matches(const TEncoding (&table)[N], uint32_t word) {
  for (const TEncoding& e : table)
    if ((word & e.mask) == e.value) return true;
  return false;
}

}  // namespace

bool IsA64PrefetchInstruction(uint32_t word) { return Matches(A64Prefetch, word); }

bool IsA32PrefetchInstruction(uint32_t word) { return Matches(A32Prefetch, word); }

}  // namespace platform::posix::faults
