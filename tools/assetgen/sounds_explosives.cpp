// The explosives' sounds: the blast (a sharp crack, a deep boom that drops in pitch, a
// roar of air and a long rumbling tail with debris pattering down), the grenade's pin and
// lever, its fuse hissing for the three seconds it burns, and the detonator's beeps.

#include <cmath>

#include "manifest.h"
#include "synth.h"

namespace assetgen {

namespace {

Sound Blast(uint64_t seed) {
  Rng rng(seed);
  WhiteNoise noise(seed + 1);
  Biquad roar(Biquad::Kind::LowPass, 5000.0f, 0.7f);
  Biquad rumble(Biquad::Kind::LowPass, 180.0f, 0.8f);
  Biquad rumble2(Biquad::Kind::LowPass, 180.0f, 0.8f);
  Reverb air(0.06f, 0.78f, 0.45f);
  const float f0 = rng.Range(48.0f, 58.0f);
  float phase = 0.0f, phase2 = 0.0f;
  Sound s = Render(3.2f, [&](float t) {
    float n = noise.Next();
    float crack = n * std::exp(-t / 0.004f) * 1.4f;
    roar.Set(120.0f + 5200.0f * std::exp(-t / 0.07f), 0.7f);
    float blast = roar.Process(n) * Envelope(t, 0.001f, 0.22f) * 2.6f;
    // The body of the boom: a thump that falls from a punch to a low growl.
    phase += (f0 + 110.0f * std::exp(-t / 0.03f)) * kDt;
    phase2 += (f0 * 0.5f + 30.0f * std::exp(-t / 0.05f)) * kDt;
    float boom = (SineCycles(phase) * 1.3f + SineCycles(phase2) * 1.1f) * Envelope(t, 0.003f, 0.45f);
    float tail = rumble2.Process(rumble.Process(n)) * Envelope(t - 0.05f, 0.15f, 0.9f) * 7.0f;
    float dry = crack + blast + boom + tail;
    return dry + air.Process(dry) * 0.35f;
  });
  // Debris pattering down after a moment.
  for (int i = 0; i < 14; ++i) {
    float at = rng.Range(0.5f, 1.9f);
    AddGrain(s, noise, at, rng.Range(1800.0f, 4200.0f), 3.0f, 0.012f, rng.Range(0.05f, 0.16f));
  }
  SoftClip(s, 2.4f);
  return FinishOneShot(std::move(s), 0.95f);
}

// The pin pulled (a click and a scrape of the ring) and the lever flying off with a ping.
Sound GrenadePin() {
  WhiteNoise noise(7601);
  Biquad click(Biquad::Kind::BandPass, 3800.0f, 2.0f);
  Biquad scrape(Biquad::Kind::BandPass, 5200.0f, 3.0f);
  return FinishOneShot(Render(0.5f, [&](float t) {
    float n = noise.Next();
    float pin = click.Process(n) * Envelope(t, 0.0005f, 0.008f) * 3.0f;
    float ring = scrape.Process(n) * Envelope(t - 0.015f, 0.005f, 0.04f) * (t > 0.015f) * 0.8f;
    float lever = click.Process(n) * Envelope(t - 0.16f, 0.0005f, 0.006f) * (t > 0.16f) * 2.5f +
                  (Mode(t - 0.16f, 2650.0f, 0.06f) + Mode(t - 0.16f, 4170.0f, 0.035f) * 0.6f) * 0.45f;
    return pin + ring + lever;
  }), 0.75f);
}

// Three seconds of a burning fuse: a crackling hiss that flares a little as it ends.
Sound FuseHiss() {
  Rng rng(7602);
  WhiteNoise noise(7603);
  Biquad hiss(Biquad::Kind::BandPass, 4500.0f, 0.9f);
  OnePole flutter(8.0f);
  Sound s = Render(2.9f, [&](float t) {
    float wobble = 0.7f + 0.3f * flutter.Process(noise.Next() * 3.0f);
    float rise = 0.7f + 0.3f * t / 2.9f;
    return hiss.Process(noise.Next()) * Envelope(t, 0.06f, 100.0f) * wobble * rise * 0.6f;
  });
  for (int i = 0; i < 70; ++i)
    AddGrain(s, noise, rng.Range(0.05f, 2.85f), rng.Range(2500.0f, 6500.0f), 4.0f, 0.004f, rng.Range(0.1f, 0.35f));
  FadeOut(s, 0.08f);
  return FinishOneShot(std::move(s), 0.55f);
}

// The detonator armed: two short, high beeps.
Sound DetonatorBeep() {
  return FinishOneShot(Render(0.4f, [&](float t) {
    float v = 0.0f;
    for (float at : {0.0f, 0.2f}) {
      float u = t - at;
      if (u < 0 || u > 0.09f) continue;
      float gate = Clamp01(u / 0.004f) * Clamp01((0.09f - u) / 0.004f);
      v += (SineCycles(2400.0f * u) + 0.3f * SineCycles(7200.0f * u)) * gate;
    }
    return v;
  }), 0.6f);
}

}  // namespace

void WriteExplosiveSounds(AssetWriter& out) {
  out.Sound("explosion_0", Blast(7701));
  out.Sound("explosion_1", Blast(7702));
  out.Sound("grenade_pin", GrenadePin());
  out.Sound("fuse_hiss", FuseHiss());
  out.Sound("detonator_beep", DetonatorBeep());
}

}  // namespace assetgen
