// Impact sounds of the things in the scene, each of its own material: flesh thuds for body
// parts, a hollow drum for barrels and a rubber bounce for balls (crates knock as wood, in
// sounds_effects.cpp). Three variants each, fixed seeds, ending in silence.

#include <string>

#include "manifest.h"
#include "synth.h"

namespace assetgen {

namespace {

// A body part hitting something: a dull, low, quickly damped body with a wet slap of
// muffled noise on top and no ringing at all.
Sound FleshThud(uint64_t seed) {
  Rng rng(seed);
  WhiteNoise noise(seed + 1);
  float f0 = rng.Range(55.0f, 80.0f), decay = rng.Range(0.045f, 0.07f);
  Biquad slap(Biquad::Kind::BandPass, rng.Range(700.0f, 1100.0f), 0.8f);
  Biquad low(Biquad::Kind::LowPass, 300.0f, 0.7f);
  float phase = 0.0f;
  return FinishOneShot(Render(0.3f, [&](float t) {
    phase += (f0 * (1.0f + 0.9f * std::exp(-t / 0.01f))) * kDt;
    float body = SineCycles(phase) * std::exp(-t / decay);
    float n = noise.Next();
    float wet = slap.Process(n) * Envelope(t, 0.0008f, 0.012f) * 1.4f;
    float mass = low.Process(n) * Envelope(t, 0.002f, 0.05f) * 1.2f;
    return body + wet + mass;
  }));
}

// A barrel struck: the boom of the air inside (a low mode that rings, and its echo off the
// far side a few milliseconds later), the staves' middle resonances and a short tap.
Sound HollowBarrel(uint64_t seed) {
  Rng rng(seed);
  WhiteNoise noise(seed + 1);
  float boom = rng.Range(95.0f, 125.0f), stave = rng.Range(330.0f, 420.0f), echo = rng.Range(0.009f, 0.013f);
  Biquad band(Biquad::Kind::BandPass, rng.Range(800.0f, 1200.0f), 1.5f);
  return FinishOneShot(Render(0.7f, [&](float t) {
    float air = Mode(t, boom, 0.22f) + 0.6f * Mode(t, boom * 2.02f, 0.12f, 0.2f);
    float inside = 0.5f * Mode(t - echo, boom * 1.01f, 0.18f) + 0.25f * Mode(t - 2 * echo, boom * 0.99f, 0.15f);
    float staves = 0.45f * Mode(t, stave, 0.07f, 0.4f) + 0.25f * Mode(t, stave * 2.7f, 0.04f, 0.1f);
    float tap = band.Process(noise.Next()) * std::exp(-t / 0.005f) * 1.2f;
    return air + inside + staves + tap;
  }));
}

// A rubber ball bouncing: a short "boing" whose pitch rises a little as the ball springs
// back, over a soft pat.
Sound RubberBall(uint64_t seed) {
  Rng rng(seed);
  WhiteNoise noise(seed + 1);
  float f0 = rng.Range(190.0f, 260.0f);
  Biquad pat(Biquad::Kind::LowPass, 1500.0f, 0.7f);
  float phase = 0.0f;
  return FinishOneShot(Render(0.25f, [&](float t) {
    phase += (f0 * (1.0f + 0.35f * (1.0f - std::exp(-t / 0.02f)))) * kDt;
    float boing = SineCycles(phase + 0.15f * SineCycles(phase * 2.0f)) * Envelope(t, 0.002f, 0.05f);
    float soft = pat.Process(noise.Next()) * Envelope(t, 0.0006f, 0.006f);
    return boing + soft;
  }));
}

}  // namespace

void WriteImpactSounds(AssetWriter& out) {
  for (int i = 0; i < 3; ++i) {
    auto v = static_cast<uint64_t>(i);
    std::string n = std::to_string(i);
    out.Sound("flesh_thud_" + n, FleshThud(1700 + v * 10));
    out.Sound("barrel_hollow_" + n, HollowBarrel(1750 + v * 10));
    out.Sound("ball_rubber_" + n, RubberBall(1800 + v * 10));
  }
}

}  // namespace assetgen
