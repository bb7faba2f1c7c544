// MT19937 as published (624-word state, the 2002 seeding routine, the
// standard tempering), watched through RandSeed: whenever RandSeed differs
// from what the generator left there after its last build, the next draw
// rebuilds the state from it.
#include "core/random.h"

int32_t RandSeed = 0;
int32_t OldRandSeed = 0;
uint32_t mt[624];
int32_t mti = 625;  // 625: not yet built from the seed
const uint32_t mag01[2] = {0, 0x9908B0DFu};

namespace {
constexpr int N = 624;
constexpr int M = 397;
constexpr uint32_t UpperMask = 0x80000000u;
constexpr uint32_t LowerMask = 0x7FFFFFFFu;

uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t far) {
  uint32_t y = (upper & UpperMask) | (lower & LowerMask);
  return far ^ (y >> 1) ^ mag01[y & 1];
}
}  // namespace

void sgenrand_MT19937(uint32_t seed) {
  mt[0] = seed;
  for (int i = 1; i < N; ++i) {
    mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + static_cast<uint32_t>(i);
  }
  mti = N;
}

int32_t genrand_MT19937() {
  if (RandSeed != OldRandSeed) mti = N + 1;
  if (mti >= N) {
    if (mti == N + 1) {
      sgenrand_MT19937(static_cast<uint32_t>(RandSeed));
      RandSeed = ~RandSeed;
      OldRandSeed = RandSeed;
    }
    // Renewed in place in increasing k, so later steps see renewed words.
    int k = 0;
    for (; k < N - M; ++k) mt[k] = Twist(mt[k], mt[k + 1], mt[k + M]);
    for (; k < N - 1; ++k) mt[k] = Twist(mt[k], mt[k + 1], mt[k + M - N]);
    mt[N - 1] = Twist(mt[N - 1], mt[0], mt[M - 1]);
    mti = 0;
  }
  uint32_t y = mt[mti++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return static_cast<int32_t>(y);
}

int32_t Random(int32_t l) {
  const int64_t m = l >= 0 ? l : static_cast<int64_t>(l) + 1;
  const int64_t g = static_cast<uint32_t>(genrand_MT19937());
  // The upper 32 bits of the exact signed product: g * m / 2^32 rounded
  // towards minus infinity (an arithmetic shift).
  return static_cast<int32_t>((g * m) >> 32);
}
