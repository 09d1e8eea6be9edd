// Draws a sprite at its object's world placement, tinted by a colour.
// Drawing order: the sorting group path first (a group sorts as one unit at its own
// order), then sortingOrder, then depth (farther first), then creation order.
#pragma once
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/bounds.h"
#include "platform/render/registry.h"

namespace ry {

class Sprite;
class Material;

enum class SpriteDrawMode {
  Simple,  // the sprite at its own size
  Sliced,  // nine-slice: stretched to `size`, corners kept, edges stretched
};

enum class SpriteMaskInteraction {
  None,
  VisibleInsideMask,   // drawn only where a mask in its scope covers
  VisibleOutsideMask,  // drawn only where no mask in its scope covers
};

class SpriteRenderer : public Component {
  RY_COMPONENT(SpriteRenderer)

 public:
  // --- data
  const Sprite* sprite = nullptr;
  Color color{1, 1, 1, 1};  // channels outside 0..1 are clamped when drawn
  bool flipX = false;       // mirrored around the pivot
  bool flipY = false;
  int sortingOrder = 0;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  Vec2 size{1, 1};  // world size when Sliced
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
  std::shared_ptr<Material> material;  // null: the default sprite material
  // When set, the renderer draws these instead of one sprite at the object's placement:
  // copies of the sprite placed in world space, each with its own size, turn and colour
  // (multiplied by `color`). Particle emitters draw this way.
  struct WorldQuad {
    Vec2 center;
    Vec2 size{1, 1};
    float rotation = 0;  // degrees
    Color color{1, 1, 1, 1};
  };
  bool useWorldQuads = false;
  std::vector<WorldQuad> worldQuads;

  SpriteRenderer() = default;
  explicit SpriteRenderer(const Sprite* s) : sprite(s) {}

  // --- interface
  // The drawn rectangle in the object's own space.
  Vec2 localMin() const;
  Vec2 localMax() const;
  // The world box around what is drawn (a zero box at the position without a sprite).
  Bounds2D bounds() const;
  // The material in use (the default one when none is set).
  Material& sharedMaterial() const;

  void OnEnable() override;
  void OnDisable() override;
  ~SpriteRenderer() override;

  uint64_t serial() const { return serial_.value; }
  // Every active, enabled renderer in play (any scene).
  static const std::vector<SpriteRenderer*>& Live();

 private:
  render_detail::Serial serial_;
  render_detail::Slot slot_;
};

}  // namespace ry
