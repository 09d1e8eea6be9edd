// The ground the headless benchmark scenes stand on.
#pragma once
#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace bench {

// A flat ground `width` long whose top lies at y = 0, as the playground's.
inline ry::GameObject* AddGround(ry::Scene& scene, float width) {
  ry::GameObject* ground = scene.CreateObject("Ground");
  ground->SetLayer(ry::Layers::kEnvironment);
  ground->transform()->SetPosition({0, -1, 0});
  ground->AddComponent<ry::BoxCollider2D>()->SetSize({width, 2});
  return ground;
}

}  // namespace bench
