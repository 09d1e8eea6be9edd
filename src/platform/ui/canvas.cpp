#include "platform/ui/canvas.h"

#include "platform/core/game_object.h"
#include "platform/core/screen.h"
#include "platform/ui/canvas_scaler.h"

namespace ry {

float CanvasScaler::ScaleFactor() const {
  if (referenceResolution.y <= 0) return 1;
  return static_cast<float>(Screen::height()) / referenceResolution.y;
}

float Canvas::scaleFactor() const {
  if (renderMode == CanvasRenderMode::WorldSpace) return worldScale_;
  const CanvasScaler* s = GetComponent<CanvasScaler>();
  return s && s->enabled() ? s->ScaleFactor() : 1.0f;
}

}  // namespace ry
