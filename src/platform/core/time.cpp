/*
 * Turns each frame's real length into clamped, scaled game time and a count of fixed physics
 * steps, carrying the remainder forward.
 */
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

namespace ry {

int Time::BeginFrame(float unscaledDt) {
  float dt = std::clamp(unscaledDt, 0.0f, kMaximumDeltaTime);
  ++frameCount_;
  unscaledDeltaTime_ = dt;
  unscaledTime_ += dt;
  deltaTime_ = std::min(dt * timeScale_, kMaximumDeltaTime);
  time_ += deltaTime_;
  accumulator_ += static_cast<double>(deltaTime_);
  // A small tolerance keeps 1/60 s frames from drifting against the 0.02 s step.
  int steps = static_cast<int>(std::floor((accumulator_ + 1e-7) / kFixedDeltaTime));
  // The tolerance can grant a step slightly early, so the remainder stops at zero; 0.05 s owes 2
  // steps and carries 0.01.
  if (steps > 0) accumulator_ = std::max(0.0, accumulator_ - steps * static_cast<double>(kFixedDeltaTime));
  return steps;
}

void Time::DropSteps(int count) {
  if (count <= 0) return;
  // BeginFrame already took these steps out of the accumulator, so later frames don't make them
  // up.
  const double dropped = count * static_cast<double>(kFixedDeltaTime);
  time_ -= dropped;
  deltaTime_ = static_cast<float>(std::max(0.0, deltaTime_ - dropped));
}

void Time::Reset() {
  deltaTime_ = unscaledDeltaTime_ = 0;
  timeScale_ = 1;
  time_ = unscaledTime_ = accumulator_ = 0;
  frameCount_ = 0;
  inFixedStep_ = false;
  targetFrameRate_ = -1;
}

}  // namespace ry
