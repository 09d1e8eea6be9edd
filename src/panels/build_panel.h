// The build tool's panel: while it is open, a press on the scene (not on the interface, and
// not one the grab tool took) starts a plank at the pointer, the plank stretches to the
// finger while it is held, and the release builds it (Plank::Build). A release closer to
// the press than kMinPlankLength builds nothing. The camera stays still while a plank is
// being drawn (IsBuilding).
#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {
class BoxCollider2D;
class GameObject;
class SpriteMask;
class SpriteRenderer;
}  // namespace ry

class BuildPanel : public ry::Component {
  RY_COMPONENT(BuildPanel)
 public:
  // A plank is being drawn: from the press that started it until its release.
  static inline bool IsBuilding = false;
  // A drawn plank shorter than this (world units) is a tap: it builds nothing.
  static constexpr float kMinPlankLength = 0.1f;
  // A plank being drawn is see-through by this much, so it reads as not yet built.
  static constexpr float kDrawingAlpha = 0.6f;

  // --- authored
  ry::Ref<ry::GameObject> HoldAndDragToBuildMessage;  // shown when the panel opens, hidden at the first press
  ry::Ref<ry::GameObject> PlankTemplate;

  // --- readings (tests)
  ry::GameObject* plankInstance() const { return _plankInstance.get(); }

  // After the grab tool, so a press that grabs a body this frame starts no plank.
  int executionOrder() const override { return 10; }
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void StartPlank();
  void Stretch(ry::Vec2 pointer);
  void Finish(ry::Vec2 pointer);
  void Abandon();

  ry::Ref<ry::GameObject> _plankInstance;
  ry::Ref<ry::SpriteRenderer> _plankRenderer;
  ry::Vec3 _creationPoint;
  std::vector<ry::Ref<ry::BoxCollider2D>> _colliders;
  ry::Ref<ry::SpriteMask> _spriteMask;
};
