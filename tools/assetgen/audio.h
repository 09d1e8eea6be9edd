// Sound synthesis building blocks: mono float buffers at 44100 Hz, oscillators,
// filters, envelopes and a small reverb, plus the tools that make a loop seamless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "noise.h"

namespace assetgen {

constexpr int kSampleRate = 44100;
constexpr float kDt = 1.0f / static_cast<float>(kSampleRate);

struct Sound {
  std::vector<float> samples;
  bool loop = false;  // plays seamlessly end to start

  float Seconds() const { return static_cast<float>(samples.size()) / kSampleRate; }
};

inline int SampleCount(float seconds) { return static_cast<int>(seconds * kSampleRate + 0.5f); }
inline float TimeOf(int sample) { return static_cast<float>(sample) * kDt; }

Sound Silence(float seconds);

// Attack then exponential decay (time constant `decay`).
float Envelope(float t, float attack, float decay);

// RBJ biquad filter. Coefficients can be changed per sample for sweeps.
class Biquad {
 public:
  enum class Kind { LowPass, HighPass, BandPass };
  Biquad(Kind kind, float frequency, float q) : kind_(kind) { Set(frequency, q); }
  void Set(float frequency, float q);
  float Process(float x);

 private:
  Kind kind_;
  float b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One-pole low-pass: cheap smoothing.
class OnePole {
 public:
  explicit OnePole(float frequency) { Set(frequency); }
  void Set(float frequency);
  float Process(float x);

 private:
  float k_ = 0, y_ = 0;
};

// Schroeder reverb: four parallel combs into two all-passes.
class Reverb {
 public:
  Reverb(float roomSeconds, float feedback, float damping);
  float Process(float x);

 private:
  struct Line {
    std::vector<float> buffer;
    size_t index = 0;
    float store = 0;
  };
  std::vector<Line> combs_;
  std::vector<Line> allpasses_;
  float feedback_;
  float damping_;
};

// White noise in [-1, 1] from a fixed seed.
class WhiteNoise {
 public:
  explicit WhiteNoise(uint64_t seed) : rng_(seed) {}
  float Next() { return rng_.Signed(); }

 private:
  Rng rng_;
};

// Adds `other` into `into` starting at `atSample`, extending `into` if needed.
void MixInto(Sound& into, const Sound& other, int atSample, float gain = 1.0f);
// Adds one sample into a loop, wrapping past its end back to the start.
inline void AddWrapped(std::vector<float>& loop, int index, float v) {
  int n = static_cast<int>(loop.size());
  loop[static_cast<size_t>(((index % n) + n) % n)] += v;
}

void Normalize(Sound& s, float peak);
void FadeIn(Sound& s, float seconds);
void FadeOut(Sound& s, float seconds);
void SoftClip(Sound& s, float drive);
// Removes the mean (DC offset).
void RemoveDc(Sound& s);

// 16-bit mono PCM WAV. Returns false when the file cannot be written.
bool WriteWav(const std::string& path, const Sound& s);

}  // namespace assetgen
