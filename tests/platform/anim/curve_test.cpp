// Animation curves: values at and between keys, the tangents' slopes, and the flat
// extension outside the keyed range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/anim/animation_curve.h"

using namespace ry;

namespace {
float SlopeAt(const AnimationCurve& c, float t, float h = 1e-3f) {
  return (c.Evaluate(t + h) - c.Evaluate(t - h)) / (2 * h);
}
}  // namespace

TEST(AnimationCurve, PassesThroughEveryKey) {
  AnimationCurve c({{2, 5, 1, -4}, {0, 1, 0, 3}, {1, -2, 7, 7}});  // given out of order
  ASSERT_EQ(c.length(), 3);
  EXPECT_FLOAT_EQ(c.keys()[0].time, 0);
  struct { float t, v; } cases[] = {{0, 1}, {1, -2}, {2, 5}};
  for (auto k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.v, 1e-5) << "t=" << k.t;
}

TEST(AnimationCurve, TangentsAreTheSlopesLeavingAndEnteringKeys) {
  // Out-tangent 3 at the first key, in-tangent -1 at the second, two seconds apart.
  AnimationCurve c({{0, 0, 0, 3}, {2, 1, -1, 0}});
  EXPECT_NEAR(SlopeAt(c, 0.01f), 3, 0.05);
  EXPECT_NEAR(SlopeAt(c, 1.99f), -1, 0.05);
  // Hermite midpoint: (v0 + v1)/2 + dt/8 * (out0 - in1) = 0.5 + 0.25 * 4.
  EXPECT_NEAR(c.Evaluate(1), 1.5, 1e-5);

  AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 20);
  EXPECT_NEAR(line.Evaluate(1.5f), 12.5, 1e-4);
  EXPECT_NEAR(line.Evaluate(2), 15, 1e-4);

  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 8);
  EXPECT_NEAR(ease.Evaluate(0.25f), 8 * 0.15625f, 1e-4);  // smoothstep
  EXPECT_NEAR(ease.Evaluate(0.5f), 4, 1e-4);
  EXPECT_NEAR(SlopeAt(ease, 0.001f, 1e-4f), 0, 0.05);
}

TEST(AnimationCurve, HoldsTheEndValuesOutsideItsKeys) {
  // Steep tangents must not extrapolate beyond the first and last key.
  AnimationCurve c({{1, 2, 50, 50}, {3, 4, 50, 50}});
  for (float t : {-100.0f, 0.0f, 0.999f, 1.0f}) EXPECT_FLOAT_EQ(c.Evaluate(t), 2) << t;
  for (float t : {3.0f, 3.001f, 1e6f, std::numeric_limits<float>::infinity()}) EXPECT_FLOAT_EQ(c.Evaluate(t), 4) << t;
  EXPECT_FLOAT_EQ(c.Evaluate(std::nanf("")), 2);

  AnimationCurve constant = AnimationCurve::Constant(0, 1, 0.7f);
  for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 9.0f}) EXPECT_FLOAT_EQ(constant.Evaluate(t), 0.7f);
}

TEST(AnimationCurve, SingleKeyEmptyAndSteppedCurves) {
  AnimationCurve one({{5, 3, 100, -100}});
  for (float t : {-10.0f, 5.0f, 10.0f}) EXPECT_FLOAT_EQ(one.Evaluate(t), 3);
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);

  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve step({{0, 1, 0, inf}, {1, 2, 0, 0}});
  EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1);
  EXPECT_FLOAT_EQ(step.Evaluate(1), 2);

  AnimationCurve added = AnimationCurve::Linear(0, 0, 2, 2);
  added.AddKey({1, 10, 0, 0});
  EXPECT_FLOAT_EQ(added.keys()[1].value, 10);
  EXPECT_FLOAT_EQ(added.Evaluate(1), 10);
}
