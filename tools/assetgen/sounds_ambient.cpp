// The two background tracks, 32 seconds each, that loop without a seam. Notes are
// written into the loop with wrap-around, so a chord still ringing at the end
// carries on at the start; the noise and the effects run over the loop twice so
// their state at the end flows into the beginning.

#include <cmath>
#include <vector>

#include "manifest.h"
#include "synth.h"

namespace assetgen {

namespace {

constexpr float kTrackSeconds = 32.0f;

float MidiHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// A warm pad note: three slightly detuned voices of soft harmonics, a slow swell
// in, a long fade out. `start` and `length` in seconds; the release comes after.
void PadNote(std::vector<float>& loop, float start, float length, int note, float gain) {
  const float attack = 2.5f, release = 3.5f;
  float f = MidiHz(note);
  const float detune[3] = {0.997f, 1.0f, 1.003f};
  int first = SampleCount(start);
  int count = SampleCount(length + release);
  for (int i = 0; i < count; ++i) {
    float t = TimeOf(i);
    float env = Smoothstep(0.0f, attack, t) * (1.0f - Smoothstep(length, length + release, t));
    if (env <= 0.0f) continue;
    float v = 0.0f;
    for (float d : detune) {
      for (int h = 1; h <= 5; ++h) {
        auto hf = static_cast<float>(h);
        v += SineCycles(f * d * hf * t + 0.17f * hf) / (hf * std::sqrt(hf));
      }
    }
    AddWrapped(loop, first + i, v * env * gain * (1.0f + 0.08f * SineCycles(0.23f * t)));
  }
}

// An electric-piano note: two-operator FM whose brightness fades as it rings,
// with a short bell-like tine at the attack.
void PianoNote(std::vector<float>& loop, float start, int note, float velocity) {
  float f = MidiHz(note);
  int first = SampleCount(start);
  int count = SampleCount(4.0f);
  for (int i = 0; i < count; ++i) {
    float t = TimeOf(i);
    float index = 1.6f * std::exp(-t / 0.3f) + 0.25f;
    float mod = SineCycles(f * t) * index / (2.0f * kPi);
    float env = Envelope(t, 0.004f, 1.3f);
    float tine = SineCycles(7.0f * f * t) * std::exp(-t / 0.05f) * 0.12f;
    AddWrapped(loop, first + i, (SineCycles(f * t + mod) + tine) * env * velocity);
  }
}

void BassNote(std::vector<float>& loop, float start, int note, float gain) {
  float f = MidiHz(note);
  int first = SampleCount(start);
  int count = SampleCount(4.0f);
  for (int i = 0; i < count; ++i) {
    float t = TimeOf(i);
    float env = Envelope(t, 0.03f, 1.6f) * (1.0f - Smoothstep(3.0f, 4.0f, t));
    AddWrapped(loop, first + i, (SineCycles(f * t) + 0.3f * SineCycles(2.0f * f * t + 0.1f)) * env * gain);
  }
}

// Band-passed noise whose colour and strength drift in slow gusts; every drift is
// a whole number of cycles per loop.
std::vector<float> Wind(uint64_t seed, int samples) {
  WhiteNoise noise(seed);
  std::vector<float> wind(static_cast<size_t>(samples));
  for (float& v : wind) v = noise.Next();
  Biquad band(Biquad::Kind::BandPass, 600.0f, 0.8f);
  Biquad whistle(Biquad::Kind::BandPass, 1000.0f, 9.0f);
  const float n = static_cast<float>(samples);
  FilterLoop(wind, [&](float x, int i) {
    float u = static_cast<float>(i) / n;  // position in the loop, 0..1
    float gust = 0.55f + 0.3f * SineCycles(2.0f * u) + 0.15f * SineCycles(5.0f * u + 0.3f);
    band.Set(520.0f + 300.0f * SineCycles(u + 0.1f) + 160.0f * SineCycles(3.0f * u + 0.6f), 0.8f);
    whistle.Set(1000.0f + 250.0f * SineCycles(2.0f * u + 0.4f), 9.0f);
    return (band.Process(x) + 0.35f * whistle.Process(x) * gust) * gust;
  });
  return wind;
}

void ApplyReverb(std::vector<float>& loop, float wet) {
  Reverb room(0.045f, 0.82f, 0.35f);
  FilterLoop(loop, [&](float x, int) { return x + wet * room.Process(x); });
}

Sound Finish(std::vector<float> loop) {
  Sound s;
  s.samples = std::move(loop);
  s.loop = true;
  RemoveDc(s);
  Normalize(s, 0.5f);
  return s;
}

// Calm: wind over a slow progression of pads (A minor 9, F major 7, C major 7, E minor 7).
Sound CalmWind() {
  int n = SampleCount(kTrackSeconds);
  std::vector<float> pads(static_cast<size_t>(n), 0.0f);
  const std::vector<std::vector<int>> chords{
      {45, 52, 55, 59, 60}, {41, 48, 52, 57}, {48, 55, 59, 64}, {40, 47, 50, 55}};
  for (size_t c = 0; c < chords.size(); ++c) {
    for (int note : chords[c]) PadNote(pads, 8.0f * static_cast<float>(c), 8.0f, note, 0.12f);
  }
  ApplyReverb(pads, 0.35f);
  std::vector<float> wind = Wind(2001, n);
  for (int i = 0; i < n; ++i) pads[static_cast<size_t>(i)] = 0.8f * pads[static_cast<size_t>(i)] + 0.55f * wind[static_cast<size_t>(i)];
  return Finish(std::move(pads));
}

// Gentle: an electric piano arpeggio at 60 beats a minute over bass and a quiet pad
// (D major 7, B minor 7, G major 7, A), two bars a chord, with an echo.
Sound GentleChords() {
  int n = SampleCount(kTrackSeconds);
  std::vector<float> mix(static_cast<size_t>(n), 0.0f);
  struct Chord {
    int bass;
    std::vector<int> pad;
    std::vector<int> arp;
  };
  const std::vector<Chord> chords{
      {38, {50, 54, 57, 61}, {62, 66, 69, 73, 76}},
      {35, {47, 50, 54, 57}, {59, 62, 66, 69, 74}},
      {31, {43, 47, 50, 54}, {55, 59, 62, 66, 71}},
      {33, {45, 49, 52, 54}, {57, 61, 64, 66, 69}}};
  const int patterns[2][8] = {{0, 2, 1, 3, 2, 4, 3, 1}, {0, 2, 4, 3, 2, 1, 2, 3}};
  const float accents[8] = {1.0f, 0.55f, 0.75f, 0.55f, 0.85f, 0.55f, 0.7f, 0.5f};
  Rng rng(2101);
  for (size_t c = 0; c < chords.size(); ++c) {
    float chordStart = 8.0f * static_cast<float>(c);
    for (int note : chords[c].pad) PadNote(mix, chordStart, 8.0f, note, 0.035f);
    for (int bar = 0; bar < 2; ++bar) {
      float barStart = chordStart + 4.0f * static_cast<float>(bar);
      BassNote(mix, barStart, chords[c].bass, 0.3f);
      BassNote(mix, barStart + 2.5f, chords[c].bass + 12, 0.12f);
      for (int step = 0; step < 8; ++step) {
        int note = chords[c].arp[static_cast<size_t>(patterns[bar][step])];
        float swing = rng.Range(-0.008f, 0.008f);
        PianoNote(mix, barStart + 0.5f * static_cast<float>(step) + swing, note,
                  0.16f * accents[step] * rng.Range(0.9f, 1.0f));
      }
    }
  }
  // A dotted-eighth echo (0.75 s), then a soft room.
  std::vector<float> line(static_cast<size_t>(SampleCount(0.75f)), 0.0f);
  size_t at = 0;
  OnePole tone(2500.0f);
  FilterLoop(mix, [&](float x, int) {
    float echoed = line[at];
    line[at] = x + 0.35f * tone.Process(echoed);
    at = (at + 1) % line.size();
    return x + 0.3f * echoed;
  });
  ApplyReverb(mix, 0.3f);
  return Finish(std::move(mix));
}

}  // namespace

void WriteAmbientSounds(AssetWriter& out) {
  out.Sound("ambient_calm", CalmWind());
  out.Sound("ambient_gentle", GentleChords());
}

}  // namespace assetgen
