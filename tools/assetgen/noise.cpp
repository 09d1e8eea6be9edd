/*
 * Supplies repeatable randomness in two forms: Rng yields a sequence that depends on its seed and
 * on how many draws came before, while Hash maps a cell and seed to a value with no state. Fbm
 * sums ValueNoise, which blends four hashed lattice corners. Adding a draw to an Rng user shifts
 * every later value from that generator.
 */
#include "noise.h"

#include <cmath>

namespace assetgen {

// The low bit is forced on because the generator needs an odd increment for its full period.
Rng::Rng(uint64_t seed) : inc_((seed << 1u) | 1u) {
  Next();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  Next();
}

uint32_t Rng::Next() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns a shift of 32, undefined for this type, into 0 when rot is 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// A float holds 24 bits exactly, so the result never rounds up to 1.
float Rng::Uniform() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

float Rng::Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

int Rng::Int(int lo, int hiExclusive) {
  if (hiExclusive <= lo) return lo;
  auto span = static_cast<uint32_t>(hiExclusive - lo);
  return lo + static_cast<int>(Next() % span);
}

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u;
  h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

namespace {

int Wrap(int v, int period) {
  if (period <= 0) return v;
  // The remainder keeps the sign of v: -1 with period 4 gives -1, then 3.
  int m = v % period;
  return m < 0 ? m + period : m;
}

float Lattice(int x, int y, uint32_t seed, int px, int py) {
  return static_cast<float>(Hash(Wrap(x, px), Wrap(y, py), seed) >> 8) * (1.0f / 16777215.0f);
}

}  // namespace

float ValueNoise(Vec2 p, uint32_t seed, int periodX, int periodY) {
  float fx = std::floor(p.x), fy = std::floor(p.y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = p.x - fx, ty = p.y - fy;
  tx = tx * tx * (3.0f - 2.0f * tx);
  ty = ty * ty * (3.0f - 2.0f * ty);
  float a = Lattice(ix, iy, seed, periodX, periodY);
  float b = Lattice(ix + 1, iy, seed, periodX, periodY);
  float c = Lattice(ix, iy + 1, seed, periodX, periodY);
  float d = Lattice(ix + 1, iy + 1, seed, periodX, periodY);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Fbm(Vec2 p, uint32_t seed, int octaves, int periodX, int periodY) {
  float sum = 0.0f, weight = 1.0f, total = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * ValueNoise(p, seed + static_cast<uint32_t>(i) * 101u, periodX, periodY);
    total += weight;
    weight *= 0.5f;
    p = p * 2.0f;
    // Periods double with the frequency so each octave still tiles; 0 stays unperiodic.
    periodX *= 2;
    periodY *= 2;
  }
  // Needs at least one octave, or total is zero.
  return sum / total;
}

}  // namespace assetgen
