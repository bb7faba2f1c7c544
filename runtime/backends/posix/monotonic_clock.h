// The backend's one clock: milliseconds of the monotonic clock, for the
// deadlines of its waits, the times the key decoder is fed and the hold
// policy of the drawing.  The count wraps at 2^32 ms (49 days): two times
// are compared by their difference as a signed 32-bit number, never by
// their order.  Async-signal-safe.
#pragma once

#include <time.h>

#include <cstdint>

namespace platform::posix {

inline uint32_t MillisecondsOf(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return static_cast<uint32_t>(t.tv_sec) * 1000u + static_cast<uint32_t>(t.tv_nsec / 1000000);
}

inline uint32_t NowMs() { return MillisecondsOf(CLOCK_MONOTONIC); }

// The same clock read coarsely, for the hold policy on the drawing path: a
// few times cheaper, and its few milliseconds of resolution are enough.
inline uint32_t CoarseNowMs() {
#ifdef CLOCK_MONOTONIC_COARSE
  return MillisecondsOf(CLOCK_MONOTONIC_COARSE);
#else
  return NowMs();
#endif
}

// Milliseconds from now until `deadline`: 0 or less once it has passed.
inline int32_t MsUntil(uint32_t deadline) { return static_cast<int32_t>(deadline - NowMs()); }

}  // namespace platform::posix
