/*
 * Turns joint settings into Box2D revolute, prismatic, wheel, mouse and weld joints and keeps the
 * two in step. A setter either writes to the built joint or calls MarkDirty, which queues the
 * component with the PhysicsWorld. At its next sync the world calls Rebuild, which drops the old
 * Box2D joint, checks both bodies and hands them to the kind's Create. The anchored kinds first
 * refresh the connected anchor there, then convert both anchors to body coordinates. Hinge, slider
 * and weld measure a reference angle at their first build and keep it through later rebuilds.
 */
#include "platform/physics/joints.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"

namespace ry {

namespace {
b2Vec2 B(Vec2 v) { return {v.x, v.y}; }
Vec2 V(b2Vec2 v) { return {v.x, v.y}; }
// Placement of a body's object without scale: the body's own frame.
Affine2 BodyFrame(const Transform* t) { return Affine2::TRS(t->position().xy(), t->WorldAngle(), {1, 1}); }
}  // namespace

// Copies the settings only. The Box2D joint, the world pointer and the broken flag stay at their
// defaults, so a copy starts unbuilt and two components never own the same b2Joint.
Joint2D::Joint2D(const Joint2D& o)
    : Component(o),
      connectedBody_(o.connectedBody_),
      enableCollision_(o.enableCollision_),
      breakForce_(o.breakForce_),
      breakTorque_(o.breakTorque_) {}

// world_ is null if the joint was never enabled, and then there is nothing to undo. Otherwise the
// world must forget this pointer before the memory goes; doing so again after OnDestroy erases
// nothing.
Joint2D::~Joint2D() {
  if (world_) {
    DestroyJoint();
    world_->RemoveJoint(this);
  }
}

PhysicsWorld* Joint2D::world() const { return world_ ? world_ : &PhysicsWorld::Of(scene()); }

Rigidbody2D* Joint2D::attachedRigidbody() const { return gameObject() ? gameObject()->GetComponent<Rigidbody2D>() : nullptr; }

void Joint2D::OnEnable() {
  // SyncTransforms visits only objects carrying this flag, so without it a scale change here would
  // not reach the joint.
  gameObject()->AddEngineFlags(PhysicsWorld::kPhysicsObject);
  world_ = &PhysicsWorld::Of(scene());
  world_->MarkJointDirty(this);
}
// The world keeps the component in its list while it is disabled; passes over the joints skip it
// because joint_ is null, and OnEnable queues it for building again.
void Joint2D::OnDisable() { DestroyJoint(); }
void Joint2D::OnDestroy() {
  DestroyJoint();
  if (world_) world_->RemoveJoint(this);
}

void Joint2D::MarkDirty() {
  // Before OnEnable there is no world to queue with, and nothing is lost: the setting is stored
  // and OnEnable queues the first build. A broken joint is never queued from here.
  if (world_ && isActiveAndEnabled() && !broken_) world_->MarkJointDirty(this);
}

void Joint2D::SetConnectedBody(Rigidbody2D* b) {
  connectedBody_ = b;
  MarkDirty();
}
void Joint2D::SetEnableCollision(bool on) {
  enableCollision_ = on;
  MarkDirty();
}

void Joint2D::DestroyJoint() {
  if (joint_ && world_) {
    b2Joint* j = joint_;
    // Both links are cut before the Box2D call, so neither side can reach the other while the
    // joint is being destroyed.
    joint_ = nullptr;
    j->GetUserData().pointer = 0;
    world_->world().DestroyJoint(j);
  }
}

void Joint2D::Rebuild() {
  // Runs before the checks, so a joint whose conditions no longer hold ends up unbuilt instead of
  // keeping its old constraint.
  DestroyJoint();
  if (broken_ || !isActiveAndEnabled()) return;
  Rigidbody2D* own = attachedRigidbody();
  if (!own || !own->body() || !own->isActiveAndEnabled()) return;
  b2Body* other = nullptr;
  Rigidbody2D* cb = connectedBody_.get();
  if (cb) {
    if (!cb->body() || !cb->isActiveAndEnabled() || !cb->body()->IsEnabled()) return;
    other = cb->body();
  } else if (connectedBody_.wasSet()) {
    return;  // its connected body is gone: the joint stays inactive rather than pinning to the world
  } else {
    other = world_->GroundBody();
  }
  // Box2D asserts that a joint's two bodies differ.
  if (other == own->body()) return;
  joint_ = Create(world_->world(), other, own->body());
  // Lets the world's destruction listener find this component when Box2D drops the joint along
  // with one of its bodies; it then clears joint_ and queues a rebuild.
  if (joint_) joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
  RememberPlacement();
}

void Joint2D::RememberPlacement() {
  builtOwnScale_ = transform()->lossyScale();
  Rigidbody2D* cb = connectedBody_.get();
  builtConnectedScale_ = cb ? cb->transform()->lossyScale() : Vec3{1, 1, 1};
}

// Compares scale only. Anchors are stored in body coordinates, so moving or turning an object
// leaves them valid, while scaling or mirroring shifts them.
bool Joint2D::PlacementChanged() const {
  auto differs = [](Vec3 a, Vec3 b) { return std::fabs(a.x - b.x) > 1e-5f || std::fabs(a.y - b.y) > 1e-5f; };
  Rigidbody2D* cb = connectedBody_.get();
  return differs(builtOwnScale_, transform()->lossyScale()) ||
         (cb && differs(builtConnectedScale_, cb->transform()->lossyScale()));
}

float Joint2D::OwnMirror() const {
  Vec3 s = transform()->lossyScale();
  // One flipped axis is a mirror, two are a half turn: scale (-1, 1) gives -1, scale (-1, -1)
  // gives 1.
  return s.x * s.y < 0 ? -1.0f : 1.0f;
}

b2Vec2 Joint2D::OwnToBody(Vec2 local) const {
  Rigidbody2D* own = attachedRigidbody();
  const Transform* bt = own ? own->transform() : transform();
  // A Box2D body has no scale, so the scale must be folded into the point. With scale (2, 1),
  // local (0.5, 0) becomes (1, 0) on the body.
  return B(BodyFrame(bt).Inverse().Point(transform()->LocalToWorld().Point(local)));
}

b2Vec2 Joint2D::ConnectedToBody(Vec2 local) const {
  Rigidbody2D* cb = connectedBody_.get();
  // The ground body sits unrotated at the origin, so its local coordinates equal world
  // coordinates.
  if (!cb) return B(local);  // world coordinates
  const Transform* t = cb->transform();
  return B(BodyFrame(t).Inverse().Point(t->LocalToWorld().Point(local)));
}

Vec2 Joint2D::ConnectedWorldToLocal(Vec2 world) const {
  Rigidbody2D* cb = connectedBody_.get();
  if (!cb) return world;
  return cb->transform()->LocalToWorld().Inverse().Point(world);
}

Vec2 Joint2D::reactionForce() const {
  if (!joint_) return {};
  // Box2D stores impulses; multiplying by steps per second makes them forces. At a step of 0.02 s,
  // an impulse of 2 reads as 100.
  return V(joint_->GetReactionForce(1.0f / Time::fixedDeltaTime()));
}
float Joint2D::reactionTorque() const { return joint_ ? joint_->GetReactionTorque(1.0f / Time::fixedDeltaTime()) : 0.0f; }

// ---------------------------------------------------------------- anchored

void AnchoredJoint2D::SetAnchor(Vec2 a) {
  anchor_ = a;
  MarkDirty();
}
Vec2 AnchoredJoint2D::connectedAnchor() const { return connectedAnchor_; }
void AnchoredJoint2D::SetConnectedAnchor(Vec2 a) {
  // Holds only while automatic configuration is off; otherwise the next build overwrites it.
  connectedAnchor_ = a;
  MarkDirty();
}
void AnchoredJoint2D::SetAutoConfigureConnectedAnchor(bool on) {
  if (autoConfigure_ == on) return;
  autoConfigure_ = on;
  // Switching off needs no rebuild, since the last computed anchor simply stays in use.
  if (on) MarkDirty();
}
// Create must call this before reading connectedAnchor_. It puts both anchors on the same world
// point, so the joint starts with no gap to pull closed.
void AnchoredJoint2D::ConfigureConnectedAnchor() {
  if (!autoConfigure_) return;
  Vec2 world = transform()->LocalToWorld().Point(anchor_);
  connectedAnchor_ = ConnectedWorldToLocal(world);
}

// ---------------------------------------------------------------- hinge

void HingeJoint2D::SetUseLimits(bool on) {
  useLimits_ = on;
  if (auto* j = static_cast<b2RevoluteJoint*>(joint())) j->EnableLimit(on);
}
void HingeJoint2D::SetLimits(JointAngleLimits2D l) {
  limits_ = l;
  if (auto* j = static_cast<b2RevoluteJoint*>(joint())) {
    // Box2D asserts lower <= upper, so limits given as 45 and -30 are passed as -30 and 45.
    j->SetLimits(std::min(l.min, l.max) * kDeg2Rad, std::max(l.min, l.max) * kDeg2Rad);
    // A sleeping body is not solved and would ignore the new limits.
    j->GetBodyB()->SetAwake(true);
  }
}
void HingeJoint2D::SetUseMotor(bool on) {
  useMotor_ = on;
  if (auto* j = static_cast<b2RevoluteJoint*>(joint())) j->EnableMotor(on);
}
void HingeJoint2D::SetMotor(JointMotor2D m) {
  motor_ = m;
  if (auto* j = static_cast<b2RevoluteJoint*>(joint())) {
    j->SetMotorSpeed(m.motorSpeed * kDeg2Rad);
    j->SetMaxMotorTorque(m.maxMotorTorque);
  }
}
float HingeJoint2D::jointAngle() const {
  if (auto* j = static_cast<b2RevoluteJoint*>(joint())) return j->GetJointAngle() * kRad2Deg;
  return 0;
}
float HingeJoint2D::jointSpeed() const {
  if (auto* j = static_cast<b2RevoluteJoint*>(joint())) return j->GetJointSpeed() * kRad2Deg;
  return 0;
}

b2Joint* HingeJoint2D::Create(b2World& w, b2Body* connected, b2Body* own) {
  ConfigureConnectedAnchor();
  // The reference angle is taken once, in the unmirrored sense, so a mirrored person
  // measures its joint angles mirrored too.
  float mirror = OwnMirror();
  float relative = (own->GetAngle() - connected->GetAngle()) * kRad2Deg;
  if (!hasReference_) {
    // Mirrored, with the own body at 30 and the connected one at 0 degrees, this stores -30.
    // Below, the mirror sign turns it back into 30, so the joint angle starts at 0. Later rebuilds
    // reuse the stored value, so zero does not move with the bodies.
    referenceAngle_ = mirror * relative;
    hasReference_ = true;
  }
  b2RevoluteJointDef d;
  d.bodyA = connected;
  d.bodyB = own;
  d.localAnchorA = ConnectedToBody(connectedAnchor_);
  d.localAnchorB = OwnToBody(anchor_);
  d.referenceAngle = mirror * referenceAngle_ * kDeg2Rad;
  d.enableLimit = useLimits_;
  d.lowerAngle = std::min(limits_.min, limits_.max) * kDeg2Rad;
  d.upperAngle = std::max(limits_.min, limits_.max) * kDeg2Rad;
  d.enableMotor = useMotor_;
  d.motorSpeed = motor_.motorSpeed * kDeg2Rad;
  d.maxMotorTorque = motor_.maxMotorTorque;
  d.collideConnected = enableCollision();
  return w.CreateJoint(&d);
}

// ---------------------------------------------------------------- slider

void SliderJoint2D::SetAngle(float deg) {
  angle_ = deg;
  // Otherwise Create would reset the angle to 0.
  autoConfigureAngle_ = false;
  MarkDirty();
}
void SliderJoint2D::SetAutoConfigureAngle(bool on) {
  autoConfigureAngle_ = on;
  MarkDirty();
}
void SliderJoint2D::SetUseLimits(bool on) {
  useLimits_ = on;
  if (auto* j = static_cast<b2PrismaticJoint*>(joint())) j->EnableLimit(on);
}
void SliderJoint2D::SetLimits(JointTranslationLimits2D l) {
  limits_ = l;
  // Our translation runs opposite to Box2D's (see jointTranslation).
  if (auto* j = static_cast<b2PrismaticJoint*>(joint())) j->SetLimits(-std::max(l.min, l.max), -std::min(l.min, l.max));
}
void SliderJoint2D::SetUseMotor(bool on) {
  useMotor_ = on;
  if (auto* j = static_cast<b2PrismaticJoint*>(joint())) j->EnableMotor(on);
}
void SliderJoint2D::SetMotor(JointMotor2D m) {
  motor_ = m;
  if (auto* j = static_cast<b2PrismaticJoint*>(joint())) {
    // The speed changes sign with the translation; the maximum force is a magnitude and does not.
    j->SetMotorSpeed(-m.motorSpeed);
    j->SetMaxMotorForce(m.maxMotorTorque);
  }
}
// Positive when the own anchor has moved back against the axis from the connected anchor:
// a blade pushed deeper along its pointing axis reads more negative.
float SliderJoint2D::jointTranslation() const {
  if (auto* j = static_cast<b2PrismaticJoint*>(joint())) return -j->GetJointTranslation();
  return 0;
}
float SliderJoint2D::jointSpeed() const {
  if (auto* j = static_cast<b2PrismaticJoint*>(joint())) return -j->GetJointSpeed();
  return 0;
}

b2Joint* SliderJoint2D::Create(b2World& w, b2Body* connected, b2Body* own) {
  ConfigureConnectedAnchor();
  if (autoConfigureAngle_) angle_ = 0;  // along the own object's x axis
  float ownAngle = own->GetAngle();
  float axisWorld = ownAngle + angle_ * kDeg2Rad;
  b2Vec2 axis{std::cos(axisWorld), std::sin(axisWorld)};
  if (!hasReference_) {
    // A slider locks rotation at this relative angle. Measuring it again on each rebuild would
    // make any drift permanent.
    referenceAngle_ = (own->GetAngle() - connected->GetAngle()) * kRad2Deg;
    hasReference_ = true;
  }
  b2PrismaticJointDef d;
  d.bodyA = connected;
  d.bodyB = own;
  d.localAnchorA = ConnectedToBody(connectedAnchor_);
  d.localAnchorB = OwnToBody(anchor_);
  // Box2D wants the axis in bodyA's frame. With the own body at 90 degrees, angle_ 30 and the
  // connected body at 20, the world axis is 120 and the local one 100.
  d.localAxisA = connected->GetLocalVector(axis);
  d.localAxisA.Normalize();
  d.referenceAngle = referenceAngle_ * kDeg2Rad;
  d.enableLimit = useLimits_;
  // Negating swaps the ends: limits -1 to 3 become -3 to 1.
  d.lowerTranslation = -std::max(limits_.min, limits_.max);
  d.upperTranslation = -std::min(limits_.min, limits_.max);
  d.enableMotor = useMotor_;
  d.motorSpeed = -motor_.motorSpeed;
  d.maxMotorForce = motor_.maxMotorTorque;
  d.collideConnected = enableCollision();
  return w.CreateJoint(&d);
}

// ---------------------------------------------------------------- wheel

void WheelJoint2D::SetSuspension(JointSuspension2D s) {
  suspension_ = s;
  // Stiffness and damping are worked out from the body masses in Create, so new values need a
  // rebuild.
  MarkDirty();
}
void WheelJoint2D::SetUseMotor(bool on) {
  useMotor_ = on;
  if (auto* j = static_cast<b2WheelJoint*>(joint())) j->EnableMotor(on);
}
void WheelJoint2D::SetMotor(JointMotor2D m) {
  motor_ = m;
  if (auto* j = static_cast<b2WheelJoint*>(joint())) {
    j->SetMotorSpeed(m.motorSpeed * kDeg2Rad);
    j->SetMaxMotorTorque(m.maxMotorTorque);
    j->GetBodyB()->SetAwake(true);
  }
}
float WheelJoint2D::jointTranslation() const {
  if (auto* j = static_cast<b2WheelJoint*>(joint())) return j->GetJointTranslation();
  return 0;
}
float WheelJoint2D::jointSpeed() const {
  if (auto* j = static_cast<b2WheelJoint*>(joint())) return j->GetJointAngularSpeed() * kRad2Deg;
  return 0;
}

b2Joint* WheelJoint2D::Create(b2World& w, b2Body* connected, b2Body* own) {
  ConfigureConnectedAnchor();
  float a = suspension_.angle * kDeg2Rad;
  // The suspension angle is taken in world space at build time, not from the own object as for the
  // slider; the default 90 points straight up. From then on the axis turns with the connected
  // body.
  b2Vec2 axis{std::cos(a), std::sin(a)};
  b2WheelJointDef d;
  d.bodyA = connected;
  d.bodyB = own;
  d.localAnchorA = ConnectedToBody(connectedAnchor_);
  d.localAnchorB = OwnToBody(anchor_);
  d.localAxisA = connected->GetLocalVector(axis);
  d.localAxisA.Normalize();
  d.enableMotor = useMotor_;
  d.motorSpeed = motor_.motorSpeed * kDeg2Rad;
  d.maxMotorTorque = motor_.maxMotorTorque;
  // Scales the spring to the masses, so the frequency holds for light and heavy bodies. For a mass
  // of 1 against a static body, 2 Hz gives a stiffness of about 158.
  b2LinearStiffness(d.stiffness, d.damping, suspension_.frequency, suspension_.dampingRatio, connected, own);
  d.collideConnected = enableCollision();
  return w.CreateJoint(&d);
}

// ---------------------------------------------------------------- target

void TargetJoint2D::SetAnchor(Vec2 a) {
  anchor_ = a;
  MarkDirty();
}
void TargetJoint2D::SetTarget(Vec2 t) {
  target_ = t;
  if (auto* j = static_cast<b2MouseJoint*>(joint())) {
    j->SetTarget(B(t));
    // Wakes the body, since a sleeping one would not follow the target.
    j->GetBodyB()->SetAwake(true);
  }
}
// The flag is read only in Create, so a change takes effect at the next build.
void TargetJoint2D::SetAutoConfigureTarget(bool on) {
  // Switching it off keeps the target where it was configured: on the anchor.
  if (autoConfigureTarget_ && !on && !joint()) target_ = transform()->LocalToWorld().Point(anchor_);
  autoConfigureTarget_ = on;
}
void TargetJoint2D::SetMaxForce(float f) {
  maxForce_ = f;
  if (auto* j = static_cast<b2MouseJoint*>(joint())) j->SetMaxForce(f);
}
void TargetJoint2D::SetFrequency(float hz) {
  frequency_ = hz;
  MarkDirty();
}
void TargetJoint2D::SetDampingRatio(float r) {
  dampingRatio_ = r;
  MarkDirty();
}

b2Joint* TargetJoint2D::Create(b2World& w, b2Body* ground, b2Body* own) {
  b2Vec2 anchorWorld = own->GetWorldPoint(OwnToBody(anchor_));
  // While automatic, each rebuild puts the target back on the anchor, replacing one given through
  // SetTarget.
  if (autoConfigureTarget_) target_ = V(anchorWorld);
  b2MouseJointDef d;
  d.bodyA = ground;
  d.bodyB = own;
  d.target = anchorWorld;  // fixes the anchor on the body
  d.maxForce = maxForce_;
  b2LinearStiffness(d.stiffness, d.damping, frequency_, dampingRatio_, ground, own);
  auto* j = static_cast<b2MouseJoint*>(w.CreateJoint(&d));
  // Must follow creation: Box2D takes the grabbed point from the target in the definition, so
  // passing target_ there would grab the body at the wrong place.
  j->SetTarget(B(target_));
  return j;
}

// ---------------------------------------------------------------- fixed

void FixedJoint2D::SetFrequency(float hz) {
  frequency_ = hz;
  MarkDirty();
}
void FixedJoint2D::SetDampingRatio(float r) {
  dampingRatio_ = r;
  MarkDirty();
}

b2Joint* FixedJoint2D::Create(b2World& w, b2Body* connected, b2Body* own) {
  ConfigureConnectedAnchor();
  if (!hasReference_) {
    // The angle the weld holds. It is kept across rebuilds, so a weld rebuilt while bent still
    // pulls back to the first placement.
    referenceAngle_ = (own->GetAngle() - connected->GetAngle()) * kRad2Deg;
    hasReference_ = true;
  }
  b2WeldJointDef d;
  d.bodyA = connected;
  d.bodyB = own;
  d.localAnchorA = ConnectedToBody(connectedAnchor_);
  d.localAnchorB = OwnToBody(anchor_);
  d.referenceAngle = referenceAngle_ * kDeg2Rad;
  // At 0 Hz stiffness stays 0, which Box2D treats as a rigid weld. Above 0 only the angle becomes
  // springy; the anchors stay rigidly joined.
  if (frequency_ > 0) b2AngularStiffness(d.stiffness, d.damping, frequency_, dampingRatio_, connected, own);
  d.collideConnected = enableCollision();
  return w.CreateJoint(&d);
}

}  // namespace ry
