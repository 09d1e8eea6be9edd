/*
 * Lists the enabled sprite renderers and measures what each one draws. The local corners come from
 * the sprite or, when sliced, from the renderer's own size; bounds flips them and takes them to
 * world space, unless world quads replace the single sprite.
 */
#include "platform/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"

namespace ry {

namespace {
render_detail::Registry<SpriteRenderer>& Renderers() {
  static render_detail::Registry<SpriteRenderer> reg;
  return reg;
}
}  // namespace

void SpriteRenderer::OnEnable() { Renderers().Add(this, slot_); }
void SpriteRenderer::OnDisable() {
  Renderers().Remove(slot_, [](SpriteRenderer* r) -> render_detail::Slot& { return r->slot_; });
}
SpriteRenderer::~SpriteRenderer() { OnDisable(); }

const std::vector<SpriteRenderer*>& SpriteRenderer::Live() { return Renderers().items(); }

Vec2 SpriteRenderer::localMin() const {
  if (!sprite) return {};
  if (drawMode == SpriteDrawMode::Sliced)
    return {-sprite->pivot().x * size.x, -sprite->pivot().y * size.y};
  return sprite->localMin();
}

Vec2 SpriteRenderer::localMax() const {
  if (!sprite) return {};
  // Size 4 x 2 with a centred pivot runs from (-2, -1) to (2, 1).
  if (drawMode == SpriteDrawMode::Sliced) return localMin() + size;
  return sprite->localMax();
}

Bounds2D SpriteRenderer::bounds() const {
  const Affine2& m = transform()->LocalToWorld();
  if (!sprite) return {m.Point({}), m.Point({})};
  if (useWorldQuads) {
    if (worldQuads.empty()) return {m.Point({}), m.Point({})};
    // Starts at a quad's centre, so the box does not stretch to the world origin.
    Bounds2D b{worldQuads[0].center, worldQuads[0].center};
    for (const WorldQuad& q : worldQuads) {
      // Half the longer side times just over root 2 holds the quad at any rotation: 2 x 1 gives
      // 1.4143, its half diagonal is 1.118.
      float r = 0.5f * std::max(std::fabs(q.size.x), std::fabs(q.size.y)) * 1.4143f;
      b.Encapsulate(q.center - Vec2{r, r});
      b.Encapsulate(q.center + Vec2{r, r});
    }
    return b;
  }
  Vec2 lo = localMin(), hi = localMax();
  // Flipping mirrors around the pivot.
  if (flipX) {
    // Mirroring swaps the ends as well as the signs, so lo stays below hi: -1..3 becomes -3..1.
    float t = lo.x;
    lo.x = -hi.x;
    hi.x = -t;
  }
  if (flipY) {
    float t = lo.y;
    lo.y = -hi.y;
    hi.y = -t;
  }
  return Bounds2D::Around(m, lo, hi);
}

Material& SpriteRenderer::sharedMaterial() const { return material ? *material : *Material::Default(); }

}  // namespace ry
