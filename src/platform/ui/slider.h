// Slider: a value between minValue and maxValue (whole numbers only when wholeNumbers),
// set by dragging its big knob along the track or pressing the track. Changing the
// value raises onValueChanged; SetValueWithoutNotify shows a value quietly.
#pragma once
#include "platform/ui/selectable.h"

namespace ry {

class Slider : public Selectable {
  RY_COMPONENT(Slider)

 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // 0..1 along the range.
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  // The value under a screen point, measured along the track of `rect`.
  float ValueAt(Vec2 screen, const UiRect& rect) const;

  void Draw(UiPainter& painter, const UiRect& rect) override;

 private:
  float Clean(float v) const;
  float value_ = 0;
};

}  // namespace ry
