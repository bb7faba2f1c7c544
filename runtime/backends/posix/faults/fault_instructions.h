// What the fault handler needs to know about the instruction at a faulting
// address, decided from its bytes alone (no system calls here).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::posix::faults {

// The bytes read at a faulting instruction: the longest x86 instruction.
inline constexpr size_t InstructionWindow = 16;
using TInstructionBytes = uint8_t[InstructionWindow];

// A prefetch (0F 0D or 0F 18) behind any prefixes within the first 15 bytes.
bool IsPrefetchInstruction(const TInstructionBytes& bytes);

// An instruction that only the operating system may execute (HLT, CLI,
// port I/O, control and debug registers, model-specific registers, the
// descriptor tables and the like): in a program it raises a general
// protection fault.
bool IsPrivilegedInstruction(const TInstructionBytes& bytes);

// The divisor of a DIV or IDIV instruction: a register or a memory operand.
struct TDivisorOperand {
  enum Kind { NotADivision, Register, Memory, Unknown } kind = NotADivision;
  int size = 0;           // operand size in bytes: 1, 2, 4 or 8
  int reg = -1;           // Register: 0 rax ... 15 r15
  bool highByte = false;  // Register: AH, CH, DH or BH
  // Memory: the effective address is base + index * scale + displacement,
  // plus the address of the next instruction when ripRelative.
  int base = -1;          // -1: none
  int index = -1;         // -1: none
  int scale = 1;
  int64_t displacement = 0;
  bool ripRelative = false;
  size_t length = 0;      // the instruction's length in bytes
};
TDivisorOperand DecodeDivisor(const TInstructionBytes& bytes);

}  // namespace platform::posix::faults
