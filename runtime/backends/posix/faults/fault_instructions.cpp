// Decoding just enough of an x86-64 instruction for the fault handler: its
// prefixes, and the opcodes the handler must tell apart.
#include "backends/posix/faults/fault_instructions.h"

namespace platform::posix::faults {

namespace {

constexpr uint8_t TwoByteEscape = 0x0F;

bool IsLegacyPrefix(uint8_t b) {
  switch (b) {
    case 0x26: case 0x2E: case 0x36: case 0x3E:  // segment overrides
    case 0x64: case 0x65:                        // FS, GS
    case 0x66: case 0x67:                        // operand and address size
    case 0xF0: case 0xF2: case 0xF3:             // lock, repeat
      return true;
    default:
      return false;
  }
}

bool IsRex(uint8_t b) { return (b & 0xF0) == 0x40; }

// The prefixes in front of an opcode.  A REX byte counts only directly
// before the opcode.
struct TPrefixes {
  size_t opcode = 0;  // index of the first opcode byte
  uint8_t rex = 0;
  bool operandSize = false;  // 66
  bool addressSize = false;  // 67
  bool fsOrGs = false;       // 64, 65
  bool complete = false;     // an opcode byte lies inside the window
};

TPrefixes ReadPrefixes(const TInstructionBytes& bytes) {
  TPrefixes p;
  for (size_t i = 0; i < InstructionWindow - 1; ++i) {
    const uint8_t b = bytes[i];
    if (IsLegacyPrefix(b)) {
      p.rex = 0;
      if (b == 0x66) p.operandSize = true;
      if (b == 0x67) p.addressSize = true;
      if (b == 0x64 || b == 0x65) p.fsOrGs = true;
      continue;
    }
    if (IsRex(b)) {
      p.rex = b;
      continue;
    }
    p.opcode = i;
    p.complete = true;
    return p;
  }
  return p;
}

uint8_t ModRmReg(uint8_t modrm) { return (modrm >> 3) & 7; }
uint8_t ModRmMod(uint8_t modrm) { return modrm >> 6; }

bool IsPrivilegedOneByte(uint8_t op) {
  switch (op) {
    case 0xF4:                                   // HLT
    case 0xFA: case 0xFB:                        // CLI, STI
    case 0xE4: case 0xE5: case 0xE6: case 0xE7:  // IN, OUT with a port number
    case 0xEC: case 0xED: case 0xEE: case 0xEF:  // IN, OUT through DX
    case 0x6C: case 0x6D: case 0x6E: case 0x6F:  // INS, OUTS
      return true;
    default:
      return false;
  }
}

bool IsPrivilegedTwoByte(uint8_t op, uint8_t modrm) {
  switch (op) {
    case 0x00:  // SLDT, STR, LLDT, LTR
      return ModRmReg(modrm) <= 3;
    case 0x01:  // descriptor tables, machine status word, INVLPG, SWAPGS
      if (ModRmMod(modrm) != 3) return ModRmReg(modrm) != 5;
      return ModRmReg(modrm) == 4 || ModRmReg(modrm) == 6 || modrm == 0xF8;
    case 0x06:                                   // CLTS
    case 0x07:                                   // SYSRET
    case 0x08: case 0x09:                        // INVD, WBINVD
    case 0x20: case 0x21: case 0x22: case 0x23:  // control and debug registers
    case 0x30: case 0x32:                        // WRMSR, RDMSR
    case 0x31: case 0x33:                        // RDTSC, RDPMC where the system forbids them
    case 0x35:                                   // SYSEXIT
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsPrefetchInstruction(const TInstructionBytes& bytes) {
  const TPrefixes p = ReadPrefixes(bytes);
  if (!p.complete || bytes[p.opcode] != TwoByteEscape) return false;
  const uint8_t op = bytes[p.opcode + 1];
  return op == 0x0D || op == 0x18;
}

bool IsPrivilegedInstruction(const TInstructionBytes& bytes) {
  const TPrefixes p = ReadPrefixes(bytes);
  if (!p.complete) return false;
  const uint8_t op = bytes[p.opcode];
  if (op != TwoByteEscape) return IsPrivilegedOneByte(op);
  if (p.opcode + 2 >= InstructionWindow) return false;
  return IsPrivilegedTwoByte(bytes[p.opcode + 1], bytes[p.opcode + 2]);
}

TDivisorOperand DecodeDivisor(const TInstructionBytes& bytes) {
  TDivisorOperand d;
  const TPrefixes p = ReadPrefixes(bytes);
  if (!p.complete || p.opcode + 1 >= InstructionWindow) return d;
  const uint8_t op = bytes[p.opcode];
  const uint8_t modrm = bytes[p.opcode + 1];
  if ((op != 0xF6 && op != 0xF7) || (ModRmReg(modrm) != 6 && ModRmReg(modrm) != 7)) return d;

  const bool rexW = (p.rex & 0x8) != 0;
  const int rexX = (p.rex & 0x2) != 0 ? 8 : 0;
  const int rexB = (p.rex & 0x1) != 0 ? 8 : 0;
  d.size = op == 0xF6 ? 1 : rexW ? 8 : p.operandSize ? 2 : 4;
  const int mod = ModRmMod(modrm);
  const int rm = modrm & 7;
  size_t at = p.opcode + 2;

  if (mod == 3) {
    d.kind = TDivisorOperand::Register;
    d.length = at;
    if (d.size == 1 && p.rex == 0 && rm >= 4) {
      d.highByte = true;
      d.reg = rm - 4;
    } else {
      d.reg = rm + rexB;
    }
    return d;
  }

  d.kind = TDivisorOperand::Memory;
  if (rm == 4) {
    if (at >= InstructionWindow) return TDivisorOperand{TDivisorOperand::Unknown};
    const uint8_t sib = bytes[at++];
    d.scale = 1 << (sib >> 6);
    const int index = ((sib >> 3) & 7) + rexX;
    d.index = index == 4 ? -1 : index;  // rsp cannot be an index
    const int base = sib & 7;
    if (base == 5 && mod == 0) {
      d.base = -1;
      if (at + 4 > InstructionWindow) return TDivisorOperand{TDivisorOperand::Unknown};
      d.displacement = static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                            static_cast<uint32_t>(bytes[at + 3]) << 24);
      at += 4;
    } else {
      d.base = base + rexB;
    }
  } else if (rm == 5 && mod == 0) {
    d.ripRelative = true;
  } else {
    d.base = rm + rexB;
  }
  if (mod == 1) {
    if (at + 1 > InstructionWindow) return TDivisorOperand{TDivisorOperand::Unknown};
    d.displacement = static_cast<int8_t>(bytes[at]);
    at += 1;
  } else if (mod == 2 || d.ripRelative) {
    if (at + 4 > InstructionWindow) return TDivisorOperand{TDivisorOperand::Unknown};
    d.displacement = static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                          static_cast<uint32_t>(bytes[at + 3]) << 24);
    at += 4;
  }
  d.length = at;
  // An operand addressed through FS or GS, or with 32-bit addressing, is
  // not followed: its address cannot be formed from the saved registers.
  if (p.fsOrGs || p.addressSize) return TDivisorOperand{TDivisorOperand::Unknown};
  return d;
}

}  // namespace platform::posix::faults
