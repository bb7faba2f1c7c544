// The generator against the standard library's MT19937, which is the same
// published generator: same seeding routine, same recurrence, same tempering.
#include "core/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

// Puts the generator back into its state at program start.
void RestartGenerator() {
  RandSeed = 0;
  OldRandSeed = 0;
  for (uint32_t& word : mt) word = 0;
  mti = 625;
}

class Generator : public ::testing::Test {
 protected:
  void SetUp() override { RestartGenerator(); }
};

uint32_t Draw() { return static_cast<uint32_t>(genrand_MT19937()); }

// g * m / 2^32 rounded towards minus infinity, worked out on magnitudes so
// that it does not lean on the shift that the generator itself uses.
int32_t ScaledDown(uint32_t g, int32_t l) {
  const int64_t m = l >= 0 ? l : static_cast<int64_t>(l) + 1;
  const uint64_t magnitude = static_cast<uint64_t>(m < 0 ? -m : m);
  const uint64_t product = static_cast<uint64_t>(g) * magnitude;
  if (m >= 0) return static_cast<int32_t>(product >> 32);
  return static_cast<int32_t>(-static_cast<int64_t>((product + 0xFFFFFFFFull) >> 32));
}

TEST_F(Generator, FromProgramStartIsSeedZeroAndCoversSeveralBlocks) {
  std::mt19937 reference(0);
  EXPECT_EQ(RandSeed, OldRandSeed);  // equal at start, yet the first draw builds
  for (int i = 0; i < 3 * 624 + 5; ++i) {
    ASSERT_EQ(Draw(), reference()) << "output " << i + 1;
    if (i == 0) {
      EXPECT_EQ(RandSeed, -1);
      EXPECT_EQ(OldRandSeed, -1);
      EXPECT_EQ(mti, 1);
    }
  }
}

TEST_F(Generator, Seed5489MatchesTheStandardsTenThousandthOutput) {
  RandSeed = 5489;
  std::mt19937 reference;  // default seed 5489
  uint32_t last = 0;
  for (int i = 0; i < 10000; ++i) {
    last = Draw();
    ASSERT_EQ(last, reference()) << "output " << i + 1;
  }
  EXPECT_EQ(last, 4123659995u);
  EXPECT_EQ(RandSeed, -5490);
  EXPECT_EQ(OldRandSeed, -5490);
}

TEST_F(Generator, The625thOutputComesFromARegeneratedBlock) {
  RandSeed = 12345;
  std::mt19937 reference(12345);
  for (int i = 0; i < 624; ++i) ASSERT_EQ(Draw(), reference());
  EXPECT_EQ(mti, 624);  // block used up, state built
  const uint32_t word0Before = mt[0];
  EXPECT_EQ(Draw(), reference());
  EXPECT_NE(mt[0], word0Before);
  EXPECT_EQ(mti, 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Draw(), reference());
}

TEST_F(Generator, WorkedValuesOfRandom81AndRandomMinus10) {
  const int32_t expected81[] = {44, 48, 57, 68, 48, 69, 44, 68, 34, 50};
  for (int32_t value : expected81) EXPECT_EQ(Random(81), value);

  RestartGenerator();
  const int32_t expectedMinus10[] = {-5, -6, -7, -8, -6, -8, -5, -8, -4, -6};
  for (int32_t value : expectedMinus10) EXPECT_EQ(Random(-10), value);
}

// Zero, one and minus one always give 0, yet each draws one output.
TEST_F(Generator, DegenerateArgumentsGiveZeroAndStillConsumeAnOutput) {
  std::mt19937 reference(0);
  for (int32_t l : {0, 1, -1, 0, 1, -1}) {
    EXPECT_EQ(Random(l), 0) << "Random(" << l << ")";
    reference();
  }
  EXPECT_EQ(Draw(), reference());
}

