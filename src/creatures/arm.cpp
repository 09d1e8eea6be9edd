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

Vec2 Rotated(Vec2 v, float degrees) {
  float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// How far, in degrees, `rb` turns to reach the world rotation `goal` (give or take whole
// turns) while the body it hangs from turns `parentTurn`: the shorter way round, unless that
// would bend the joint between them beyond its limits and the other way would not. Taken the
// shorter way, a forearm raised in the wave, told to aim low ahead, bent its elbow backwards
// against the limit and stuck there, or broke it.
float WayWithinLimits(Rigidbody2D* rb, float goal, float parentTurn) {
  float shorter = mathf::DeltaAngle(rb->rotation(), goal);
  HingeJoint2D* joint = rb->GetComponent<HingeJoint2D>();
  if (!joint || !joint->joint() || !joint->useLimits()) return shorter;
  JointAngleLimits2D limits = joint->limits();
  float reading = joint->jointAngle();  // moves by the segment's turn less its parent's
  auto beyond = [&](float way) {
    float at = reading + way - parentTurn;
    return std::max({0.0f, limits.min - at, at - limits.max});
  };
  float best = shorter;
  for (float turns : {-1.0f, 1.0f, -2.0f, 2.0f}) {
    float way = shorter + 360 * turns;
    if (beyond(way) < beyond(best) - 0.5f) best = way;
  }
  return best;
}

// Moves `rb` in the coming step as a rigid turn by `delta` degrees about the world point
// `pivot` would, with `pivot` itself carried to `pivotNext` (the turn is asked for apart).
void CarryRound(Rigidbody2D* rb, Vec2 pivot, Vec2 pivotNext, float delta) {
  Vec2 centre = rb->worldCenterOfMass();
  Vec2 centreNext = pivotNext + Rotated(centre - pivot, delta);
  rb->MovePosition(rb->position() + (centreNext - centre));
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
//
// Each segment turns about its own joint (a segment's origin is its joint's pivot) and the
// segments below it, the held item too, are carried round with it, as a rigid chain would
// move. Turned about its centre of mass alone, a segment would pull its joint apart and the
// joint would take most of the turn back out: the arm crept up at a fraction of its speed
// and, with a firearm's weight on the hand, could hang short of its goal for good.
void Arm::RotateArmTowards(Vec2 point) {
  float step = _def._rotationSpeed * Time::fixedDeltaTime();
  float theta = GetRotationTowards(point);
  Rigidbody2D* upper = _def._armRigidBody.get();
  Rigidbody2D* forearm = _def._forearmRigidBody.get();
  Rigidbody2D* handBody = _def._handRigidBody.get();
  ::Hand* hand = _hand.get();
  ::Item* item = hand ? hand->Item() : nullptr;
  Rigidbody2D* itemBody = item ? item->GetComponent<Rigidbody2D>() : nullptr;

  // Where the shoulder will be after the step: it rides on the chest.
  Vec2 pivotNext = upper ? upper->position() : Vec2{};
  if (HingeJoint2D* joint = _hingeJoint.get())
    if (Rigidbody2D* chest = joint->connectedBody(); chest && upper)
      pivotNext = pivotNext + chest->GetPointVelocity(upper->position()) * Time::fixedDeltaTime();

  // Turns `rb` this step by `turn` (at most a step's worth) about its pivot, which moves to
  // `next`.
  auto move = [&](Rigidbody2D* rb, float turn, Vec2 next) {
    float delta = std::clamp(turn, -step, step);
    Vec2 pivot = rb->position();
    rb->MoveRotation(rb->rotation() + delta);
    CarryRound(rb, pivot, next, delta);
    return delta;
  };
  if (!upper || !forearm || !handBody) {
    // An arm built without all three segments just turns what it has.
    for (auto [rb, goal] : {std::pair{upper, theta + 90}, std::pair{forearm, theta + 90},
                            std::pair{handBody, HandRotationTowards(theta)}})
      if (rb) rb->MoveRotation(MoveTowardsAngle(rb->rotation(), goal, step));
    return;
  }
  // The whole way each segment has to go, round the side its joint's limits allow.
  float upperWay = WayWithinLimits(upper, theta + 90, 0);
  float forearmWay = WayWithinLimits(forearm, theta + 90, upperWay);
  float handWay = WayWithinLimits(handBody, HandRotationTowards(theta), forearmWay);

  Vec2 shoulder = upper->position(), elbow = forearm->position(), wrist = handBody->position();
  float du = move(upper, upperWay, pivotNext);
  Vec2 elbowNext = pivotNext + Rotated(elbow - shoulder, du);
  float df = move(forearm, forearmWay, elbowNext);
  Vec2 wristNext = elbowNext + Rotated(wrist - elbow, df);
  float dh = move(handBody, handWay, wristNext);
  if (itemBody) CarryHeldItem(itemBody, handBody, wrist, wristNext, dh);
}

// The held item goes where its locked hinge holds it on the hand after the hand's turn. Left
// to the hinge alone, the weight of a firearm on the light hand gave way by a few degrees
// in every step of a fast turn, and the shot went 20 to 40 degrees off the goal.
void Arm::CarryHeldItem(Rigidbody2D* itemBody, Rigidbody2D* handBody, Vec2 wrist, Vec2 wristNext,
                        float handTurn) const {
  HingeJoint2D* hold = nullptr;
  for (HingeJoint2D* j : itemBody->gameObject()->GetComponents<HingeJoint2D>())
    if (j->connectedBody() == handBody) hold = j;
  if (!hold) {
    itemBody->MoveRotation(itemBody->rotation() + handTurn);
    CarryRound(itemBody, wrist, wristNext, handTurn);
    return;
  }
  // The hinge's own reading says how far the item has given way from its locked turn.
  float itemTurn = handTurn - hold->jointAngle();
  Vec2 onItem = itemBody->transform()->TransformPoint({hold->anchor().x, hold->anchor().y, 0}).xy();
  Vec2 onHand = handBody->transform()->TransformPoint({hold->connectedAnchor().x, hold->connectedAnchor().y, 0}).xy();
  Vec2 onHandNext = wristNext + Rotated(onHand - wrist, handTurn);
  itemBody->MoveRotation(itemBody->rotation() + itemTurn);
  CarryRound(itemBody, onItem, onHandNext, itemTurn);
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
