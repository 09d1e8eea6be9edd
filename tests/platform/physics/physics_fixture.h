// A scene with a physics world and helpers to place boxes and balls, stepped at 60 frames a second.
#pragma once
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace ry::testing {

struct PhysicsTest : ::testing::Test {
  void SetUp() override { Time::Reset(); }
  Scene scene;
  PhysicsWorld& world = PhysicsWorld::Of(scene);

  GameObject* Box(const std::string& name, Vec2 pos, Vec2 size, bool dynamic = true, Transform* parent = nullptr) {
    GameObject* go = scene.CreateObject(name, parent);
    go->transform()->SetPosition({pos.x, pos.y, 0});
    if (dynamic) go->AddComponent<Rigidbody2D>();
    go->AddComponent<BoxCollider2D>()->SetSize(size);
    return go;
  }
  GameObject* Ball(const std::string& name, Vec2 pos, float radius) {
    GameObject* go = scene.CreateObject(name);
    go->transform()->SetPosition({pos.x, pos.y, 0});
    go->AddComponent<Rigidbody2D>();
    go->AddComponent<CircleCollider2D>()->SetRadius(radius);
    return go;
  }
  // Static ground whose top lies at y = 0.
  GameObject* Ground() {
    GameObject* g = Box("Ground", {0, -0.5f}, {40, 1}, false);
    g->SetLayer(Layers::kEnvironment);
    return g;
  }
  void Run(float seconds) {
    int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) scene.Tick(1.0f / 60.0f);
  }
};

}  // namespace ry::testing
