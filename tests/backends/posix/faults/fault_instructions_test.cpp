// Decoding the instruction at a fault: prefetches, privileged instructions
// and the divisor of a division, from their machine code.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/faults.h"
#include "backends/posix/faults/fault_instructions.h"

using namespace platform::posix::faults;

namespace {

// Machine code written as byte lists is fed to the decoders and their answers are compared with
// tables of expected results. Each list is first padded with zeros to the full instruction buffer,
// which the byte-level decoders take. One test instead places code at the edge of an unreadable
// page, because the check by address must fetch the bytes itself. The division table describes a
// whole operand, of which only the fields that matter for its kind are compared.
struct Code {
  TInstructionBytes bytes = {};
  // The list must fit into the buffer, as nothing here checks its length. A shorter one leaves
  // zeros behind it: {0xF7, 0xF9} sets bytes 0 and 1 only.
  Code(std::initializer_list<uint8_t> code) {
    size_t i = 0;
    for (uint8_t b : code) bytes[i++] = b;
  }
};

TEST(FaultInstructions, APrefetchIsRecognisedBehindAnyPrefixes) {
  struct Case {
    Code code;
    bool prefetch;
  };
  const Case cases[] = {
      {{0x0F, 0x18, 0x08}, true},                    // prefetcht0 (%rax)
      {{0x0F, 0x0D, 0x08}, true},                    // prefetchw (%rax)
      {{0x2E, 0x3E, 0x64, 0x0F, 0x18, 0x00}, true},  // segment prefixes
      {{0x66, 0x67, 0xF0, 0xF2, 0xF3, 0x0F, 0x18, 0x00}, true},
      {{0x41, 0x0F, 0x18, 0x08}, true},              // REX: prefetcht0 (%r8)
      {{0x0F, 0x10, 0x00}, false},                   // movups
      {{0x8B, 0x00}, false},                         // mov (%rax), %eax
      {{0x90, 0x0F, 0x18, 0x00}, false},             // the first other byte decides
  };
  for (const Case& c : cases) EXPECT_EQ(IsPrefetchInstruction(c.code.bytes), c.prefetch);

  // Fifteen prefixes and the escape as the sixteenth byte: nothing decided.
  Code prefixes = {};
  std::memset(prefixes.bytes, 0x66, 15);
  prefixes.bytes[15] = 0x0F;
  EXPECT_FALSE(IsPrefetchInstruction(prefixes.bytes));
  // With one prefix fewer, 0x0F at index 14 and 0x18 at index 15 just fit, so the opcode is
  // complete without its operand byte.
  prefixes.bytes[14] = 0x0F;
  prefixes.bytes[15] = 0x18;
  EXPECT_TRUE(IsPrefetchInstruction(prefixes.bytes));
}

TEST(FaultInstructions, IsPrefetchReadsTheInstructionAndSaysFalseWhereItCannot) {
  const long page = sysconf(_SC_PAGESIZE);
  // Both pages come from one mapping, so they are adjacent and protecting the second puts the
  // readable limit exactly at base + page.
  void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  unsigned char* base = static_cast<unsigned char*>(map);
  ASSERT_EQ(mprotect(base + page, page, PROT_NONE), 0);

  unsigned char* whole = base + page - 16;  // all 16 bytes readable
  whole[0] = 0x0F;
  whole[1] = 0x18;
  EXPECT_TRUE(Is_Prefetch(whole));
  // The opcode itself is still readable here; only the 16-byte read crosses the limit. With
  // 4096-byte pages it starts at 4088 and would need bytes up to 4103.
  unsigned char* cut = base + page - 8;  // the last 8 bytes cannot be read
  cut[0] = 0x0F;
  cut[1] = 0x18;
  EXPECT_FALSE(Is_Prefetch(cut));
  EXPECT_FALSE(Is_Prefetch(nullptr));
  munmap(map, 2 * page);
}

TEST(FaultInstructions, PrivilegedInstructionsAreToldFromOthers) {
  struct Case {
    const char* name;
    Code code;
    bool privileged;
  };
  // After 0x0F 0x01 and 0x0F 0x00 the next byte decides. 0x10 and 0xD0 both hold 2 in their middle
  // three bits, but the top two bits make the first a memory form (lgdt) and the second xgetbv.
  const Case cases[] = {
      {"hlt", {0xF4}, true},
      {"cli", {0xFA}, true},
      {"sti", {0xFB}, true},
      {"in $0x60, %al", {0xE4, 0x60}, true},
      {"out %al, %dx", {0xEE}, true},
      {"rep outsb", {0xF3, 0x6E}, true},
      {"mov %cr0, %rax", {0x0F, 0x20, 0xC0}, true},
      {"mov %rax, %dr7", {0x0F, 0x23, 0xF8}, true},
      {"wrmsr", {0x0F, 0x30}, true},
      {"rdmsr", {0x0F, 0x32}, true},
      {"wbinvd", {0x0F, 0x09}, true},
      {"lgdt (%rax)", {0x0F, 0x01, 0x10}, true},
      {"invlpg (%rax)", {0x0F, 0x01, 0x38}, true},
      {"swapgs", {0x0F, 0x01, 0xF8}, true},
      {"ltr %ax", {0x0F, 0x00, 0xD8}, true},
      {"lock hlt (prefixes skipped)", {0xF0, 0x48, 0xF4}, true},
      {"nop", {0x90}, false},
      {"mov (%rax), %eax", {0x8B, 0x00}, false},
      {"int3", {0xCC}, false},
      {"ud2", {0x0F, 0x0B}, false},
      {"xgetbv", {0x0F, 0x01, 0xD0}, false},
      {"verr %ax", {0x0F, 0x00, 0xE0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPrivilegedInstruction(c.code.bytes), c.privileged) << c.name;
}

TEST(FaultInstructions, TheDivisorOfADivisionIsFoundInAnyAddressingForm) {
  using K = TDivisorOperand;
  // In the expected values -1 stands for no register, and scale is 1 where there is no index.
  struct Case {
    const char* name;
    Code code;
    K::Kind kind;
    int size, reg, base, index, scale;
    int64_t displacement;
    bool ripRelative, highByte;
    size_t length;
  };
  // For 42 F7 7C D0 04, 0x7C announces a scale-index-base byte and an 8-bit displacement. 0xD0
  // gives scale 8, index 2 and base 0; the prefix 0x42 raises the index to 10.
  const Case cases[] = {
      {"idivl %ecx", {0xF7, 0xF9}, K::Register, 4, 1, -1, -1, 1, 0, false, false, 2},
      {"divq %r9", {0x49, 0xF7, 0xF1}, K::Register, 8, 9, -1, -1, 1, 0, false, false, 3},
      {"divw %bx", {0x66, 0xF7, 0xF3}, K::Register, 2, 3, -1, -1, 1, 0, false, false, 3},
      {"idivb %bh", {0xF6, 0xFF}, K::Register, 1, 3, -1, -1, 1, 0, false, true, 2},
      {"divb %sil", {0x40, 0xF6, 0xF6}, K::Register, 1, 6, -1, -1, 1, 0, false, false, 3},
      {"idivl (%rax)", {0xF7, 0x38}, K::Memory, 4, -1, 0, -1, 1, 0, false, false, 2},
      {"idivl -8(%rbp)", {0xF7, 0x7D, 0xF8}, K::Memory, 4, -1, 5, -1, 1, -8, false, false, 3},
      {"divq 0x100(%r12)", {0x49, 0xF7, 0xB4, 0x24, 0x00, 0x01, 0x00, 0x00},
       K::Memory, 8, -1, 12, -1, 1, 0x100, false, false, 8},
      {"idivl 4(%rax,%r10,8)", {0x42, 0xF7, 0x7C, 0xD0, 0x04},
       K::Memory, 4, -1, 0, 10, 8, 4, false, false, 5},
      {"idivl 0x404040(,%rcx,4)", {0xF7, 0x3C, 0x8D, 0x40, 0x40, 0x40, 0x00},
       K::Memory, 4, -1, -1, 1, 4, 0x404040, false, false, 7},
      {"idivl 0x10(%rip)", {0xF7, 0x3D, 0x10, 0x00, 0x00, 0x00},
       K::Memory, 4, -1, -1, -1, 1, 0x10, true, false, 6},
      {"mull %ecx (not a division)", {0xF7, 0xE1}, K::NotADivision, 0, -1, -1, -1, 1, 0, false, false, 0},
      {"idivl %fs:(%rax)", {0x64, 0xF7, 0x38}, K::Unknown, 0, -1, -1, -1, 1, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDivisorOperand d = DecodeDivisor(c.code.bytes);
    ASSERT_EQ(d.kind, c.kind);
    if (c.kind != K::Register && c.kind != K::Memory) continue;
    EXPECT_EQ(d.size, c.size);
    // The length also matters for rip-relative operands, which count from the next instruction: 6
    // bytes plus 0x10 is 0x16 past the start.
    EXPECT_EQ(d.length, c.length);
    if (c.kind == K::Register) {
      EXPECT_EQ(d.reg, c.reg);
      // Without a REX prefix, byte registers 4 to 7 are the high halves of 0 to 3, so %bh, encoded
      // as 7, is expected as register 3 with highByte set.
      EXPECT_EQ(d.highByte, c.highByte);
    } else {
      EXPECT_EQ(d.base, c.base);
      EXPECT_EQ(d.index, c.index);
      EXPECT_EQ(d.scale, c.scale);
      EXPECT_EQ(d.displacement, c.displacement);
      EXPECT_EQ(d.ripRelative, c.ripRelative);
    }
  }
}

}  // namespace
