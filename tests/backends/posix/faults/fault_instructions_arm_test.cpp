// The ARM prefetch hints as the fault handler tells them from the loads and
// stores next to them in the encoding space.  Words as the assembler
// encodes them.
#include <gtest/gtest.h>

#include <cstdint>

#include "backends/posix/faults/fault_instructions_arm.h"

using namespace platform::posix::faults;

namespace {

// The text is printed when a word is classified wrongly, so it should name the instruction
// exactly.
struct Word {
  uint32_t bits;
  const char* text;
  bool prefetch;
};

TEST(ArmInstructions, A64PrefetchHintsInEveryAddressingFormAndTheAccessesBesideThem) {
  // Neighbours differ in few bits. F9800000 is a prefetch and F9400020 a load because bits 23 and
  // 22 are 10 rather than 01; among the literal forms only D8 has both top bits set, unlike 58 and
  // 98. The second word has other low fields, which must not affect the answer.
  const Word words[] = {
      {0xF9800000, "prfm pldl1keep, [x0]", true},
      {0xF9800433, "prfm pstl2strm, [x1, #8]", true},
      {0xD8000000, "prfm pldl1keep, <literal>", true},
      {0xF8A16800, "prfm pldl1keep, [x0, x1]", true},
      {0xF8A1D800, "prfm pldl1keep, [x0, w1, sxtw #3]", true},
      {0xF89F8000, "prfum pldl1keep, [x0, #-8]", true},
      {0xF9400020, "ldr x0, [x1]", false},
      {0xF9000020, "str x0, [x1]", false},
      {0xF85F8020, "ldur x0, [x1, #-8]", false},
      {0xF8626820, "ldr x0, [x1, x2]", false},
      {0x58000000, "ldr x0, <literal>", false},
      {0x98000000, "ldrsw x0, <literal>", false},
      {0xB9400020, "ldr w0, [x1]", false},
      {0x39400420, "ldrb w0, [x1, #1]", false},
  };
  for (const Word& w : words) EXPECT_EQ(IsA64PrefetchInstruction(w.bits), w.prefetch) << w.text;
}

TEST(ArmInstructions, A32PrefetchHintsInEveryAddressingFormAndTheAccessesBesideThem) {
  // Bit 23 holds the sign of the offset, so F5D0F000 and F551F00C must both match. The condition
  // field has to be 1111: E590F000 is a load into pc, though F590F004 is a prefetch. In the
  // register form bit 4 must be clear, which separates F7D0F001 from F7D0F011.
  const Word words[] = {
      {0xF5D0F000, "pld [r0]", true},
      {0xF551F00C, "pld [r1, #-12]", true},
      {0xF590F004, "pldw [r0, #4]", true},
      {0xF7D0F001, "pld [r0, r1]", true},
      {0xF750F101, "pld [r0, -r1, lsl #2]", true},
      {0xF4D0F000, "pli [r0]", true},
      {0xF450F004, "pli [r0, #-4]", true},
      {0xF6D0F001, "pli [r0, r1]", true},
      {0xF5DFF008, "pld [pc, #8]", true},
      {0xE5910000, "ldr r0, [r1]", false},
      {0xE5D10001, "ldrb r0, [r1, #1]", false},
      {0xE590F000, "ldr pc, [r0]: the same fields but for the condition", false},
      {0xE5810000, "str r0, [r1]", false},
      {0xE1910F9F, "ldrex r0, [r1]", false},
      {0xE8900006, "ldm r0, {r1, r2}", false},
      {0xF7D0F011, "a register form with bit 4 set", false},
  };
  for (const Word& w : words) EXPECT_EQ(IsA32PrefetchInstruction(w.bits), w.prefetch) << w.text;
}

}  // namespace
