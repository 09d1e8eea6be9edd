#include "interaction/input.h"

#include <algorithm>

#include "interaction/camera.h"
#include "platform/core/core.h"
#include "platform/input/input_device.h"
#include "platform/physics/physics.h"
#include "platform/render/ortho_camera.h"
#include "platform/ui/event_system.h"

using namespace ry;

void Input::ResetStatics() { isInputOverUI_ = down_ = hold_ = up_ = false; }

void Input::Update() {
  if (InputDevice::IsMobile()) {
    if (InputDevice::TouchCount() < 1) {
      // No finger on the screen: nothing goes down, is held or lifts. The lift showed in
      // the frame its touch ended (the platform lists it that once), so a tool never sees
      // a release again in the frames after. Over-the-interface keeps its last answer.
      down_ = hold_ = up_ = false;
      return;
    }
    isInputOverUI_ = EventSystem::IsPointerOverUI(0);
    TouchPhase phase = GetAvailableTouch().phase;
    down_ = phase == TouchPhase::Began;
    hold_ = phase == TouchPhase::Moved || phase == TouchPhase::Stationary;
    up_ = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
  } else {
    isInputOverUI_ = EventSystem::IsPointerOverUI(EventSystem::kMousePointerId);
    down_ = InputDevice::GetMouseButtonDown(kPrimaryButton);
    hold_ = InputDevice::GetMouseButton(kPrimaryButton);
    up_ = InputDevice::GetMouseButtonUp(kPrimaryButton);
  }
}

Vec3 Input::WorldPosition() {
  Vec2 s = InputDevice::MousePosition();
  OrthoCamera* cam = Camera::SceneCamera();
  if (!cam) cam = OrthoCamera::Main();
  return cam ? cam->ScreenToWorldPoint({s.x, s.y, 0}) : Vec3{s.x, s.y, 0};
}

Touch Input::GetAvailableTouch() { return InputDevice::TouchCount() > 0 ? InputDevice::GetTouch(0) : Touch{}; }

Collider2D* Input::GetClosestCollider(Vec2 point, float radius) {
  if (isInputOverUI_) return nullptr;
  Scene* scene = Scene::Current();
  if (!scene) return nullptr;
  PhysicsWorld& world = PhysicsWorld::Of(*scene);
  // What contains the point: any body will do, kinematic ones included.
  RaycastHit2D hit = world.Raycast(point, {0, 0});
  if (hit && hit.collider->attachedRigidbody()) return hit.collider;

  // What lies near it: a probe circle, destroyed at the end of the frame.
  GameObject* seeker = scene->CreateObject("Seeker");
  seeker->transform()->SetPosition({point.x, point.y, 0});
  auto* probe = seeker->AddComponent<CircleCollider2D>();
  probe->SetTrigger(true);
  probe->SetRadius(radius);
  std::vector<Collider2D*> found = probe->OverlapCollider(ContactFilter2D{});
  scene->Destroy(seeker);

  found.erase(std::remove_if(found.begin(), found.end(),
                             [](Collider2D* c) {
                               Rigidbody2D* rb = c->attachedRigidbody();
                               return !rb || rb->isKinematic();
                             }),
              found.end());
  if (found.empty()) return nullptr;
  std::vector<std::pair<float, Collider2D*>> byDistance;
  for (Collider2D* c : found) byDistance.emplace_back(Vec2::Distance(point, c->ClosestPoint(point)), c);
  std::stable_sort(byDistance.begin(), byDistance.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return byDistance.front().second;
}
