// Marks where its sprite is opaque (alpha above the cutoff) as "inside the mask" for
// renderers that are visible inside or outside masks. Its scope is its sorting group:
// it affects only the renderers whose nearest sorting group is the mask's own, or
// every renderer when the mask has no group. The mask itself is never seen.
#pragma once
#include "platform/core/component.h"
#include "platform/render/bounds.h"
#include "platform/render/registry.h"

namespace ry {

class Sprite;

class SpriteMask : public Component {
  RY_COMPONENT(SpriteMask)

 public:
  const Sprite* sprite = nullptr;
  float alphaCutoff = 0.2f;

  SpriteMask() = default;
  explicit SpriteMask(const Sprite* s) : sprite(s) {}

  Bounds2D bounds() const;
  // Whether a world point lies inside the mask's opaque pixels (no GPU needed).
  bool Covers(Vec2 world) const;

  static const std::vector<SpriteMask*>& Live();
  void OnEnable() override;
  void OnDisable() override;
  ~SpriteMask() override;
  uint64_t serial() const { return serial_.value; }

 private:
  render_detail::Serial serial_;
  render_detail::Slot slot_;
};

}  // namespace ry
