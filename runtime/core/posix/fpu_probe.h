// The start-up SSE probe, as the fault handler sees it: while it runs, an
// illegal-instruction fault means that the processor has no SSE, and the
// thread goes on behind the probe instruction.
#pragma once

#include <cstdint>

extern volatile bool SSEProbeRunning;
inline constexpr uintptr_t SSEProbeLength = 3;  // movaps %xmm0, %xmm0