// Every argument, over many outputs: the floor of g * m / 2^32, inside the
// promised range, and exactly one output drawn per call.
TEST_F(Generator, RandomScalesOneOutputPerCall) {
  const int32_t arguments[] = {2,      3,      7,     81,          100,         1000,
                               65536,  2147483647,    -2,          -3,          -10,
                               -81,    -65536, -2147483647,        -2147483647 - 1};
  std::mt19937 reference(0);
  for (int round = 0; round < 200; ++round) {
    for (int32_t l : arguments) {
      const uint32_t g = reference();
      const int32_t r = Random(l);
      ASSERT_EQ(r, ScaledDown(g, l)) << "Random(" << l << ") of output " << g;
      if (l > 0) {
        ASSERT_GE(r, 0);
        ASSERT_LE(r, l - 1);
      } else {
        ASSERT_GE(r, static_cast<int64_t>(l) + 1);
        ASSERT_LE(r, 0);
      }
      if (l == -2) {
        ASSERT_EQ(r, g == 0 ? 0 : -1);
      }
    }
  }
}

// The word that tempering turns into `output`: each xor-shift step undone by
// iterating it until every bit has settled.
uint32_t Untempered(uint32_t output) {
  uint32_t y = output;
  y ^= y >> 18;
  y ^= (y << 15) & 0xEFC60000u;
  uint32_t x = y;
  for (int i = 0; i < 5; ++i) y = x ^ ((y << 7) & 0x9D2C5680u);
  x = y;
  for (int i = 0; i < 3; ++i) y = x ^ (y >> 11);
  return y;
}

// The outputs 0, 1 and 2^32 - 1 planted in a built block, so that the
// scaling meets the edges of every argument's range.
TEST_F(Generator, ExtremeOutputsMeetTheEdgesOfTheRange) {
  RandSeed = OldRandSeed = 99;  // built, nothing to rebuild
  const uint32_t planted[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0xFFFFFFFFu, 0u, 1u, 0xFFFFFFFFu};
  for (int i = 0; i < 7; ++i) mt[i] = Untempered(planted[i]);
  mti = 0;
  EXPECT_EQ(Random(2147483647), 2147483646);
  EXPECT_EQ(Random(-2147483647 - 1), -2147483647);
  EXPECT_EQ(Random(-2147483647 - 1), 0);
  EXPECT_EQ(Random(81), 80);
  EXPECT_EQ(Random(-2), 0);
  EXPECT_EQ(Random(-2), -1);
  EXPECT_EQ(Random(-10), -9);
  EXPECT_EQ(mti, 7);
}

TEST_F(Generator, AssigningTheSameSeedAgainRestartsItsSequence) {
  RandSeed = 77;
  std::mt19937 first(77);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(Draw(), first());
  EXPECT_EQ(RandSeed, ~77);

  RandSeed = 77;
  std::mt19937 again(77);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(Draw(), again()) << "output " << i + 1;
}

TEST_F(Generator, AssigningTheComplementLeftAfterABuildChangesNothing) {
  RandSeed = 77;
  std::mt19937 reference(77);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(Draw(), reference());

  RandSeed = ~77;  // the value the generator left there
  for (int i = 0; i < 700; ++i) ASSERT_EQ(Draw(), reference()) << "output " << i + 1;
}

TEST_F(Generator, ANewSeedInTheMiddleOfABlockTakesEffectAtTheNextDraw) {
  for (int i = 0; i < 300; ++i) Draw();
  RandSeed = 2026;
  std::mt19937 reference(2026);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(Draw(), reference()) << "output " << i + 1;
  EXPECT_EQ(RandSeed, ~2026);
  EXPECT_EQ(OldRandSeed, ~2026);
}

TEST_F(Generator, SeedingBuildsThePublishedStateWithoutDrawing) {
  sgenrand_MT19937(5489);
  EXPECT_EQ(mti, 624);
  EXPECT_EQ(mt[0], 5489u);
  EXPECT_EQ(mt[1], 1812433253u * (5489u ^ (5489u >> 30)) + 1u);
  EXPECT_EQ(mag01[0], 0u);
  EXPECT_EQ(mag01[1], 0x9908B0DFu);
}

}  // namespace
