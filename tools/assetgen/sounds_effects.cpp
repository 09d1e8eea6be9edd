// One-shot effects and the two machine loops. Every sound is built from noise,
// filtered noise, decaying sines and a little FM, with a fixed seed per variant.
// One-shots end in silence; loops repeat every whole second with no seam.

#include <string>
#include <vector>

#include "manifest.h"
#include "synth.h"

namespace assetgen {

namespace {

// Soft thud: a low body whose pitch drops, under a muffled noise puff.
Sound SoftThud(uint64_t seed) {
  Rng rng(seed);
  WhiteNoise noise(seed + 1);
  float f0 = rng.Range(70.0f, 100.0f), decay = rng.Range(0.08f, 0.13f);
  Biquad low(Biquad::Kind::LowPass, rng.Range(450.0f, 800.0f), 0.7f);
  float phase = 0.0f;
  return FinishOneShot(Render(0.4f, [&](float t) {
    phase += (f0 * (1.0f + 1.2f * std::exp(-t / 0.012f))) * kDt;
    float body = SineCycles(phase) * std::exp(-t / decay);
    float puff = low.Process(noise.Next()) * Envelope(t, 0.002f, 0.035f);
    return 0.9f * body + 0.9f * puff;
  }));
}

// Hard hit: a brighter knock with a click on top.
Sound HardHit(uint64_t seed) {
  Rng rng(seed);
  WhiteNoise noise(seed + 1);
  float f0 = rng.Range(130.0f, 200.0f), decay = rng.Range(0.05f, 0.08f);
  Biquad band(Biquad::Kind::BandPass, rng.Range(1100.0f, 2000.0f), 0.9f);
  float phase = 0.0f;
  return FinishOneShot(Render(0.35f, [&](float t) {
    phase += (f0 * (1.0f + 0.8f * std::exp(-t / 0.008f))) * kDt;
    float body = SineCycles(phase) * std::exp(-t / decay);
    float n = noise.Next();
    float crack = band.Process(n) * Envelope(t, 0.0005f, 0.022f) * 2.0f;
    float click = n * std::exp(-t / 0.0012f) * 0.6f;
    return 0.8f * body + crack + click;
  }));
}

// Metal clank: inharmonic ringing partials, sometimes struck twice.
Sound MetalClank(uint64_t seed, bool doubleStrike) {
  Rng rng(seed);
  WhiteNoise noise(seed + 1);
  float f0 = rng.Range(300.0f, 520.0f);
  const float ratios[5] = {1.0f, 2.32f, 4.25f, 6.63f, 9.38f};
  const float amps[5] = {1.0f, 0.7f, 0.5f, 0.35f, 0.25f};
  float freq[5], decay[5], phase[5];
  for (int k = 0; k < 5; ++k) {
    freq[k] = f0 * ratios[k] * rng.Range(0.98f, 1.02f);
    decay[k] = rng.Range(0.35f, 0.6f) / (1.0f + 0.4f * static_cast<float>(k));
    phase[k] = rng.Uniform();
  }
  Biquad high(Biquad::Kind::HighPass, 2500.0f, 0.7f);
  float second = rng.Range(0.035f, 0.06f);
  return FinishOneShot(Render(1.1f, [&](float t) {
    float ring = 0.0f;
    for (int k = 0; k < 5; ++k) {
      ring += amps[k] * Mode(t, freq[k], decay[k], phase[k]);
      if (doubleStrike) ring += 0.45f * amps[k] * Mode(t - second, freq[k] * 1.01f, decay[k] * 0.7f, phase[k]);
    }
    float strike = high.Process(noise.Next()) * std::exp(-t / 0.004f) * 1.5f;
    return 0.5f * ring + strike;
  }));
}

// Wood knock: two hollow resonances and a short low body.
Sound WoodKnock(uint64_t seed) {
  Rng rng(seed);
  WhiteNoise noise(seed + 1);
  float f1 = rng.Range(480.0f, 700.0f), f2 = rng.Range(1400.0f, 1900.0f), fb = rng.Range(160.0f, 220.0f);
  Biquad band(Biquad::Kind::BandPass, f1 * 1.5f, 1.2f);
  return FinishOneShot(Render(0.3f, [&](float t) {
    float tone = Mode(t, f1, 0.045f) + 0.5f * Mode(t, f2, 0.025f, 0.3f) + 0.7f * Mode(t, fb, 0.04f, 0.1f);
    float tap = band.Process(noise.Next()) * std::exp(-t / 0.006f) * 1.5f;
    return tone + tap;
  }));
}

// A gunshot: a broadband crack, a blast whose brightness falls fast, a low boom
// and a room tail.
Sound Gunshot(uint64_t seed, float boomHz, float blastDecay, float tailDecay, float seconds) {
  WhiteNoise noise(seed);
  Biquad blastFilter(Biquad::Kind::LowPass, 8000.0f, 0.7f);
  Biquad tailFilter(Biquad::Kind::LowPass, 1100.0f, 0.7f);
  float phase = 0.0f;
  Sound s = Render(seconds, [&](float t) {
    float n = noise.Next();
    blastFilter.Set(350.0f + 7000.0f * std::exp(-t / (blastDecay * 0.7f)), 0.7f);
    float crack = n * std::exp(-t / 0.0035f);
    float blast = blastFilter.Process(n) * Envelope(t, 0.0004f, blastDecay) * 1.6f;
    phase += (boomHz + 140.0f * std::exp(-t / 0.018f)) * kDt;
    float boom = SineCycles(phase) * std::exp(-t / (blastDecay * 1.6f)) * 1.1f;
    float tail = tailFilter.Process(n) * Envelope(t, 0.01f, tailDecay) * 0.35f;
    return crack + blast + boom + tail;
  });
  SoftClip(s, 2.2f);
  return FinishOneShot(std::move(s));
}

// A spent case bouncing on a hard floor: a few bright tinkles, each softer.
Sound ShellDrop(uint64_t seed) {
  Rng rng(seed);
  const float partials[4] = {3200.0f, 5150.0f, 7300.0f, 9100.0f};
  float detune = rng.Range(0.9f, 1.1f);
  std::vector<float> times{0.0f};
  float gap = rng.Range(0.1f, 0.13f);
  for (int i = 0; i < 3; ++i) {
    times.push_back(times.back() + gap);
    gap *= rng.Range(0.55f, 0.7f);
  }
  return FinishOneShot(Render(0.6f, [&](float t) {
    float v = 0.0f;
    float gain = 1.0f;
    for (float at : times) {
      for (int k = 0; k < 4; ++k) {
        v += gain * Mode(t - at, partials[k] * detune * (1.0f + 0.01f * at), 0.06f / (1.0f + 0.3f * static_cast<float>(k)),
                         0.13f * static_cast<float>(k));
      }
      gain *= 0.5f;
    }
    return v;
  }), 0.7f);
}

// Bone crack: a low snap with a fast cluster of dry crackles.
Sound BoneCrack(uint64_t seed) {
  Rng rng(seed);
  WhiteNoise noise(seed + 1);
  Biquad crunchFilter(Biquad::Kind::LowPass, 3000.0f, 0.7f);
  Sound s = Render(0.35f, [&](float t) {
    float snap = Mode(t, 130.0f, 0.03f) * 0.9f;
    float crunch = crunchFilter.Process(noise.Next()) * Envelope(t, 0.001f, 0.03f) * 1.2f;
    return snap + crunch;
  });
  int crackles = rng.Int(7, 13);
  float span = rng.Range(0.05f, 0.09f);
  for (int i = 0; i < crackles; ++i) {
    float at = span * rng.Uniform() * rng.Uniform();
    AddGrain(s, noise, at, rng.Range(1800.0f, 5200.0f), rng.Range(1.5f, 3.0f), rng.Range(0.002f, 0.005f),
             rng.Range(2.0f, 4.5f));
  }
  return FinishOneShot(std::move(s));
}

// Tear-off: a wet rip (band-passed noise sweeping up, chopped into fibres) with a
// squelch at each end.
Sound TearOff(uint64_t seed) {
  Rng rng(seed);
  WhiteNoise noise(seed + 1);
  float length = rng.Range(0.4f, 0.55f);
  Biquad rip(Biquad::Kind::BandPass, 600.0f, 1.4f);
  Biquad squelch(Biquad::Kind::LowPass, 450.0f, 1.2f);
  OnePole chop(60.0f);
  Rng fibres(seed + 2);
  float gate = 0.0f;
  float phase = 0.0f;
  Sound s = Render(length + 0.25f, [&](float t) {
    float u = Clamp01(t / length);
    rip.Set(500.0f + 2200.0f * u * u, 1.4f);
    if (fibres.Uniform() < 0.004f) gate = fibres.Range(0.4f, 1.0f);  // a fibre gives
    gate *= 0.9992f;
    float n = noise.Next();
    float body = rip.Process(n) * chop.Process(gate) * (t < length ? 1.0f : std::exp(-(t - length) / 0.03f)) * 3.0f;
    float wet = squelch.Process(n) * (Envelope(t, 0.01f, 0.06f) + 0.7f * Envelope(t - length * 0.85f, 0.01f, 0.05f));
    phase += (85.0f - 30.0f * u + 8.0f * SineCycles(t * 13.0f)) * kDt;
    float goo = SineCycles(phase) * Envelope(t, 0.02f, 0.12f) * 0.5f;
    return body + 1.4f * wet + goo;
  });
  return FinishOneShot(std::move(s));
}

// Pop: a body part bursting: a deep thump, a wet splat and drops raining down.
Sound Pop(uint64_t seed) {
  Rng rng(seed);
  WhiteNoise noise(seed + 1);
  Biquad splatFilter(Biquad::Kind::LowPass, 1800.0f, 0.8f);
  float phase = 0.0f;
  float f0 = rng.Range(60.0f, 80.0f);
  Sound s = Render(0.75f, [&](float t) {
    phase += (f0 + 90.0f * std::exp(-t / 0.015f)) * kDt;
    float thump = SineCycles(phase) * std::exp(-t / 0.08f) * 1.2f;
    float splat = splatFilter.Process(noise.Next()) * Envelope(t, 0.002f, 0.11f) * 1.8f;
    return thump + splat;
  });
  for (int i = 0; i < 22; ++i) {
    float at = 0.05f + 0.5f * rng.Uniform() * rng.Uniform();
    AddGrain(s, noise, at, rng.Range(700.0f, 2500.0f), rng.Range(2.0f, 4.0f), rng.Range(0.004f, 0.012f),
             rng.Range(0.6f, 1.6f) * (1.0f - at));
  }
  return FinishOneShot(std::move(s));
}

// Wood breaking: a sharp crack, the ring of the plank and splinters.
Sound WoodBreak(uint64_t seed) {
  Rng rng(seed);
  WhiteNoise noise(seed + 1);
  Sound s = Render(0.9f, [&](float t) {
    float crack = noise.Next() * std::exp(-t / 0.006f) * 1.2f;
    float ring = Mode(t, 340.0f, 0.09f) + 0.6f * Mode(t, 910.0f, 0.06f, 0.2f) + 0.35f * Mode(t, 1720.0f, 0.04f, 0.4f);
    return crack + 0.7f * ring;
  });
  for (int i = 0; i < 28; ++i) {
    float at = 0.01f + 0.5f * rng.Uniform() * rng.Uniform();
    AddGrain(s, noise, at, rng.Range(1200.0f, 4200.0f), rng.Range(2.0f, 4.0f), rng.Range(0.003f, 0.01f),
             rng.Range(1.0f, 3.0f) * (1.0f - at));
  }
  return FinishOneShot(std::move(s));
}

// Stab: a short swish into a wet thunk.
Sound BladeStab(uint64_t seed) {
  WhiteNoise noise(seed);
  Biquad swish(Biquad::Kind::BandPass, 3000.0f, 1.0f);
  Biquad thunk(Biquad::Kind::LowPass, 700.0f, 0.9f);
  const float hit = 0.06f;
  return FinishOneShot(Render(0.35f, [&](float t) {
    swish.Set(3200.0f - 1600.0f * Clamp01(t / hit), 1.0f);
    float n = noise.Next();
    float air = swish.Process(n) * Envelope(t, 0.02f, 0.025f) * 1.5f;
    float flesh = thunk.Process(n) * Envelope(t - hit, 0.002f, 0.05f) * 2.0f;
    float body = Mode(t - hit, 110.0f, 0.06f) * 0.8f;
    return air + flesh + body;
  }));
}

// Slice: a rising whoosh and the ring of the blade.
Sound BladeSlice(uint64_t seed) {
  WhiteNoise noise(seed);
  Biquad whoosh(Biquad::Kind::BandPass, 800.0f, 1.2f);
  return FinishOneShot(Render(0.55f, [&](float t) {
    float u = Clamp01(t / 0.22f);
    whoosh.Set(800.0f + 3600.0f * u, 1.2f);
    float bell = std::exp(-std::pow((t - 0.12f) / 0.07f, 2.0f));
    float air = whoosh.Process(noise.Next()) * bell * 2.0f;
    float shing = 0.0f;
    const float partials[3] = {2900.0f, 4420.0f, 6930.0f};
    for (int k = 0; k < 3; ++k) shing += Mode(t - 0.1f, partials[k], 0.25f / (1.0f + static_cast<float>(k)), 0.2f * static_cast<float>(k));
    return air + 0.25f * shing;
  }));
}

// Saw whirr, one second that loops: a motor hum, the blade's whine and the buzz of
// its teeth. Every frequency is a whole number of hertz, so the loop closes.
Sound SawLoop() {
  Sound s = Silence(1.0f);
  int n = static_cast<int>(s.samples.size());
  WhiteNoise noise(1701);
  std::vector<float> buzz(static_cast<size_t>(n));
  for (float& v : buzz) v = noise.Next();
  Biquad teeth(Biquad::Kind::BandPass, 3400.0f, 2.0f);
  FilterLoop(buzz, [&](float x, int) { return teeth.Process(x); });
  for (int i = 0; i < n; ++i) {
    float t = TimeOf(i);
    float hum = 0.0f;
    for (int k = 1; k <= 8; ++k) hum += SineCycles(110.0f * static_cast<float>(k) * t + 0.1f * SineCycles(4.0f * t)) / static_cast<float>(k);
    float whine = 0.5f * SineCycles(1760.0f * t) + 0.3f * SineCycles(2640.0f * t + 0.25f);
    float chop = 0.6f + 0.4f * SineCycles(55.0f * t);
    s.samples[static_cast<size_t>(i)] = 0.35f * hum + 0.25f * whine + 1.6f * buzz[static_cast<size_t>(i)] * chop;
  }
  s.loop = true;
  Normalize(s, 0.8f);
  return s;
}

// Car engine idle, one second that loops: thirty firing pulses a second, each a
// puff of low-passed noise and a low knock, through an exhaust filter.
Sound EngineLoop() {
  Sound s = Silence(1.0f);
  int n = static_cast<int>(s.samples.size());
  WhiteNoise noise(1801);
  Rng rng(1802);
  const int pulses = 30;
  for (int p = 0; p < pulses; ++p) {
    int start = p * n / pulses + rng.Int(-60, 60);
    float gain = rng.Range(0.75f, 1.0f);
    for (int i = 0; i < n / 10; ++i) {
      float t = TimeOf(i);
      float puff = noise.Next() * Envelope(t, 0.001f, 0.008f) + Mode(t, 62.0f, 0.025f) * 1.5f;
      AddWrapped(s.samples, start + i, puff * gain);
    }
  }
  Biquad exhaust(Biquad::Kind::LowPass, 650.0f, 0.9f);
  FilterLoop(s.samples, [&](float x, int) { return exhaust.Process(x); });
  for (int i = 0; i < n; ++i) {
    float t = TimeOf(i);
    s.samples[static_cast<size_t>(i)] += 0.25f * SineCycles(30.0f * t) + 0.15f * SineCycles(60.0f * t + 0.3f);
  }
  s.loop = true;
  RemoveDc(s);
  Normalize(s, 0.8f);
  return s;
}

// A soft interface tick.
Sound UiClick() {
  WhiteNoise noise(1901);
  return FinishOneShot(Render(0.08f, [&](float t) {
    return Mode(t, 1800.0f, 0.012f) + 0.5f * Mode(t, 900.0f, 0.02f, 0.25f) + noise.Next() * std::exp(-t / 0.0008f) * 0.5f;
  }), 0.6f);
}

}  // namespace

void WriteEffectSounds(AssetWriter& out) {
  for (int i = 0; i < 3; ++i) {
    auto v = static_cast<uint64_t>(i);
    std::string n = std::to_string(i);
    out.Sound("impact_soft_" + n, SoftThud(1000 + v * 10));
    out.Sound("impact_hard_" + n, HardHit(1100 + v * 10));
    out.Sound("impact_metal_" + n, MetalClank(1200 + v * 10, i == 1));
    out.Sound("impact_wood_" + n, WoodKnock(1300 + v * 10));
    out.Sound("bone_crack_" + n, BoneCrack(1400 + v * 10));
  }
  out.Sound("gunshot_pistol", Gunshot(1500, 55.0f, 0.05f, 0.22f, 0.9f));
  out.Sound("gunshot_rifle", Gunshot(1510, 42.0f, 0.09f, 0.45f, 1.6f));
  for (int i = 0; i < 2; ++i) {
    auto v = static_cast<uint64_t>(i);
    std::string n = std::to_string(i);
    out.Sound("shell_drop_" + n, ShellDrop(1520 + v * 10));
    out.Sound("tear_off_" + n, TearOff(1600 + v * 10));
    out.Sound("pop_" + n, Pop(1650 + v * 10));
  }
  out.Sound("wood_break", WoodBreak(1680));
  out.Sound("blade_stab", BladeStab(1690));
  out.Sound("blade_slice", BladeSlice(1695));
  out.Sound("saw_loop", SawLoop());
  out.Sound("engine_loop", EngineLoop());
  out.Sound("ui_click", UiClick());
}

}  // namespace assetgen
