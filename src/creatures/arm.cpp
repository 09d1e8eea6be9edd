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
float WayWithinLimits(Rigidbody2D* rb, float goal, float parentTurn, bool limitsComeBack = false) {
  float shorter = mathf::DeltaAngle(rb->rotation(), goal);
  HingeJoint2D* joint = rb->GetComponent<HingeJoint2D>();
  if (!joint || !joint->joint() || !(joint->useLimits() || limitsComeBack)) return shorter;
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

// The locked hinge by which a held item hangs on the hand's body, or null.
HingeJoint2D* HoldJointOf(Rigidbody2D* itemBody, Rigidbody2D* handBody) {
  for (HingeJoint2D* j : itemBody->gameObject()->GetComponents<HingeJoint2D>())
    if (j->connectedBody() == handBody && j->joint()) return j;
  return nullptr;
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
    if (joint->useLimits()) _limitsOff = true;
    joint->SetUseLimits(false);  // the arm turns freely while it aims
  }
  Vec3 pointer = Input::WorldPosition();
  Collider2D* c = Input::GetClosestCollider(pointer.xy(), kAimRadius);
  Rigidbody2D* body = c ? c->attachedRigidbody() : nullptr;
  if (body) AimAtObject(body->gameObject());
  else AimAtPoint(pointer.xy());
}

void Arm::AimAtPoint(Vec2 point) {
  BeginAim();
  _goalPoint = {point.x, point.y, 0};
  _target = nullptr;
  DisableCopycats();
}

// The goal starts at the pointer, so the frames before the next physics step (which makes
// it follow the body) do not judge the aim, nor the turning round, by an old goal.
void Arm::AimAtObject(GameObject* target) {
  if (!target) return;
  Vec3 pointer = Input::WorldPosition();
  BeginAim();
  _inTargetPoint = target->transform()->InverseTransformPoint({pointer.x, pointer.y, 0});
  _goalPoint = {pointer.x, pointer.y, 0};
  _target = target;
  DisableCopycats();
}

