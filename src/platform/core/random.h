// Seeded random numbers with the game's range rules.
#pragma once
#include <cstdint>

#include "platform/core/math.h"

namespace ry {

class Random {
 public:
  static void Seed(uint32_t seed);
  // Uniform float in [min, max]: both ends included.
  static float Range(float min, float max);
  // Uniform int in [min, max): the top is excluded (min when max <= min).
  static int Range(int min, int max);
  static float Value() { return Range(0.0f, 1.0f); }
  // A percentage chance: draws from 0.1 to 100 and succeeds when the draw is not above
  // the chance, so 0 never succeeds and 100 always does.
  static bool Chance(float percent);
  // A colour from hue, saturation and value ranges (each 0..1), alpha 1.
  static Color ColorHSV(float hueMin, float hueMax, float satMin, float satMax, float valMin, float valMax);
};

}  // namespace ry
