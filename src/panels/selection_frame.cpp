/*
 * Undoes the object's stretch for its four edges every frame, dividing the wanted world width by
 * the scale of the axis each thickness runs along.
 */
#include "panels/selection_frame.h"

#include <cmath>

#include "platform/core/core.h"
#include "platform/render/sprite_renderer.h"

using namespace ry;

void SelectionFrame::LateUpdate() {
  Vec3 s = transform()->lossyScale();
  const float sx = std::fabs(s.x), sy = std::fabs(s.y);
  constexpr float kTiny = 1e-4f;
  // In the rectangle's own units: `width` world units across, or nothing while it is flat.
  const float across = sy > kTiny ? width / sy : 0, up = sx > kTiny ? width / sx : 0;
  // At width 0.05 and scale 2 by 4, `up` is 0.025 and `across` 0.0125; the extra length fills the
  // corners.
  const Vec2 sizes[4] = {{1 + up, across}, {1 + up, across}, {up, 1 + across}, {up, 1 + across}};
  const Vec2 places[4] = {{0.5f, 0}, {0.5f, -1}, {0, -0.5f}, {1, -0.5f}};
  for (size_t i = 0; i < edges.size(); ++i) {
    SpriteRenderer* r = edges[i].get();
    if (!r) continue;
    r->size = sizes[i];
    r->transform()->SetLocalPosition({places[i].x, places[i].y, 0});
  }
}
