/*
 * Builds sounds as float sample buffers, shapes them and writes them out as WAV. Filters and the
 * reverb take one sample per call and carry state between calls, so samples must be fed in time
 * order and each signal needs its own instance. The buffer functions change a whole sound in
 * place. Levels may pass 1 while mixing, since samples are clamped only on writing.
 */
#include "audio.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace assetgen {

Sound Silence(float seconds) {
  Sound s;
  s.samples.assign(static_cast<size_t>(SampleCount(seconds)), 0.0f);
  return s;
}

float Envelope(float t, float attack, float decay) {
  // With an attack of 0 this check and the next one both fall through at t = 0, so the envelope
  // starts at 1 and nothing divides by zero.
  if (t < 0.0f) return 0.0f;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Recomputes the coefficients but leaves the past samples alone, so a sweep continues without
// restarting the filter. `q` must be above 0.
void Biquad::Set(float frequency, float q) {
  // The upper limit, 19845 Hz, stays below half the sample rate, where the filter formulas stop
  // making sense.
  float f = std::clamp(frequency, 10.0f, 0.45f * kSampleRate);
  float w = 2.0f * kPi * f / kSampleRate;
  float cw = std::cos(w), sw = std::sin(w);
  float alpha = sw / (2.0f * q);
  float a0 = 1.0f + alpha;
  switch (kind_) {
    case Kind::LowPass:
      b0_ = (1.0f - cw) * 0.5f;
      b1_ = 1.0f - cw;
      b2_ = b0_;
      break;
    case Kind::HighPass:
      b0_ = (1.0f + cw) * 0.5f;
      b1_ = -(1.0f + cw);
      b2_ = b0_;
      break;
    case Kind::BandPass:  // constant 0 dB peak gain
      b0_ = alpha;
      b1_ = 0.0f;
      b2_ = -alpha;
      break;
  }
  // Dividing by a0 here lets Process skip that division for each sample.
  b0_ /= a0;
  b1_ /= a0;
  b2_ /= a0;
  a1_ = -2.0f * cw / a0;
  a2_ = (1.0f - alpha) / a0;
}

float Biquad::Process(float x) {
  float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

void OnePole::Set(float frequency) {
  // The share of the remaining gap closed per sample: 1000 Hz gives 1 - exp(-0.142), about 0.13.
  k_ = 1.0f - std::exp(-2.0f * kPi * frequency / kSampleRate);
}

float OnePole::Process(float x) {
  y_ += k_ * (x - y_);
  return y_;
}

Reverb::Reverb(float roomSeconds, float feedback, float damping)
    : feedback_(feedback), damping_(damping) {
  // Uneven lengths keep the echoes from falling together, which would ring at one pitch.
  const float combScale[4] = {1.0f, 1.137f, 1.291f, 1.423f};
  for (float k : combScale) {
    Line l;
    // At least one sample, because Process takes the index modulo the buffer size.
    l.buffer.assign(static_cast<size_t>(std::max(1, SampleCount(roomSeconds * k))), 0.0f);
    combs_.push_back(l);
  }
  const float allpassSeconds[2] = {0.0051f, 0.0017f};
  for (float s : allpassSeconds) {
    Line l;
    l.buffer.assign(static_cast<size_t>(std::max(1, SampleCount(s))), 0.0f);
    allpasses_.push_back(l);
  }
}

// Returns only the reverberated signal: `x` enters the combs and is first heard when the shortest
// one comes round, so a caller wanting the dry sound mixes it in.
float Reverb::Process(float x) {
  float sum = 0.0f;
  for (Line& c : combs_) {
    float out = c.buffer[c.index];
    // A low-pass inside the feedback loop: the higher the damping, the faster the treble dies on
    // each pass. The feedback must stay below 1 for the tail to fade.
    c.store = out * (1.0f - damping_) + c.store * damping_;
    c.buffer[c.index] = x + c.store * feedback_;
    c.index = (c.index + 1) % c.buffer.size();
    sum += out;
  }
  float y = sum * 0.25f;
  for (Line& a : allpasses_) {
    float buffered = a.buffer[a.index];
    float out = buffered - y;
    a.buffer[a.index] = y + buffered * 0.5f;
    a.index = (a.index + 1) % a.buffer.size();
    y = out;
  }
  return y;
}

void MixInto(Sound& into, const Sound& other, int atSample, float gain) {
  // A negative start is moved to 0, which shifts the sound later and does not cut off its
  // beginning.
  if (atSample < 0) atSample = 0;
  size_t end = static_cast<size_t>(atSample) + other.samples.size();
  if (into.samples.size() < end) into.samples.resize(end, 0.0f);
  for (size_t i = 0; i < other.samples.size(); ++i) {
    into.samples[static_cast<size_t>(atSample) + i] += other.samples[i] * gain;
  }
}

void Normalize(Sound& s, float peak) {
  float m = 0.0f;
  for (float v : s.samples) m = std::max(m, std::fabs(v));
  // Silence has no peak to scale by and is left as it is.
  if (m <= 0.0f) return;
  float k = peak / m;
  for (float& v : s.samples) v *= k;
}

void FadeIn(Sound& s, float seconds) {
  size_t n = std::min(s.samples.size(), static_cast<size_t>(SampleCount(seconds)));
  for (size_t i = 0; i < n; ++i) s.samples[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void FadeOut(Sound& s, float seconds) {
  size_t n = std::min(s.samples.size(), static_cast<size_t>(SampleCount(seconds)));
  size_t total = s.samples.size();
  // Runs backwards from the last sample, which becomes exactly 0. A fade longer than the sound
  // covers all of it.
  for (size_t i = 0; i < n; ++i) {
    s.samples[total - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
  }
}

void SoftClip(Sound& s, float drive) {
  // Dividing by tanh(drive) keeps an input of 1 at 1. With a drive of 2, 0.5 becomes 0.762 /
  // 0.964, about 0.79. The drive must not be 0.
  float norm = std::tanh(drive);
  for (float& v : s.samples) v = std::tanh(v * drive) / norm;
}

void RemoveDc(Sound& s) {
  if (s.samples.empty()) return;
  // Summed in double, since a float total would lose small samples in a long sound.
  double sum = 0.0;
  for (float v : s.samples) sum += v;
  auto mean = static_cast<float>(sum / static_cast<double>(s.samples.size()));
  for (float& v : s.samples) v -= mean;
}

namespace {

// Shifts put the low byte first, as WAV requires, whatever the byte order of the machine.
void PutU32(std::ofstream& f, uint32_t v) {
  char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
               static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
  f.write(b, 4);
}

void PutU16(std::ofstream& f, uint16_t v) {
  char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  f.write(b, 2);
}

}  // namespace

bool WriteWav(const std::string& path, const Sound& s) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  auto dataBytes = static_cast<uint32_t>(s.samples.size() * 2);
  f.write("RIFF", 4);
  // The size of all that follows this field: 4 bytes of "WAVE", 24 of format chunk and 8 of data
  // header, then the samples.
  PutU32(f, 36 + dataBytes);
  f.write("WAVE", 4);
  f.write("fmt ", 4);
  PutU32(f, 16);
  PutU16(f, 1);  // PCM
  PutU16(f, 1);  // mono
  PutU32(f, kSampleRate);
  PutU32(f, kSampleRate * 2);
  PutU16(f, 2);
  PutU16(f, 16);
  f.write("data", 4);
  PutU32(f, dataBytes);
  for (float v : s.samples) {
    // Clamping before the conversion makes loud samples flatten at the limit; without it they
    // would wrap to the opposite sign.
    long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    PutU16(f, static_cast<uint16_t>(static_cast<int16_t>(q)));
  }
  return static_cast<bool>(f);
}

}  // namespace assetgen
