// A surface that takes stains: its stains and an outline mask of its own sprite share one
// sorting group, so the stains are cut off at the surface's outline (or shown only
// outside it).
#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/sorting_group.h"
#include "platform/render/sprite_mask.h"

class Splatter : public ry::Component {
  RY_COMPONENT(Splatter)
 public:
  bool _visibleInside = true;
  int _sortingOrder = 0;
  ry::Vec3 _customScale{0, 0, 0};  // scale of the outline mask; zero means (1, 1, 1)
  float zOffset = -5;              // world depth of the stains

  // At most this many stains lie about, on every surface together: past it, the oldest goes
  // as a new one comes, so a hundred blasts in a crowd leave fresh blood, not a frozen game.
  static constexpr int kMostStains = 3000;

  // Places one stain from `stainTemplate` at a world point, turned at random.
  ry::GameObject* AddSplat(const ry::GameObject* stainTemplate, ry::Vec2 point);

  ry::SpriteMask* mask() const { return _spriteMask.get(); }
  ry::SortingGroup* sortingGroup() const { return _sortingGroup.get(); }

  void Awake() override;

 private:
  ry::Ref<ry::SortingGroup> _sortingGroup;
  ry::Ref<ry::SpriteMask> _spriteMask;
};
