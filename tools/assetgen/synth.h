// Small synthesis voices shared by the effect and ambient sounds.
#pragma once

#include <cmath>
#include <functional>

#include "audio.h"

namespace assetgen {

// Fast table sine of a phase in cycles (any real number).
float SineCycles(float cycles);

// Finishes a one-shot: no DC, fades so it starts and ends at zero (the start fade is
// shorter than a millisecond, so attacks keep their punch), a common peak.
Sound FinishOneShot(Sound s, float peak = 0.89f);

// Renders `seconds` of sound from a function of time.
Sound Render(float seconds, const std::function<float(float)>& f);

// A decaying sine: a struck mode of a body.
inline float Mode(float t, float frequency, float decay, float phase = 0.0f) {
  if (t < 0.0f) return 0.0f;
  return SineCycles(frequency * t + phase) * std::exp(-t / decay);
}

// Adds a burst of band-passed noise (a crackle, a splinter, a splash) at `at` seconds.
void AddGrain(Sound& s, WhiteNoise& noise, float at, float frequency, float q, float decay,
              float gain);

// Runs a filter over a loop twice and keeps the second pass, so its state at the
// end of the loop flows into the start without a seam.
void FilterLoop(std::vector<float>& loop, const std::function<float(float, int)>& process);

}  // namespace assetgen