void Arm::BeginAim() {
  _isAiming = true;
  SleepUntil(0);
  StartCountingProgress();
  _upperArmWay = 0;
  _wasTurnedToLeft = isTurnedToLeft();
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

void Arm::RestoreShoulderLimits() {
  HingeJoint2D* joint = _hingeJoint.get();
  if (!joint) return;
  _limitsOff = false;
  joint->SetUseLimits(true);
}

// Turning round mirrors a joint's limits only while they are on; the shoulder's, off while
// it aims, are mirrored here at once. Mirrored only when they come back on, they were still
// the old ones when the physics world rebuilt the joint for the new facing, which then read
// the shoulder a whole turn off (200 degrees for -160), and the arm broke a second after
// its shot.
void Arm::OnTurnedRound() {
  HingeJoint2D* joint = _hingeJoint.get();
  if (!joint || !_limitsOff || joint->useLimits()) return;
  JointAngleLimits2D l = joint->limits();
  joint->SetLimits({-l.max, -l.min});
}

// ---------------------------------------------------------------- turning toward the goal

float Arm::GetRotationTowards(Vec2 point) const {
  Vec3 at = transform()->position();
  return std::atan2(point.y - at.y, point.x - at.x) * kRad2Deg;
}

void Arm::FixedUpdate() {
  if (!_isAiming) return;  // nearly always: nothing to look at
  Human* h = _creature.get();
  ::Hand* hand = _hand.get();
  if (!h || h->IsDead || !hand || !hand->Item()) return;
  if (GameObject* t = _target.get()) _goalPoint = t->transform()->TransformPoint(_inTargetPoint);
  // Just turned round, the body is mirrored but its bodies in the physics world take their
  // new placement only in the coming step: driven from where they were, the hand was flung
  // round by up to half a turn and its wrist wound a whole turn past its limits. This one
  // step the arm waits.
  if (h->IsTurnedToLeft != _wasTurnedToLeft) {
    _wasTurnedToLeft = h->IsTurnedToLeft;
    StartCountingProgress();
    return;
  }
  TrackProgress(RotateArmTowards(_goalPoint.xy()));
  // Held short the way it chose (a hand on the ground under a sitting person, told to swing
  // through it), the arm tries the other way round before it gives up.
  if (IsHeldShort() && _upperArmWay == 0) {
    _upperArmWay = -_lastUpperArmWay;
    StartCountingProgress();
  }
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
float Arm::RotateArmTowards(Vec2 point) {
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
    return AimError();
  }
  // The whole way each segment has to go, round the side its joint's limits allow.
  // The shoulder's limits, off while it aims, count too: they come back on after the shot,
  // and a shoulder left beyond them breaks.
  float upperWay = WayWithinLimits(upper, theta + 90, 0, _limitsOff);
  if (_upperArmWay * upperWay < 0 && std::fabs(upperWay) > step) upperWay += 360 * _upperArmWay;
  _lastUpperArmWay = upperWay > 0 ? 1 : -1;

  float forearmWay = WayWithinLimits(forearm, theta + 90, upperWay);
  float handWay = WayWithinLimits(handBody, HandRotationTowards(theta), forearmWay);

  Vec2 shoulder = upper->position(), elbow = forearm->position(), wrist = handBody->position();
  float du = move(upper, upperWay, pivotNext);
  Vec2 elbowNext = pivotNext + Rotated(elbow - shoulder, du);
  float df = move(forearm, forearmWay, elbowNext);
  Vec2 wristNext = elbowNext + Rotated(wrist - elbow, df);
  float dh = move(handBody, handWay, wristNext);
  float itemGiven = 0;
  if (itemBody) itemGiven = CarryHeldItem(itemBody, handBody, wrist, wristNext, dh);
  return std::max({std::fabs(upperWay), std::fabs(forearmWay), std::fabs(handWay), itemGiven});
}

// The held item goes where its locked hinge holds it on the hand after the hand's turn. Left
// to the hinge alone, the weight of a firearm on the light hand gave way by a few degrees
// in every step of a fast turn, and the shot went 20 to 40 degrees off the goal.
float Arm::CarryHeldItem(Rigidbody2D* itemBody, Rigidbody2D* handBody, Vec2 wrist, Vec2 wristNext,
                         float handTurn) const {
  HingeJoint2D* hold = HoldJointOf(itemBody, handBody);
  if (!hold) {
    itemBody->MoveRotation(itemBody->rotation() + handTurn);
    CarryRound(itemBody, wrist, wristNext, handTurn);
    return 0;
  }
  // The hinge's own reading says how far the item has given way from its locked turn.
  float itemTurn = handTurn - hold->jointAngle();
  Vec2 onItem = itemBody->transform()->TransformPoint({hold->anchor().x, hold->anchor().y, 0}).xy();
  Vec2 onHand = handBody->transform()->TransformPoint({hold->connectedAnchor().x, hold->connectedAnchor().y, 0}).xy();
  Vec2 onHandNext = wristNext + Rotated(onHand - wrist, handTurn);
  itemBody->MoveRotation(itemBody->rotation() + itemTurn);
  CarryRound(itemBody, onItem, onHandNext, itemTurn);
  return std::fabs(mathf::DeltaAngle(0, hold->jointAngle()));
}

// The largest error of the aim, in degrees: of each segment from the turn that points it at
// the goal, and of the held item from its locked turn in the hand (a firearm knocked askew
// by something it touched would not shoot where the arm points).
float Arm::AimError() const {
  float theta = GetRotationTowards(_goalPoint.xy());
  float worst = 0;
  auto off = [&](Rigidbody2D* rb, float goal) {
    worst = std::max(worst, rb ? std::fabs(mathf::DeltaAngle(rb->transform()->WorldAngle(), goal)) : 180.0f);
  };
  off(_def._armRigidBody.get(), theta + 90);
  off(_def._forearmRigidBody.get(), theta + 90);
  off(_def._handRigidBody.get(), HandRotationTowards(theta));
  ::Hand* hand = _hand.get();
  ::Item* item = hand ? hand->Item() : nullptr;
  Rigidbody2D* itemBody = item ? item->GetComponent<Rigidbody2D>() : nullptr;
  if (HingeJoint2D* hold = itemBody ? HoldJointOf(itemBody, _def._handRigidBody.get()) : nullptr)
    worst = std::max(worst, std::fabs(mathf::DeltaAngle(0, hold->jointAngle())));
  return worst;
}

// Each segment within the tolerance of the turn that points it at the goal. (Measured
// without a sign, an arm pointing straight away from the goal would count as well: a hanging
// arm told to aim straight up would use its item at the ground.)
bool Arm::IsRotationGoalReached() const { return AimError() < _def._allowedRotationError; }

// Counted every step the arm turns, from the way its segments have still to go: whether it
// still comes nearer its goal. Something in the way (the ground, the very body aimed at
// pressed against the firearm, a broken shoulder's limits) can hold it short for good; the
// arm then tries the other way round once, and if that is held short too the aim ends
// where the arm got to, so a tap is never left without its shot.
void Arm::TrackProgress(float wayLeft) {
  if (wayLeft < _closestAimError - kProgressDegrees) {
    _closestAimError = wayLeft;
    _stepsWithoutProgress = 0;
  } else {
    ++_stepsWithoutProgress;
  }
}

bool Arm::IsHeldShort() const { return _stepsWithoutProgress >= kStepsHeldShort; }

void Arm::Update() {
  // Not aiming (nearly always), the arm has nothing to turn towards and nothing to use: it
  // sleeps until it is told to aim.
  if (!_isAiming) {
    SleepUntil(kSleepForever);
    return;
  }
  ::Hand* hand = _hand.get();
  if (!hand || !hand->Item()) return;
  Human* h = _creature.get();
  float x = transform()->position().x;
  if (h && _isAiming && Time::deltaTime() > 0) {
    if (h->IsTurnedToLeft ? _goalPoint.x > x + kTurnRoundDistance : _goalPoint.x < x - kTurnRoundDistance) h->Flip();
  }
  if (!_isAiming || !hand->Item() || !(IsRotationGoalReached() || (IsHeldShort() && _upperArmWay != 0))) return;
  BodyPart* shoulder = _hingeJointBreaker.get();
  if (!(shoulder && shoulder->IsBroken)) {
    if (shoulder) shoulder->PreventBreakingForASecond();
    RestoreShoulderLimits();
  }
  HaltArm();
  hand->Item()->UseToward(_goalPoint.xy());  // where it aimed, wherever the pointer is now
  StopAiming();
}

// The arm stops where it aims, moving on only with the chest, which takes over what the arm
// carried (the swing's push on the body is taken back, or the person slid away after every
// shot). Still swinging at full speed when the aim ended, the held item, which nothing
// steers once the aim is over, spun on and wrenched the wrist until it broke, and tugged at
// its hinge so that it hung off the hand for a quarter of a second after the shot.
void Arm::HaltArm() {
  HingeJoint2D* shoulder = _hingeJoint.get();
  Rigidbody2D* chest = shoulder ? shoulder->connectedBody() : nullptr;
  ::Hand* hand = _hand.get();
  ::Item* item = hand ? hand->Item() : nullptr;
  Vec2 momentum{};  // what the stopped arm carried, handed on to the chest
  for (Rigidbody2D* rb : {_def._armRigidBody.get(), _def._forearmRigidBody.get(), _def._handRigidBody.get(),
                          item ? item->GetComponent<Rigidbody2D>() : nullptr}) {
    if (!rb) continue;
    Vec2 v = chest ? chest->GetPointVelocity(rb->worldCenterOfMass()) : Vec2{};
    momentum = momentum + (rb->velocity() - v) * rb->mass();
    rb->SetAngularVelocity(chest ? chest->angularVelocity() : 0);
    rb->SetVelocity(v);
  }
  if (chest) chest->AddForce(momentum, ForceMode2D::Impulse);
}
