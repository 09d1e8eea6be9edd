/*
 * Computes sample buffers for synthesized sounds: a table-driven sine, a renderer that evaluates a
 * function at each sample's time, and helpers that work on existing samples. Grains are mixed into
 * a sound, loops are filtered in place, and a finished one-shot passes through cleanup last.
 */
#include "synth.h"

#include <array>
#include <cmath>

namespace assetgen {

namespace {

constexpr int kTableSize = 4096;

const std::array<float, kTableSize + 1>& SineTable() {
  static const std::array<float, kTableSize + 1> table = [] {
    std::array<float, kTableSize + 1> t{};
    // The extra last entry lets interpolation read i + 1 without wrapping.
    for (int i = 0; i <= kTableSize; ++i) {
      t[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / kTableSize));
    }
    return t;
  }();
  return table;
}

}  // namespace

float SineCycles(float cycles) {
  float frac = cycles - std::floor(cycles);
  float pos = frac * kTableSize;
  auto i = static_cast<int>(pos);
  // A tiny negative phase can round `frac` up to 1, giving index 4096; the clamp keeps i + 1
  // inside the table.
  if (i >= kTableSize) i = kTableSize - 1;
  float f = pos - static_cast<float>(i);
  const auto& t = SineTable();
  return t[static_cast<size_t>(i)] + (t[static_cast<size_t>(i) + 1] - t[static_cast<size_t>(i)]) * f;
}

Sound Render(float seconds, const std::function<float(float)>& f) {
  Sound s = Silence(seconds);
  for (size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = f(TimeOf(static_cast<int>(i)));
  return s;
}

void AddGrain(Sound& s, WhiteNoise& noise, float at, float frequency, float q, float decay,
              float gain) {
  Biquad band(Biquad::Kind::BandPass, frequency, q);
  int start = SampleCount(at);
  // After seven decay times the envelope is below 0.1%, so the cut is hardly audible.
  int length = SampleCount(decay * 7.0f);
  if (s.samples.size() < static_cast<size_t>(start + length)) {
    s.samples.resize(static_cast<size_t>(start + length), 0.0f);
  }
  for (int i = 0; i < length; ++i) {
    float t = TimeOf(i);
    s.samples[static_cast<size_t>(start + i)] += band.Process(noise.Next()) * std::exp(-t / decay) * gain;
  }
}

void FilterLoop(std::vector<float>& loop, const std::function<float(float, int)>& process) {
  int n = static_cast<int>(loop.size());
  std::vector<float> out(loop.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < n; ++i) {
      float y = process(loop[static_cast<size_t>(i)], i);
      // The first pass only warms up the state held by `process`.
      if (pass == 1) out[static_cast<size_t>(i)] = y;
    }
  }
  loop = std::move(out);
}

Sound FinishOneShot(Sound s, float peak) {
  RemoveDc(s);
  FadeIn(s, 0.0006f);
  FadeOut(s, 0.01f);
  // Normalizing comes last because the earlier steps can change the peak.
  Normalize(s, peak);
  return s;
}

}  // namespace assetgen
