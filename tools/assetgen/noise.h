// Deterministic randomness: a fixed-seed generator and lattice value noise, both
// defined here (not by the standard library's distributions, whose output varies
// between implementations) so that every run writes byte-identical assets.
#pragma once

#include <cstdint>

#include "geometry.h"

namespace assetgen {

// PCG32 (O'Neill): small, fast and the same everywhere.
class Rng {
 public:
  explicit Rng(uint64_t seed);
  uint32_t Next();
  float Uniform();                   // [0, 1)
  float Range(float lo, float hi);   // [lo, hi)
  int Int(int lo, int hiExclusive);  // [lo, hi)
  float Signed() { return Range(-1.0f, 1.0f); }

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

uint32_t Hash(int32_t x, int32_t y, uint32_t seed);

// Smooth value noise in [0, 1] with features one lattice cell wide. A period > 0
// makes it tile with that many cells along the axis.
float ValueNoise(Vec2 p, uint32_t seed, int periodX = 0, int periodY = 0);
// Sum of octaves, each twice the frequency and half the weight; result in [0, 1].
float Fbm(Vec2 p, uint32_t seed, int octaves, int periodX = 0, int periodY = 0);

}  // namespace assetgen
