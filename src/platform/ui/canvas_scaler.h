// CanvasScaler: sizes a screen-space canvas to the screen by matching its height.
// The scale factor is the screen height divided by the reference height, so at the
// reference resolution one reference pixel is one screen pixel. A larger reference
// resolution makes the whole interface smaller on screen (the interface-size option).
#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ry {

class CanvasScaler : public Component {
  RY_COMPONENT(CanvasScaler)

 public:
  static constexpr Vec2 kDefaultReferenceResolution{1920, 1080};
  Vec2 referenceResolution = kDefaultReferenceResolution;

  float ScaleFactor() const;
};

}  // namespace ry
