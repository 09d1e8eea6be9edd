// RawImage: shows a render texture (what an extra camera films, e.g. a pose preview).
// uvRect picks the part shown, in texture coordinates with (0, 0) the top-left.
#pragma once
#include "platform/ui/graphic.h"

namespace ry {

class RenderTexture;

class RawImage : public Graphic {
  RY_COMPONENT(RawImage)

 public:
  RenderTexture* texture = nullptr;  // not owned
  UiRect uvRect{0, 0, 1, 1};
  float cornerRadius = 0;

  void Draw(UiPainter& painter, const UiRect& rect) override;
};

}  // namespace ry
