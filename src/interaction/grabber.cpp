#include "interaction/grabber.h"

#include "interaction/camera.h"
#include "interaction/input.h"
#include "panels/left_panel.h"
#include "platform/core/core.h"
#include "platform/input/input_device.h"
#include "platform/physics/physics.h"
#include "platform/render/ortho_camera.h"

using namespace ry;

void Grabber::ResetStatics() {
  _grabbedObject.Reset();
  _hasGrabbedSomething = false;
}

void Grabber::Awake() {
  for (auto& j : _targetJoints) j.Reset();
  _savedMode.fill(false);
}

void Grabber::OnDisable() { ReleaseAll(); }

TargetJoint2D* Grabber::JointInSlot(int slot) const {
  return slot >= 0 && slot < kSlots ? _targetJoints[static_cast<size_t>(slot)].get() : nullptr;
}

void Grabber::ReleaseAll() {
  for (int i = 0; i < kSlots; ++i)
    if (_targetJoints[static_cast<size_t>(i)]) Release(i);
}

void Grabber::Update() {
  if (!LeftPanel::GrabToolSelected || (InputDevice::IsMobile() && InputDevice::TouchCount() == 0)) {
    ReleaseAll();
    _hasGrabbedSomething = false;
    return;
  }
  if (InputDevice::IsMobile()) {
    OrthoCamera* cam = Camera::SceneCamera();
    for (const Touch& t : InputDevice::Touches()) {
      if (t.fingerId < 0 || t.fingerId >= kSlots) continue;  // no slot for it: ignored
      Vec2 p = cam ? cam->ScreenToWorldPoint({t.position.x, t.position.y, 0}).xy() : t.position;
      Serve(t.fingerId, p, t.phase == TouchPhase::Began,
            t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary,
            t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled);
    }
  } else {
    Serve(0, Input::WorldPosition().xy(), Input::Down(), Input::Hold(), Input::Up());
  }
  _hasGrabbedSomething = false;
  for (auto& j : _targetJoints) _hasGrabbedSomething = _hasGrabbedSomething || bool(j);
}

void Grabber::Serve(int slot, Vec2 p, bool down, bool hold, bool up) {
  TargetJoint2D* joint = _targetJoints[static_cast<size_t>(slot)].get();
  if (joint) {
    if (hold) {
      joint->SetTarget(p);
      if (Time::timeScale() == 0) {
        Transform* root = joint->transform()->root();
        root->SetPosition({p.x - _zeroTimeScaleDragOffset.x, p.y - _zeroTimeScaleDragOffset.y, 0});
      }
    }
    if (up) Release(slot);
  } else if (down) {
    TryGrab(slot, p);
  }
}

void Grabber::TryGrab(int slot, Vec2 p) {
  Collider2D* c = Input::GetClosestCollider(p, kGrabRadius);
  Rigidbody2D* rb = c ? c->attachedRigidbody() : nullptr;
  if (!rb) return;
  GameObject* go = rb->gameObject();
  _grabbedObject = go;
  auto* joint = go->AddComponent<TargetJoint2D>();
  joint->SetAutoConfigureTarget(false);
  Vec2 closest = c->ClosestPoint(p);
  joint->SetAnchor(go->transform()->InverseTransformPoint({closest.x, closest.y, 0}).xy());
  joint->SetFrequency(_frequency);
  _targetJoints[static_cast<size_t>(slot)] = joint;
  _savedMode[static_cast<size_t>(slot)] = false;
  if (rb->collisionDetectionMode() == CollisionDetectionMode::Discrete) {
    _collisionDetectionModes[static_cast<size_t>(slot)] = CollisionDetectionMode::Discrete;
    _savedMode[static_cast<size_t>(slot)] = true;
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  }
  MarkPerson(go);
  if (Time::timeScale() == 0) _zeroTimeScaleDragOffset = p - joint->transform()->root()->position().xy();
}

void Grabber::Release(int slot) {
  auto& ref = _targetJoints[static_cast<size_t>(slot)];
  TargetJoint2D* joint = ref.get();
  if (joint && _savedMode[static_cast<size_t>(slot)])
    if (Rigidbody2D* rb = joint->attachedRigidbody())
      rb->SetCollisionDetectionMode(_collisionDetectionModes[static_cast<size_t>(slot)]);
  _savedMode[static_cast<size_t>(slot)] = false;
  if (GameObject* held = _grabbedObject.get()) UnmarkPerson(held);
  if (joint) {
    joint->SetEnabled(false);  // lets go at once; the component goes at the end of the frame
    scene().Destroy(joint);
  }
  ref.Reset();
  _grabbedObject.Reset();
}
