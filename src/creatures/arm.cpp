#include "creatures/arm.h"

#include <algorithm>
#include <cmath>

#include "creatures/body_part.h"
#include "creatures/hand.h"
#include "creatures/human.h"
#include "interaction/input.h"
#include "objects/item.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"

using namespace ry;

namespace {
// From `current` toward `target` by at most `maxDelta` degrees, the shorter way round;
// continuous (no wrap), so the body turns through the small angle.
float MoveTowardsAngle(float current, float target, float maxDelta) {
  float d = mathf::DeltaAngle(current, target);
  return current + std::clamp(d, -maxDelta, maxDelta);
}
}  // namespace

void Arm::Awake() {
  _hand = GetComponentInChildren<::Hand>();
  _hingeJoint = GetComponent<HingeJoint2D>();
  _hingeJointBreaker = GetComponent<BodyPart>();
  _rotationCopycats.clear();
  for (BodyPart* p : GetComponentsInChildren<BodyPart>()) _rotationCopycats.emplace_back(p);
  _creature = GetComponentInParent<Human>();
}

::Hand* Arm::Hand() const { return _hand.get(); }
GameObject* Arm::target() const { return _target.get(); }

bool Arm::isTurnedToLeft() const {
  Human* h = _creature.get();
  return h && h->IsTurnedToLeft;
}

// ---------------------------------------------------------------- starting and ending an aim

void Arm::Aim() {
  BodyPart* shoulder = _hingeJointBreaker.get();
  HingeJoint2D* joint = _hingeJoint.get();
  if (joint && !(shoulder && shoulder->IsBroken)) {
    if (joint->useLimits() && !_limitsOff) {
      _limitsOff = true;
      _limitsOffWhileTurnedToLeft = isTurnedToLeft();
    }
    joint->SetUseLimits(false);  // the arm turns freely while it aims
  }
  Vec3 pointer = Input::WorldPosition();
  Collider2D* c = Input::GetClosestCollider(pointer.xy(), kAimRadius);
  Rigidbody2D* body = c ? c->attachedRigidbody() : nullptr;
  if (body) AimAtObject(body->gameObject());
  else AimAtPoint(pointer.xy());
}

void Arm::AimAtPoint(Vec2 point) {
  _isAiming = true;
  _goalPoint = {point.x, point.y, 0};
  _target = nullptr;
  DisableCopycats();
}

// The goal starts at the pointer, so the frames before the next physics step (which makes
// it follow the body) do not judge the aim, nor the turning round, by an old goal.
void Arm::AimAtObject(GameObject* target) {
  if (!target) return;
  Vec3 pointer = Input::WorldPosition();
  _isAiming = true;
  _inTargetPoint = target->transform()->InverseTransformPoint({pointer.x, pointer.y, 0});
  _goalPoint = {pointer.x, pointer.y, 0};
  _target = target;
  DisableCopycats();
}

void Arm::StopAiming() {
  _isAiming = false;
  EnableCopycats();
  _target = nullptr;
  _goalPoint = {};
}

void Arm::SetCopycats(bool on) {
  for (auto& r : _rotationCopycats)
    if (BodyPart* p = r.get()) p->CopyPoseReferenceRotation = on;
}

// Back on after the aim, mirrored if the person turned round meanwhile (turning round
// mirrors only limits that are on).
void Arm::RestoreShoulderLimits() {
  HingeJoint2D* joint = _hingeJoint.get();
  if (!joint) return;
  if (_limitsOff && _limitsOffWhileTurnedToLeft != isTurnedToLeft()) {
    JointAngleLimits2D l = joint->limits();
    joint->SetLimits({-l.max, -l.min});
  }
  _limitsOff = false;
  joint->SetUseLimits(true);
}

// ---------------------------------------------------------------- turning toward the goal

float Arm::GetRotationTowards(Vec2 point) const {
  Vec3 at = transform()->position();
  return std::atan2(point.y - at.y, point.x - at.x) * kRad2Deg;
}

