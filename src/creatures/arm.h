// The arm of a person, on its upper-arm segment: told to aim, it takes the point or the
// body under the pointer, stops following the pose with its three segments and turns them
// toward the goal at a fixed speed, turning the person round when the goal lies behind it.
// Once all three point at the goal it uses the held item once (a firearm fires) and goes
// back to the pose. One aim, one use.
#pragma once
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {
class GameObject;
class HingeJoint2D;
class Rigidbody2D;
}  // namespace ry
class BodyPart;
class Hand;
class Human;

// What a person's template decides about one of its arms.
struct ArmDef {
  float _rotationSpeed = 1000;  // degrees per second each segment turns toward the goal
  ry::Ref<ry::Rigidbody2D> _armRigidBody, _forearmRigidBody, _handRigidBody;
  float _allowedRotationError = 10;  // degrees either way (exclusive) for the goal to count as reached
};

class Arm : public ry::Component {
  RY_COMPONENT(Arm)
 public:
  static constexpr float kAimRadius = 0.25f;       // how near the pointer a body must be to be aimed at
  static constexpr float kTurnRoundDistance = 0.75f;  // goal this far behind the shoulder turns the person

  Arm() = default;
  explicit Arm(ArmDef def) : _def(std::move(def)) {}

  ::Hand* Hand() const;
  // Aims at the body under the pointer (it follows the body as it moves), or at the
  // pointer's point when no body is near.
  void Aim();
  void AimAtPoint(ry::Vec2 point);
  void AimAtObject(ry::GameObject* target);
  void StopAiming();

  // --- readings
  const ArmDef& definition() const { return _def; }
  bool isAiming() const { return _isAiming; }
  ry::Vec3 goalPoint() const { return _goalPoint; }
  ry::GameObject* target() const;

  // --- engine callbacks
  void Awake() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  bool IsRotationGoalReached() const;
  void RotateArmTowards(ry::Vec2 point);
  void CarryHeldItem(ry::Rigidbody2D* itemBody, ry::Rigidbody2D* handBody, ry::Vec2 wrist, ry::Vec2 wristNext,
                     float handTurn) const;
  float GetRotationTowards(ry::Vec2 point) const;
  float HandFrontAngle() const;
  float HandRotationTowards(float theta) const;
  void EnableCopycats() { SetCopycats(true); }
  void DisableCopycats() { SetCopycats(false); }
  void SetCopycats(bool on);
  void RestoreShoulderLimits();
  bool isTurnedToLeft() const;

  ArmDef _def;
  ry::Ref<ry::GameObject> _target;
  ry::Vec3 _inTargetPoint{};
  ry::Vec3 _goalPoint{};
  bool _isAiming = false;
  ry::Ref<::Hand> _hand;
  ry::Ref<ry::HingeJoint2D> _hingeJoint;
  ry::Ref<BodyPart> _hingeJointBreaker;
  std::vector<ry::Ref<BodyPart>> _rotationCopycats;
  ry::Ref<Human> _creature;
  // The shoulder's limits were switched off while the person faced this way: turning round
  // mirrors limits only while they are on, so they are mirrored when switched on again.
  bool _limitsOffWhileTurnedToLeft = false;
  bool _limitsOff = false;
};
