// UiImage: a sprite or a plain colour filling the element's rectangle. (Named apart from
// ry::Image, the render seam's picture in memory.)
//
// Without a sprite it is a flat shape: cornerRadius rounds it; the panel look adds a
// soft shadow and a faint edge (rounded dark translucent panels). A sprite is tinted by
// the colour, stretched to the rectangle or fitted inside it (preserveAspect), and can be
// drawn through a material (a toolbar icon's outline). On a button's object the image is
// the button's face and takes its hover, pressed and disabled tints.
#pragma once
#include <memory>

#include "platform/ui/graphic.h"

namespace ry {

class Sprite;
class Material;

class UiImage : public Graphic {
  RY_COMPONENT(UiImage)

 public:
  const Sprite* sprite = nullptr;
  float cornerRadius = 0;  // reference pixels
  bool panel = false;      // shadow and edge of the panel look
  bool preserveAspect = false;
  std::shared_ptr<Material> material;

  // A rounded panel in the style's colours.
  void SetPanelLook();
  // A rounded button face in the style's colours.
  void SetButtonLook();

  void Draw(UiPainter& painter, const UiRect& rect) override;
};

}  // namespace ry
