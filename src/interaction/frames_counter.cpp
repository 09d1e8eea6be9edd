#include "interaction/frames_counter.h"

#include <cmath>
#include <cstdio>

#include "options/options_panel.h"
#include "platform/core/core.h"
#include "platform/ui/label.h"

using namespace ry;

void FramesCounter::Awake() {
  _text = GetComponent<Label>();
  timeleft = updateInterval;
}

void FramesCounter::Update() {
  Label* text = _text.get();
  if (text) text->SetEnabled(OptionsPanel::ShowFramesPerSecond);
  if (!OptionsPanel::ShowFramesPerSecond) return;
  ++frames;
  accum += Time::timeScale() / Time::deltaTime();  // 0 / 0 while paused: not a number
  timeleft -= Time::unscaledDeltaTime();
  if (timeleft <= 0) {
    FPS = accum / static_cast<float>(frames);
    if (text) {
      char buf[32];
      if (FPS > 0) std::snprintf(buf, sizeof buf, "%.0f", FPS);
      else std::snprintf(buf, sizeof buf, "0");
      text->text = buf;
    }
    frames = 0;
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
