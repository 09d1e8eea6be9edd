// The hazards' own sounds: the hydraulic press starting a stroke (a valve's clunk, the hiss
// of the oil and the pump's hum rising and settling) and a blade pulled out of flesh.

#include "manifest.h"
#include "synth.h"

namespace assetgen {

namespace {

Sound PressStroke(uint64_t seed) {
  WhiteNoise noise(seed);
  Biquad hiss(Biquad::Kind::BandPass, 2400.0f, 0.7f);
  Biquad clunk(Biquad::Kind::LowPass, 300.0f, 1.0f);
  float phase = 0.0f;
  return FinishOneShot(Render(1.4f, [&](float t) {
    float n = noise.Next();
    float valve = clunk.Process(n) * Envelope(t, 0.002f, 0.04f) * 3.0f + Mode(t, 70.0f, 0.08f) * 0.9f;
    float oil = hiss.Process(n) * Envelope(t - 0.03f, 0.08f, 0.5f) * 0.9f;
    phase += (48.0f + 10.0f * Clamp01(t / 0.3f)) * kDt;
    float hum = (SineCycles(phase) + 0.4f * SineCycles(phase * 2.0f)) * Envelope(t - 0.02f, 0.15f, 0.7f) * 0.5f;
    return valve + oil + hum;
  }));
}

// A wet suck and a short scrape as a blade slides out.
Sound BladePull(uint64_t seed) {
  WhiteNoise noise(seed);
  Biquad suck(Biquad::Kind::LowPass, 500.0f, 1.3f);
  Biquad scrape(Biquad::Kind::BandPass, 2800.0f, 2.0f);
  return FinishOneShot(Render(0.3f, [&](float t) {
    float n = noise.Next();
    scrape.Set(2200.0f + 2400.0f * Clamp01(t / 0.12f), 2.0f);
    float wet = suck.Process(n) * Envelope(t, 0.01f, 0.05f) * 2.2f;
    float steel = scrape.Process(n) * Envelope(t - 0.02f, 0.01f, 0.06f) * 1.2f;
    return wet + steel + Mode(t, 140.0f, 0.04f) * 0.4f;
  }));
}

}  // namespace

void WriteHazardSounds(AssetWriter& out) {
  out.Sound("press_stroke", PressStroke(9101));
  out.Sound("blade_pull", BladePull(9102));
}

}  // namespace assetgen
