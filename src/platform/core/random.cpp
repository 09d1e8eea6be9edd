/*
 * Draws from one shared engine with a fixed starting seed, so the same calls in the same order
 * repeat until Seed restarts the sequence. The conversions between RGB and HSV colours are here
 * too.
 */
#include "platform/core/random.h"

#include <cmath>
#include <random>

namespace ry {
namespace {
std::mt19937& Engine() {
  static std::mt19937 e(12345u);
  return e;
}
}  // namespace

void Random::Seed(uint32_t seed) { Engine().seed(seed); }

float Random::Range(float min, float max) {
  if (max < min) std::swap(min, max);
  // Returns without a draw, leaving the sequence where it was.
  if (max == min) return min;
  // 24 random bits over [0, 1] inclusive.
  uint32_t bits = Engine()() >> 8;
  // Dividing by the largest 24-bit value makes 1 reachable; a float holds 24 bits exactly.
  float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
  return min + (max - min) * t;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  std::uniform_int_distribution<int> d(min, max - 1);
  return d(Engine());
}

bool Random::Chance(float percent) { return Range(0.1f, 100.0f) <= percent; }

Color Random::ColorHSV(float h0, float h1, float s0, float s1, float v0, float v1) {
  return Color::FromHSV(Range(h0, h1), Range(s0, s1), Range(v0, v1));
}

Color Color::FromHSV(float h, float s, float v, float a) {
  h = mathf::Repeat(h, 1.0f) * 6.0f;
  // The remainder covers a wrapped hue that rounds up to 6.
  int i = static_cast<int>(std::floor(h)) % 6;
  float f = h - std::floor(h);
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  // Hue 0.5 with s and v 1 gives i 3 and f 0, so p is 0, q is 1 and the colour is (0, 1, 1).
  switch (i) {
    case 0: return {v, t, p, a};
    case 1: return {q, v, p, a};
    case 2: return {p, v, t, a};
    case 3: return {p, q, v, a};
    case 4: return {t, p, v, a};
    default: return {v, p, q, a};
  }
}

void Color::ToHSV(float& h, float& s, float& v) const {
  float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  v = mx;
  s = mx > 0 ? d / mx : 0;
  // Greys have no hue, and d would divide by zero below.
  if (d <= 0) { h = 0; return; }
  if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  h /= 6;
}

}  // namespace ry
