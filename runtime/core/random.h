// Pseudo-random numbers: MT19937 watched through RandSeed.
#pragma once

#include <cstdint>

extern int32_t RandSeed;
extern int32_t OldRandSeed;
extern uint32_t mt[624];
extern int32_t mti;
extern const uint32_t mag01[2];

void sgenrand_MT19937(uint32_t seed);
int32_t genrand_MT19937();
int32_t Random(int32_t l);
