/*
 * Checks that the random helpers stay within their ranges and repeat for a given seed, and that
 * the angle helpers take the shorter way round.
 */
#include <gtest/gtest.h>

#include "platform/core/core.h"

using namespace ry;

TEST(Random, RangesFollowTheGameRules) {
  Random::Seed(7);
  for (int i = 0; i < 20000; ++i) {
    int v = Random::Range(0, 3);
    ASSERT_TRUE(v >= 0 && v < 3) << "int ranges exclude the top";
    float f = Random::Range(0.0f, 1.0f);
    ASSERT_TRUE(f >= 0.0f && f <= 1.0f);
  }
  EXPECT_EQ(Random::Range(5, 5), 5);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_FALSE(Random::Chance(0));
    ASSERT_TRUE(Random::Chance(100));
  }
}

TEST(Random, SeedRepeatsTheSequence) {
  Random::Seed(42);
  float a = Random::Range(-5.0f, 5.0f);
  Random::Seed(42);
  EXPECT_EQ(a, Random::Range(-5.0f, 5.0f));
}

TEST(Angles, ShortestWayRound) {
  EXPECT_FLOAT_EQ(mathf::DeltaAngle(350, 10), 20);
  // The result is not wrapped: halfway along the 20 degree step from 350 is 360, not 0.
  EXPECT_FLOAT_EQ(mathf::LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(mathf::NormalizeAngle360(-90), 270);
  EXPECT_FLOAT_EQ(Vec2::SignedAngle({0, 1}, {-1, 0}), 90);
}
