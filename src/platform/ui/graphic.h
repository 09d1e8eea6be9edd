// Graphic: the base of every UI component that draws in its element's rectangle (image,
// raw image, label, and the controls that draw themselves). A graphic with raycastTarget
// set makes its element something the pointer can be over and press.
#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/ui_types.h"

namespace ry {

class UiPainter;

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  // Draws into `rect` (screen pixels). Called by the UI system in drawing order.
  virtual void Draw(UiPainter& painter, const UiRect& rect) = 0;
};

}  // namespace ry
