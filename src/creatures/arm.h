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
  // An aim that has come no nearer its goal by this many degrees for this many physics
  // steps in a row is held short by something, and ends there.
  static constexpr float kProgressDegrees = 1;
  static constexpr int kStepsHeldShort = 4;

  Arm() = default;
  explicit Arm(ArmDef def) : _def(std::move(def)) {}

  ::Hand* Hand() const;
  // Aims at the body under the pointer (it follows the body as it moves), or at the
  // pointer's point when no body is near.
  void Aim();
  void AimAtPoint(ry::Vec2 point);
  void AimAtObject(ry::GameObject* target);
  void StopAiming();
  // The person has just turned round (`Human::Flip`).
  void OnTurnedRound();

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
  void BeginAim();
  float AimError() const;
  bool IsRotationGoalReached() const;
  void StartCountingProgress() {
    _closestAimError = 1e9f;
    _stepsWithoutProgress = 0;
  }
  void TrackProgress(float wayLeft);
  bool IsHeldShort() const;
  float RotateArmTowards(ry::Vec2 point);  // returns the way still to go, degrees
  float CarryHeldItem(ry::Rigidbody2D* itemBody, ry::Rigidbody2D* handBody, ry::Vec2 wrist, ry::Vec2 wristNext,
                      float handTurn) const;
  float GetRotationTowards(ry::Vec2 point) const;
  float HandFrontAngle() const;
  float HandRotationTowards(float theta) const;
  void EnableCopycats() { SetCopycats(true); }
  void DisableCopycats() { SetCopycats(false); }
  void SetCopycats(bool on);
  void RestoreShoulderLimits();
  void HaltArm();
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
  bool _limitsOff = false;  // this aim switched the shoulder's limits off
  float _closestAimError = 1e9f;  // the least way this aim has had still to go, degrees
  int _stepsWithoutProgress = 0;
  bool _wasTurnedToLeft = false;
  // Which way round the upper arm turns: 0 as it chooses, or +1 / -1 once the way it chose
  // was held short (`_lastUpperArmWay` is that way).
  int _upperArmWay = 0;
  int _lastUpperArmWay = 1;  // the facing the arm's last turning step saw
};
