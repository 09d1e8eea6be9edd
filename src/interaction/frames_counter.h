// Shows the average frames per second, refreshed once per interval, when the option asks.
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace ry {
class Label;
}

class FramesCounter : public ry::Component {
  RY_COMPONENT(FramesCounter)
 public:
  static inline float FPS = 0;
  float updateInterval = 1;

  void Awake() override;
  void Update() override;

 private:
  int frames = 0;         // frames counted in this interval
  int runningFrames = 0;  // of them, those with time running
  float accum = 0;        // real seconds those running frames took
  float timeleft = 0;     // real seconds left in this interval
  ry::Ref<ry::Label> _text;
};

// Raises OnPressed on every frame while the pointer holds the element down.
#include <functional>
#include <vector>

#include "platform/ui/event_system.h"

class UIButtonPress : public ry::Component, public ry::PointerHandler {
  RY_COMPONENT(UIButtonPress)
 public:
  std::vector<std::function<void()>> OnPressed;
  bool Pressed = false;

  void OnPointerDown(const ry::PointerEvent&) override { Pressed = true; }
  void OnPointerUp(const ry::PointerEvent&) override { Pressed = false; }
  // Hidden mid-press, it never hears the pointer come up: it lets go with its element.
  void OnDisable() override { Pressed = false; }
  void Update() override;
};
