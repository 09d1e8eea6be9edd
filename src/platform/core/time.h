// Game time: scaled and unscaled frame time, the fixed physics step and the time scale.
#pragma once
#include <cstdint>

namespace ry {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  // Most game time one frame advances (and so the most physics steps it runs, about 16):
  // when frames fall behind, the game slows down instead of running ever more steps per
  // frame and freezing. It bounds real frame time too, and scaled time after the scale.
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  // Frame time scaled by the time scale; inside a physics step, the step length.
  static float deltaTime() { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static float fixedDeltaTime() { return kFixedDeltaTime; }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  // Scaled seconds since start (advances by deltaTime each frame).
  static double time() { return time_; }
  // Real seconds since start (sum of unscaled frame times).
  static double unscaledTime() { return unscaledTime_; }
  static int64_t frameCount() { return frameCount_; }
  static bool inFixedStep() { return inFixedStep_; }
  // Interpolation fraction of the render frame between the last two physics steps.
  static float fixedStepAlpha() { return static_cast<float>(accumulator_ / kFixedDeltaTime); }

  static int targetFrameRate() { return targetFrameRate_; }
  static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // --- driven by the scene's frame loop
  // Starts a frame of the given real length; returns the number of physics steps it owes.
  static int BeginFrame(float unscaledDt);
  // The frame ran `count` fewer physics steps than BeginFrame asked for (out of time, or
  // asked to stop): the game's clock leaves them out, so play slows instead of jumping.
  static void DropSteps(int count);
  static void SetInFixedStep(bool on) { inFixedStep_ = on; }
  // Back to program start (tests).
  static void Reset();

 private:
  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline float timeScale_ = 1;
  static inline double time_ = 0;
  static inline double unscaledTime_ = 0;
  static inline double accumulator_ = 0;
  static inline int64_t frameCount_ = 0;
  static inline bool inFixedStep_ = false;
  static inline int targetFrameRate_ = -1;
};

}  // namespace ry
