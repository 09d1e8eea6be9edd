/*
 * Lists the enabled canvases and works out their pixel scale. Each canvas stores its index in the
 * list, so it can leave without a search.
 */
#include "platform/ui/canvas.h"

#include "platform/core/game_object.h"
#include "platform/core/screen.h"
#include "platform/ui/canvas_scaler.h"

namespace ry {

float CanvasScaler::ScaleFactor() const {
  if (referenceResolution.y <= 0) return 1;
  // Only the height counts: 1080 pixels over a reference of 720 give 1.5.
  return static_cast<float>(Screen::height()) / referenceResolution.y;
}

namespace {
std::vector<Canvas*>& LiveCanvases() {
  static std::vector<Canvas*> live;
  return live;
}
}  // namespace

const std::vector<Canvas*>& Canvas::Live() { return LiveCanvases(); }

void Canvas::OnEnable() {
  // SIZE_MAX means unlisted; a second enable adds nothing.
  if (slot_.index != SIZE_MAX) return;
  slot_.index = LiveCanvases().size();
  LiveCanvases().push_back(this);
}

void Canvas::OnDisable() {
  std::vector<Canvas*>& live = LiveCanvases();
  if (slot_.index == SIZE_MAX || slot_.index >= live.size()) return;
  // The last canvas fills the gap and takes over its index. When that is this canvas, the reset
  // below must come afterwards.
  live[slot_.index] = live.back();
  live[slot_.index]->slot_.index = slot_.index;
  live.pop_back();
  slot_.index = SIZE_MAX;
}

Canvas::~Canvas() { OnDisable(); }

float Canvas::scaleFactor() const {
  if (renderMode == CanvasRenderMode::WorldSpace) return worldScale_;
  const CanvasScaler* s = GetComponent<CanvasScaler>();
  return s && s->enabled() ? s->ScaleFactor() : 1.0f;
}

}  // namespace ry
