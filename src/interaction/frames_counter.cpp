#include "interaction/frames_counter.h"

#include <cmath>
#include <cstdio>

#include "options/option_values.h"
#include "platform/core/core.h"
#include "platform/ui/label.h"

using namespace ry;

void FramesCounter::Awake() {
  _text = GetComponent<Label>();
  timeleft = updateInterval;
}

// The rate is the frames counted over the real time they took, so a handful of very short
// frames (the first ones after start, or after a stall) cannot swamp it; and nothing is
// shown before the first whole interval has been measured. While time stands still the
// counter reads 0.
void FramesCounter::Update() {
  Label* text = _text.get();
  if (text) text->SetEnabled(OptionValues::ShowFramesPerSecond);
  if (!OptionValues::ShowFramesPerSecond) return;
  const float dt = Time::unscaledDeltaTime();
  ++frames;
  if (Time::timeScale() != 0) {
    ++runningFrames;
    accum += dt;
  }
  timeleft -= dt;
  if (timeleft <= 0) {
    FPS = runningFrames > 0 && accum > 0 ? static_cast<float>(runningFrames) / accum : 0;
    if (text) {
      char buf[32];
      if (FPS > 0) std::snprintf(buf, sizeof buf, "%.0f", FPS);
      else std::snprintf(buf, sizeof buf, "0");
      text->text = buf;
    }
    frames = runningFrames = 0;
    accum = 0;
    timeleft = updateInterval;
  }
}

void UIButtonPress::Update() {
  if (!Pressed) return;
  auto callbacks = OnPressed;
  for (auto& f : callbacks)
    if (f) f();
}
