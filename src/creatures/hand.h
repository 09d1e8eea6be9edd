// The hand of a person. It holds an item pinned to its hold point (taken when the player
// asks the person under control to take one), and while the person is held or off its
// feet it clings to whatever non-item body it touches, on a joint that breaks under a
// strong pull and lets go once the person is free again.
#pragma once
#include <functional>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace ry {
class GameObject;
class HingeJoint2D;
class Rigidbody2D;
}  // namespace ry
class BodyPart;
class Human;
class Item;
class RotateToSurface;

// What a person's template decides about one of its hands.
struct HandDef {
  ry::Ref<ry::GameObject> _objectHoldPoint;       // a direct child of the hand: where a held item sits
  ry::Ref<RotateToSurface> _frontFoot, _backFoot;  // tell whether the person stands
};

namespace creatures {
// What others ask of hands through their hooks: a crushed body part drops what the hand on
// it, or below it, holds.
void InstallHandHooks();
}  // namespace creatures

class Hand : public ry::Component {
  RY_COMPONENT(Hand)
 public:
  Hand() = default;
  explicit Hand(HandDef def) : _def(std::move(def)) {}

  // Give mode, which the control panel drives: whether `person` is the person under
  // control and has been asked to take an item, and what the panel does once one of its
  // hands took one. Left empty (no control panel), nobody is asked.
  static inline std::function<bool(const Human* person)> IsAskedToTakeAnItem;
  static inline std::function<void()> OnItemTaken;

  // The held item, or none (also once a held item has been deleted).
  ::Item* Item() const;
  // Pins `item` to the hold point: by the item's own HoldPoint when it has one, else by
  // `holdPoint` (a world point of the item, where the hand touched it).
  void Pickup(::Item* item, ry::Vec3 holdPoint);
  // Lets the held item go; for a second the hand takes nothing and the item still passes
  // through the person.
  void Drop();

  // --- readings
  const HandDef& definition() const { return _def; }
  ry::GameObject* objectHoldPoint() const;
  bool isDroppingItem() const { return _isDroppingItem; }
  // The clinging joint, or none; present until the end of the frame that released it.
  ry::HingeJoint2D* grabJoint() const;
  float grabJointBreakForce() const { return _grabJointBreakForce; }
  // The person the clutch holds, if it clutches one.
  Human* clutchedCreature() const;
  Human* creature() const;

  // --- engine callbacks
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnCollisionEnter2D(const ry::Collision2D& c) override;
  void OnJointBreak2D(ry::Joint2D* joint) override;

 private:
  // A callback this hand keeps in its person's HasDied list (found again by its target).
  struct DeathListener {
    Hand* hand;
    void operator()() const;
  };

  void Subscribe(bool on);
  void TryPickup(const ry::Collision2D& c);
  void TryCling(const ry::Collision2D& c);
  bool ShouldLetGo() const;
  bool IsHeldByOthers() const;
  void DestroyGrabJoint();
  ry::Sequence WaitBeforeReadyToPickupAgain(ry::Ref<ry::GameObject> item);
  void EndDropWait();

  HandDef _def;
  float _grabJointBreakForce = 1000;
  ry::Ref<::Item> _item;
  ry::Ref<ry::HingeJoint2D> _itemJoint;  // on the held item's object, to this hand's body
  bool _isDroppingItem = false;
  ry::Ref<ry::GameObject> _droppedItem;  // the item of the running drop wait
  ry::Ref<BodyPart> _bodyPart;
  ry::Ref<ry::HingeJoint2D> _grabJoint;
  ry::Ref<Human> _grabbedCreature;  // the person the clutch holds, if it clutches one
  ry::Ref<Human> _creature;
  bool _subscribed = false;
};
