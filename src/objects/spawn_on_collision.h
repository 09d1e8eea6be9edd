// Leaves a stain where its object strikes a surface that takes stains (gore, debris).
#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class SpawnOnCollision : public ry::Component {
  RY_COMPONENT(SpawnOnCollision)
 public:
  std::vector<ry::Ref<ry::GameObject>> _templates;  // stain templates, one picked per collision

  void OnCollisionEnter2D(const ry::Collision2D& collision) override;
};
