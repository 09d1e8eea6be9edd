#include "content/first_scene.h"

#include "content/game_ui.h"
#include "interaction/camera.h"
#include "interaction/grabber.h"
#include "interaction/input.h"
#include "platform/camera_follow/camera_follow.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

namespace content {

namespace {

// Draws `sprite` stretched to `size` (a tinted plain shape when the art is missing).
SpriteRenderer* Look(GameObject* go, const char* sprite, Vec2 size, int order, Color fallback) {
  auto* r = go->AddComponent<SpriteRenderer>();
  const Sprite* s = Sprites::Get(sprite);
  r->sprite = s ? s : Sprites::Square();
  if (!s) r->color = fallback;
  r->drawMode = SpriteDrawMode::Sliced;
  r->size = size;
  r->sortingOrder = order;
  return r;
}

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
  Look(go, "crate", {size, size}, 0, {0.72f, 0.5f, 0.28f, 1});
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
  Look(go, "ball", {radius * 2, radius * 2}, 0, {0.9f, 0.3f, 0.25f, 1});
  return go;
}

}  // namespace

void BuildFirstScene(Scene& scene) {
  GameObject* camera = scene.CreateObject("Main Camera");
  camera->SetTag("MainCamera");
  camera->transform()->SetPosition({0, 4, -10});
  auto* cam = camera->AddComponent<OrthoCamera>();
  cam->orthographicSize = 6;
  cam->backgroundColor = {0.55f, 0.78f, 0.95f, 1};
  camera->AddComponent<CameraFollow>();
  camera->AddComponent<::Camera>();
  GameObject* tools = scene.CreateObject("Tools");
  tools->AddComponent<::Input>();
  tools->AddComponent<Grabber>();
  // The sky hangs behind everything and travels with the camera.
  GameObject* sky = scene.CreateObject("Sky", camera->transform());
  sky->transform()->SetLocalPosition({0, 0, 30});
  Look(sky, "sky", {64, 36}, -1000, {0.55f, 0.78f, 0.95f, 1});
  for (int i = 0; i < 3; ++i) {
    GameObject* cloud = scene.CreateObject("Cloud");
    cloud->transform()->SetPosition({-7.0f + 6.5f * static_cast<float>(i), 8.5f - 1.2f * static_cast<float>(i % 2), 5});
    const char* names[] = {"cloud_0", "cloud_1", "cloud_2"};
    Look(cloud, names[i], {3.2f, 1.6f}, -900, {1, 1, 1, 0.9f});
  }

  GameObject* ground = Scenery(scene, "Ground", {0, -1}, {kGroundHalfWidth * 2, 2});
  Look(ground, "ground", {kGroundHalfWidth * 2, 2}, -10, {0.36f, 0.62f, 0.27f, 1});
  GameObject* earth = scene.CreateObject("Earth", ground->transform());
  earth->transform()->SetLocalPosition({0, -6, 0});
  Look(earth, "earth", {kGroundHalfWidth * 2, 10}, -11, {0.45f, 0.3f, 0.2f, 1});
  for (float side : {-1.0f, 1.0f}) {
    GameObject* wall = Scenery(scene, side < 0 ? "Left Wall" : "Right Wall",
                               {side * (kWallX + 0.5f), kWallHeight * 0.5f}, {1, kWallHeight});
    Look(wall, "concrete", {1, kWallHeight}, -5, {0.6f, 0.6f, 0.62f, 1});
  }

  Crate(scene, {-4, 1}, 1.0f, 0);
  Crate(scene, {-4.2f, 2.6f}, 1.0f, 10);
  Crate(scene, {3, 4}, 1.4f, 30);
  Ball(scene, {0, 6}, 0.4f);
  Ball(scene, {5.5f, 3}, 0.3f);

  BuildGameUi(scene);
}

}  // namespace content
