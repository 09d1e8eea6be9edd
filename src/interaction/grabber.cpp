/*
 * Lets each finger, or the mouse as slot 0, hold one body by a target joint. Update turns the
 * input into down, hold and up for Serve, which moves an existing joint, releases it, or calls
 * TryGrab for a new one. Deleting an object reaches the same Release through the listener joined
 * in OnEnable. The static flag is worked out again from the slots after each of these paths, and
 * the camera reads it to decide whether a drag may pan.
 */
#include "interaction/grabber.h"

#include <algorithm>
#include <cmath>

#include "interaction/camera.h"
#include "interaction/deletion.h"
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
  for (Slot& s : _slots) s = Slot{};
}

void Grabber::OnEnable() {
  // The listener captures this component, so OnDisable has to leave the list again.
  _deletionListener = Deletion::Join([this](GameObject* root) { LetGoOf(root); });
}

void Grabber::OnDisable() {
  Deletion::Leave(_deletionListener);
  ReleaseAll();
}

// Release empties a slot at once, so the flag computed at the end counts only bodies outside the
// deleted hierarchy.
void Grabber::LetGoOf(GameObject* root) {
  for (int i = 0; i < kSlots; ++i)
    if (TargetJoint2D* joint = SlotAt(i).targetJoint.get(); joint && Deletion::IsInside(joint->gameObject(), root))
      Release(i);
  if (Deletion::IsInside(_grabbedObject.get(), root)) _grabbedObject.Reset();
  _hasGrabbedSomething = false;
  for (const Slot& s : _slots) _hasGrabbedSomething = _hasGrabbedSomething || bool(s.targetJoint);
}

TargetJoint2D* Grabber::JointInSlot(int slot) const {
  return slot >= 0 && slot < kSlots ? _slots[static_cast<size_t>(slot)].targetJoint.get() : nullptr;
}

void Grabber::ReleaseAll() {
  for (int i = 0; i < kSlots; ++i)
    if (SlotAt(i).targetJoint) Release(i);
}

void Grabber::Update() {
  // An empty touch list releases everything too, so a finger whose lift was never served leaves no
  // joint behind.
  if (!LeftPanel::GrabToolSelected || (InputDevice::IsMobile() && InputDevice::TouchCount() == 0)) {
    ReleaseAll();
    _hasGrabbedSomething = false;
    return;
  }
  if (InputDevice::IsMobile()) {
    OrthoCamera* cam = Camera::SceneCamera();
    const float radius = TouchGrabRadius();
    for (const Touch& t : InputDevice::Touches()) {
      if (t.fingerId < 0 || t.fingerId >= kSlots) continue;  // no slot for it: ignored
      Vec2 p = cam ? cam->ScreenToWorldPoint({t.position.x, t.position.y, 0}).xy() : t.position;
      Serve(t.fingerId, p, t.phase == TouchPhase::Began,
            t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary,
            t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled, radius);
    }
  } else {
    Serve(0, Input::WorldPosition().xy(), Input::Down(), Input::Hold(), Input::Up(), kGrabRadius);
  }
  _hasGrabbedSomething = false;
  for (const Slot& s : _slots) _hasGrabbedSomething = _hasGrabbedSomething || bool(s.targetJoint);
}

float Grabber::TouchGrabRadius() {
  OrthoCamera* cam = Camera::SceneCamera();
  if (!cam) return kGrabRadius;
  // Twice the orthographic size is the full view height. At a size of 10 the share is 1 unit; at 2
  // it is 0.2, and the minimum of 0.25 wins.
  const float share = 2 * cam->orthographicSize * kTouchGrabScreenShare;
  return std::isfinite(share) ? std::max(kGrabRadius, share) : kGrabRadius;
}

void Grabber::Serve(int slot, Vec2 p, bool down, bool hold, bool up, float radius) {
  TargetJoint2D* joint = SlotAt(slot).targetJoint.get();
  if (joint) {
    if (hold) {
      joint->SetTarget(p);
      if (Time::timeScale() == 0) {
        // The topmost transform is moved, so all the parts below it come along with the held one.
        Transform* root = joint->transform()->root();
        root->SetPosition({p.x - _zeroTimeScaleDragOffset.x, p.y - _zeroTimeScaleDragOffset.y, 0});
      }
    }
    // Checked after the hold branch and apart from it, so a mouse frame that reports both still
    // sets the target before letting go.
    if (up) Release(slot);
  } else if (down) {
    // Tried only in the frame of the press: a finger that comes down on empty scene and slides
    // onto a body does not pick it up.
    TryGrab(slot, p, radius);
    // A press and a release in one frame (a tap on a trackpad) is a grab let go at once.
    if (up && SlotAt(slot).targetJoint) Release(slot);
  }
}

void Grabber::TryGrab(int slot, Vec2 p, float radius) {
  // Gives none over the interface, so a press on a panel grabs nothing.
  Collider2D* c = Input::GetClosestCollider(p, radius);
  Rigidbody2D* rb = c ? c->attachedRigidbody() : nullptr;
  if (!rb || rb->gameObject()->isDestroying()) return;  // deleted this frame: nothing to hold
  GameObject* go = rb->gameObject();
  _grabbedObject = go;
  auto* joint = go->AddComponent<TargetJoint2D>();
  // The anchor first: switching automatic configuration off fixes the target on it, and
  // the target then goes to the pointer, so the very first step pulls toward the finger.
  Vec2 closest = c->ClosestPoint(p);
  // Stored in the body's own space, so the joint keeps hold of the same spot while the body moves
  // and turns.
  joint->SetAnchor(go->transform()->InverseTransformPoint({closest.x, closest.y, 0}).xy());
  joint->SetAutoConfigureTarget(false);
  joint->SetTarget(p);
  joint->SetFrequency(_frequency);
  Slot& s = SlotAt(slot);
  s.targetJoint = joint;
  s.savedCollisionDetectionMode.reset();
  // Only a switch made here is remembered, which lets Release leave a body alone that was
  // continuous before.
  if (rb->collisionDetectionMode() == CollisionDetectionMode::Discrete) {
    s.savedCollisionDetectionMode = CollisionDetectionMode::Discrete;
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  }
  MarkPerson(go);
  if (Time::timeScale() == 0) _zeroTimeScaleDragOffset = p - joint->transform()->root()->position().xy();
}

void Grabber::Release(int slot) {
  Slot& s = SlotAt(slot);
  TargetJoint2D* joint = s.targetJoint.get();
  // The body is reached through the joint, so its collision mode is restored before the joint is
  // given up.
  if (joint && s.savedCollisionDetectionMode)
    if (Rigidbody2D* rb = joint->attachedRigidbody()) rb->SetCollisionDetectionMode(*s.savedCollisionDetectionMode);
  if (GameObject* held = _grabbedObject.get(); held) UnmarkPerson(held);
  if (joint) {
    joint->SetEnabled(false);  // lets go at once; the component goes at the end of the frame
    scene().Destroy(joint);
  }
  // The joint lives on until the frame's end; clearing the slot now makes it count as free for the
  // rest of this frame.
  s = Slot{};
  _grabbedObject.Reset();
}
