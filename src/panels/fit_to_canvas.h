// Keeps an interface element whole on screen: when its canvas is too small to hold it as
// laid out (a large interface size on a small window), the element shrinks, with all it
// holds, just enough to fit inside the canvas's edges less a margin; otherwise it keeps
// its size. Put it on panels and on the toolbar.
#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"

class FitToCanvas : public ry::Component {
  RY_COMPONENT(FitToCanvas)
 public:
  float margin = 12;     // reference pixels kept free at the canvas's edges
  float clearLeft = 0;   // and more at its left edge, where the toolbar stands

  // The factor that fits a rectangle laid out around `anchor` (reference pixels from the
  // canvas's bottom-left, offsets `low` and `high` of its edges from there) inside a canvas
  // of `canvas` size, `left` pixels kept free on the left and `margin` on every side: at
  // most 1.
  static float FitFactor(ry::Vec2 canvas, ry::Vec2 anchor, ry::Vec2 low, ry::Vec2 high, float margin, float left);

  void OnEnable() override { Fit(); }
  void Update() override { Fit(); }

 private:
  void Fit();
};
