// The start-up SSE probe of the x86 builds, as the fault handling sees it:
// while it runs, an illegal-instruction fault means that the processor has
// no SSE, and the thread goes on behind the probe instruction.
#pragma once

#include <cstdint>

extern volatile bool SSEProbeRunning;
inline constexpr uintptr_t SSEProbeLength = 3;  // movaps %xmm0, %xmm0
