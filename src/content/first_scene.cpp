#include "content/first_scene.h"

#include "platform/core/core.h"
#include "platform/physics/physics.h"

using namespace ry;

namespace content {

namespace {

GameObject* Scenery(Scene& s, const char* name, Vec2 center, Vec2 size) {
  GameObject* go = s.CreateObject(name);
  go->SetLayer(Layers::kEnvironment);
  go->transform()->SetPosition({center.x, center.y, 0});
  auto* box = go->AddComponent<BoxCollider2D>();
  box->SetSize(size);
  box->SetFriction(0.6f);
  return go;
}

GameObject* Crate(Scene& s, Vec2 at, float size, float angle) {
  GameObject* go = s.CreateObject("Crate");
  go->transform()->SetPositionAndRotation({at.x, at.y, 0}, angle);
  auto* rb = go->AddComponent<Rigidbody2D>();
  rb->SetMass(4 * size * size);
  auto* box = go->AddComponent<BoxCollider2D>();
  box->SetSize({size, size});
  box->SetFriction(0.6f);
  return go;
}

GameObject* Ball(Scene& s, Vec2 at, float radius) {
  GameObject* go = s.CreateObject("Ball");
  go->transform()->SetPosition({at.x, at.y, 0});
  auto* rb = go->AddComponent<Rigidbody2D>();
  rb->SetMass(1.5f * radius * radius * 4);
  rb->SetAngularDrag(0.3f);
  auto* c = go->AddComponent<CircleCollider2D>();
  c->SetRadius(radius);
  c->SetBounciness(0.5f);
  c->SetFriction(0.5f);
  return go;
}

}  // namespace

void BuildFirstScene(Scene& scene) {
  GameObject* camera = scene.CreateObject("Main Camera");
  camera->SetTag("MainCamera");
  camera->transform()->SetPosition({0, 4, -10});

  Scenery(scene, "Ground", {0, -1}, {kGroundHalfWidth * 2, 2});
  Scenery(scene, "Left Wall", {-kWallX - 0.5f, kWallHeight * 0.5f}, {1, kWallHeight});
  Scenery(scene, "Right Wall", {kWallX + 0.5f, kWallHeight * 0.5f}, {1, kWallHeight});

  Crate(scene, {-4, 1}, 1.0f, 0);
  Crate(scene, {-4.2f, 2.6f}, 1.0f, 10);
  Crate(scene, {3, 4}, 1.4f, 30);
  Ball(scene, {0, 6}, 0.4f);
  Ball(scene, {5.5f, 3}, 0.3f);
}

}  // namespace content
