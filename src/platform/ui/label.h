// Label: text in the element's rectangle, wrapped to its width and aligned inside it.
// The font size is in reference pixels. Labels default to white bold text with a soft
// shadow, and are not raycast targets (text over the scene does not catch the pointer;
// a label on a button leaves the press to the button).
#pragma once
#include <string>

#include "platform/ui/graphic.h"

namespace ry {

class Label : public Graphic {
  RY_COMPONENT(Label)

 public:
  Label();

  std::string text;
  float fontSize;
  UiAlignment alignment = UiAlignment::MiddleCenter;
  bool bold = true;
  bool wrap = true;
  bool shadow = true;

  void Draw(UiPainter& painter, const UiRect& rect) override;
};

}  // namespace ry
