#include "panels/fit_to_canvas.h"

#include <algorithm>

#include "platform/core/core.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

using namespace ry;

float FitToCanvas::FitFactor(Vec2 canvas, Vec2 anchor, Vec2 low, Vec2 high, float margin, float left) {
  float f = 1;
  // Scaling moves each edge toward the anchor: an edge below (left of) it may reach down to
  // the margin, an edge above (right of) it up to the far margin.
  auto limit = [&](float room, float reach) {
    if (reach > 0) f = std::min(f, std::max(room, 0.0f) / reach);
  };
  limit(anchor.x - std::max(margin, left), -low.x);
  limit(canvas.x - margin - anchor.x, high.x);
  limit(anchor.y - margin, -low.y);
  limit(canvas.y - margin - anchor.y, high.y);
  return std::max(f, 0.05f);
}

void FitToCanvas::Fit() {
  auto* rt = GetComponent<RectTransform>();
  Canvas* canvas = GetComponentInParent<Canvas>();
  if (!rt || !canvas || canvas->renderMode != CanvasRenderMode::ScreenSpace) return;
  float scale = canvas->scaleFactor();
  if (scale <= 0) return;
  Vec2 size{static_cast<float>(Screen::width()) / scale, static_cast<float>(Screen::height()) / scale};
  // Fits elements whose anchors meet at one point of the canvas (panels, the toolbar).
  Vec2 anchor{size.x * rt->anchorMin.x, size.y * rt->anchorMin.y};
  Vec2 low{rt->anchoredPosition.x - rt->sizeDelta.x * rt->pivot.x, rt->anchoredPosition.y - rt->sizeDelta.y * rt->pivot.y};
  Vec2 high{low.x + rt->sizeDelta.x, low.y + rt->sizeDelta.y};
  rt->scaleFactor = FitFactor(size, anchor, low, high, margin, clearLeft);
}