void Arm::FixedUpdate() {
  Human* h = _creature.get();
  ::Hand* hand = _hand.get();
  if (!h || h->IsDead || !hand || !hand->Item() || !_isAiming) return;
  if (GameObject* t = _target.get()) _goalPoint = t->transform()->TransformPoint(_inTargetPoint);
  RotateArmTowards(_goalPoint.xy());
}

// The direction a held item points, in the hand's own frame: its hold point's turn (0: the
// hand's local x).
float Arm::HandFrontAngle() const {
  ::Hand* hand = _hand.get();
  GameObject* hold = hand ? hand->objectHoldPoint() : nullptr;
  return hold ? mathf::DeltaAngle(0, hold->transform()->localRotation()) : 0;
}

// The rotation that points the hand's front at direction `theta`; a mirrored hand (the
// person facing left) sees its own angles turned the other way.
float Arm::HandRotationTowards(float theta) const {
  float front = HandFrontAngle();
  return isTurnedToLeft() ? theta + 180 + front : theta - front;
}

// Upper arm and forearm point their length (local down) at the goal; the hand points its
// front, where a held item points.
void Arm::RotateArmTowards(Vec2 point) {
  float step = _def._rotationSpeed * Time::fixedDeltaTime();
  float theta = GetRotationTowards(point);
  auto turn = [&](Rigidbody2D* rb, float goal) {
    if (rb) rb->MoveRotation(MoveTowardsAngle(rb->rotation(), goal, step));
  };
  turn(_def._armRigidBody.get(), theta + 90);
  turn(_def._forearmRigidBody.get(), theta + 90);
  Rigidbody2D* handBody = _def._handRigidBody.get();
  if (!handBody) return;
  float handFrom = handBody->rotation();
  float handTo = MoveTowardsAngle(handFrom, HandRotationTowards(theta), step);
  handBody->MoveRotation(handTo);
  // The held item turns with the hand: left to the locked hinge alone, its weight swings
  // the light hand past the goal and back.
  ::Hand* hand = _hand.get();
  ::Item* item = hand ? hand->Item() : nullptr;
  if (auto* itemBody = item ? item->GetComponent<Rigidbody2D>() : nullptr)
    itemBody->MoveRotation(itemBody->rotation() + (handTo - handFrom));
}

// Each segment within the tolerance of the turn that points it at the goal. (Measured
// without a sign, an arm pointing straight away from the goal would count as well: a hanging
// arm told to aim straight up would use its item at the ground.)
bool Arm::IsRotationGoalReached() const {
  float theta = GetRotationTowards(_goalPoint.xy());
  float tolerance = _def._allowedRotationError;
  auto within = [&](Rigidbody2D* rb, float goal) {
    if (!rb) return false;
    float e = mathf::DeltaAngle(rb->transform()->WorldAngle(), goal);
    return -tolerance < e && e < tolerance;
  };
  return within(_def._armRigidBody.get(), theta + 90) && within(_def._forearmRigidBody.get(), theta + 90) &&
         within(_def._handRigidBody.get(), HandRotationTowards(theta));
}

void Arm::Update() {
  ::Hand* hand = _hand.get();
  if (!hand || !hand->Item()) return;
  Human* h = _creature.get();
  float x = transform()->position().x;
  if (h && _isAiming && Time::deltaTime() > 0) {
    if (h->IsTurnedToLeft ? _goalPoint.x > x + kTurnRoundDistance : _goalPoint.x < x - kTurnRoundDistance) h->Flip();
  }
  if (!_isAiming || !hand->Item() || !IsRotationGoalReached()) return;
  BodyPart* shoulder = _hingeJointBreaker.get();
  if (!(shoulder && shoulder->IsBroken)) {
    if (shoulder) shoulder->PreventBreakingForASecond();
    RestoreShoulderLimits();
  }
  hand->Item()->Use();
  StopAiming();
}
