// The edges of the delete panel's selection rectangle: four thin sprites along the sides of
// a rectangle that spans one unit from its object's origin towards +x and -y, kept the same
// width in the world however the rectangle is stretched (the drag scales the whole object).
#pragma once
#include <array>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace ry {
class SpriteRenderer;
}

class SelectionFrame : public ry::Component {
  RY_COMPONENT(SelectionFrame)
 public:
  float width = 0.05f;  // world units
  // top, bottom, left, right; each on a child of the rectangle
  std::array<ry::Ref<ry::SpriteRenderer>, 4> edges;

  void LateUpdate() override;
};
