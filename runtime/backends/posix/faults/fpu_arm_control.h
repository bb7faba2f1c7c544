// The floating-point defaults on ARM, in the bits that aarch64's FPCR and
// 32-bit ARM's FPSCR share: the invalid-operation, division-by-zero and
// overflow traps enabled (IOE bit 8, DZE 9, OFE 10); the underflow, inexact
// and input-denormal traps disabled (UFE 11, IXE 12, IDE 15); rounding to
// nearest (RMode 0), no flush-to-zero (FZ 24), no default NaN (DN 25).  The
// policy of the x87 and SSE defaults.  A processor that does not trap
// floating-point exceptions ignores the enable bits (they read as 0).
#pragma once

#include <cstdint>

namespace platform::posix::faults {

inline constexpr uint32_t DefaultFPCR = 0x00000700;

}  // namespace platform::posix::faults
