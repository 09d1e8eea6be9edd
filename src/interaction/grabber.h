// The grab tool: each finger (or the mouse) that comes down on a movable body holds it on
// a spring that follows the finger. While time stands still the whole object is carried
// instead. A held body uses continuous collision so fast flings do not pass through walls.
#pragma once
#include <array>
#include <functional>
#include <optional>

#include "platform/core/component.h"
#include "platform/core/hook.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/rigidbody2d.h"

namespace ry {
class GameObject;
class TargetJoint2D;
}  // namespace ry

class Grabber : public ry::Component {
  RY_COMPONENT(Grabber)
 public:
  static constexpr int kSlots = 10;
  static constexpr float kGrabRadius = 0.25f;
  // A fingertip covers more than a mouse pointer: on a touch screen a press finds bodies
  // within this share of the screen's height (at least kGrabRadius).
  static constexpr float kTouchGrabScreenShare = 0.05f;
  // The radius a press of a finger searches, in world units, with the scene camera's zoom.
  static float TouchGrabRadius();

  // The object whose body was grabbed most recently (none after any release).
  static ry::GameObject* GrabbedObject() { return _grabbedObject.get(); }
  static bool HasGrabbedSomething() { return _hasGrabbedSomething; }

  // How a grab marks the person it holds; the creature code installs these. `grabbed`
  // is the object of the grabbed body.
  static inline ry::Hook<void(ry::GameObject* grabbed)> MarkPerson{"Grabber::MarkPerson"};
  static inline ry::Hook<void(ry::GameObject* grabbed)> UnmarkPerson{"Grabber::UnmarkPerson"};

  float _frequency = 50;  // spring frequency of every grab, hertz

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  // The joint a finger holds (tests and other tools); none when the slot is empty.
  ry::TargetJoint2D* JointInSlot(int slot) const;
  static void ResetStatics();

 private:
  void Serve(int slot, ry::Vec2 p, bool down, bool hold, bool up, float radius);
  void TryGrab(int slot, ry::Vec2 p, float radius);
  void Release(int slot);
  void ReleaseAll();
  // Lets go of every body inside a hierarchy that is being deleted.
  void LetGoOf(ry::GameObject* root);

  // What one finger holds: its spring, and the collision mode its grab switched away
  // from (none when the body was already continuous).
  struct Slot {
    ry::Ref<ry::TargetJoint2D> targetJoint;
    std::optional<ry::CollisionDetectionMode> savedCollisionDetectionMode;
  };
  Slot& SlotAt(int slot) { return _slots[static_cast<size_t>(slot)]; }

  std::array<Slot, kSlots> _slots{};
  ry::Vec2 _zeroTimeScaleDragOffset;
  int _deletionListener = 0;

  static inline ry::Ref<ry::GameObject> _grabbedObject;
  static inline bool _hasGrabbedSomething = false;
};
