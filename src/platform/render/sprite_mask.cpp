/*
 * Lists the enabled masks and tests on the CPU which world points a mask covers, by taking the
 * point back into sprite space and reading the alpha there.
 */
#include "platform/render/sprite_mask.h"

#include "platform/core/transform.h"
#include "platform/render/sprite.h"

namespace ry {

namespace {
render_detail::Registry<SpriteMask>& Masks() {
  static render_detail::Registry<SpriteMask> reg;
  return reg;
}
}  // namespace

void SpriteMask::OnEnable() { Masks().Add(this, slot_); }
void SpriteMask::OnDisable() {
  Masks().Remove(slot_, [](SpriteMask* m) -> render_detail::Slot& { return m->slot_; });
}
SpriteMask::~SpriteMask() { OnDisable(); }
const std::vector<SpriteMask*>& SpriteMask::Live() { return Masks().items(); }

Bounds2D SpriteMask::bounds() const {
  const Affine2& m = transform()->LocalToWorld();
  if (!sprite) return {m.Point({}), m.Point({})};
  return Bounds2D::Around(m, sprite->localMin(), sprite->localMax());
}

bool SpriteMask::Covers(Vec2 world) const {
  if (!sprite) return false;
  Vec2 local = transform()->LocalToWorld().Inverse().Point(world);
  // Strictly above: at the default cutoff 0.2 an alpha byte of 51 is outside and 52 inside.
  return sprite->AlphaAtLocal(local) > alphaCutoff;
}

}  // namespace ry
