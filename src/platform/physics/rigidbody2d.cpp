/*
 * Ties an object to a Box2D body and keeps the settings in fields as well, so they can be set
 * before a body exists and survive its loss. Enabling creates the body in the scene's
 * PhysicsWorld, disabling switches it off and destruction removes it. MovePosition and
 * MoveRotation store targets; BeforeStep turns them into velocities and AfterStep takes the
 * position drive back out, so the two must run around the same world step. Mass settings all go
 * through UpdateMass, which overrides what Box2D works out from the shapes. Angles are degrees
 * here and radians in Box2D.
 */
#include "platform/physics/rigidbody2d.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/box2d_bridge.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics_world.h"

namespace ry {

namespace {
b2BodyType ToB2(BodyType t) {
  switch (t) {
    case BodyType::Dynamic: return b2_dynamicBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer; it is
  // treated as dynamic.
  return b2_dynamicBody;
}
}  // namespace

// Copies settings only. The body, the world, velocities waiting for a body and move targets are
// not taken from the source, so two components do not end up owning one b2Body; the copy gets its
// own when it is enabled.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : Component(o),
      bodyType_(o.bodyType_),
      constraints_(o.constraints_),
      interpolation_(o.interpolation_),
      linearDrag_(o.linearDrag_),
      angularDrag_(o.angularDrag_),
      gravityScale_(o.gravityScale_),
      mass_(o.mass_),
      useAutoMass_(o.useAutoMass_),
      cdm_(o.cdm_),
      customCenterOfMass_(o.customCenterOfMass_),
      centerOfMass_(o.centerOfMass_),
      customInertia_(o.customInertia_) {}

Rigidbody2D::~Rigidbody2D() { DestroyBody(); }

// Before the first CreateBody there is no stored world, so the scene's is looked up. Once body_ is
// set, world_ is set too, which is why some methods use world_ directly.
PhysicsWorld* Rigidbody2D::world() const { return world_ ? world_ : &PhysicsWorld::Of(scene()); }
// A good value passes without a world lookup or a name; only a bad one reaches the world, which
// logs it and decides.
bool Rigidbody2D::Accepts(bool ok, const char* call) const { return ok || world()->Accept(ok, call, name()); }

// Joints are rebuilt on both paths, because a disabled body is kept and switched back on rather
// than created again.
void Rigidbody2D::OnEnable() {
  gameObject()->AddEngineFlags(PhysicsWorld::kPhysicsObject);
  if (!body_) CreateBody();
  else {
    body_->SetEnabled(true);
    // The query indexes must hear that the body is back, just as when code moves one.
    world()->BodyPlaced();
  }
  world()->ReattachJoints(this);
}

void Rigidbody2D::OnDisable() {
  if (body_) {
    body_->SetEnabled(false);
    // Switching a body off ends its contacts inside Box2D outside a step, so the collected events
    // are sent now instead of waiting for the next step.
    world_->DispatchContacts();
  }
}

// The destructor calls DestroyBody again; by then body_ is null and the second call does nothing.
void Rigidbody2D::OnDestroy() { DestroyBody(); }

// Callers make sure there is no body yet. On refusal body_ stays null and bodyRefused_ records
// why, while the pending velocities stay stored for a later attempt.
void Rigidbody2D::CreateBody() {
  world_ = &PhysicsWorld::Of(scene());
  Transform* t = transform();
  Vec3 p = t->position();
  // An object placed where no number reaches gets its body once it is moved somewhere real.
  bodyRefused_ = !world_->Accept(AllFinite(p.xy(), t->WorldAngle(), pendingVelocity_, pendingAngularVelocity_),
                                 "Rigidbody2D body creation", name());
  if (bodyRefused_) return;
  b2BodyDef def;
  def.type = ToB2(bodyType_);
  def.position = ToB2(p.xy());
  def.angle = t->WorldAngle() * kDeg2Rad;
  def.gravityScale = gravityScale_;
  def.linearDamping = linearDrag_;
  def.angularDamping = angularDrag_;
  def.bullet = cdm_ == CollisionDetectionMode::Continuous;
  def.fixedRotation = (constraints_ & RigidbodyConstraints::FreezeRotation) != 0;
  def.linearVelocity = ToB2(pendingVelocity_);
  def.angularVelocity = pendingAngularVelocity_ * kDeg2Rad;
  // Lets code that starts from a b2Body find its way back to this component.
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  body_ = world_->world().CreateBody(&def);
  // Both ends of the interpolation start at the same pose, so the object is not drawn sliding in
  // from elsewhere.
  prevPosition_ = lastPosition_ = {p.x, p.y};
  prevAngle_ = lastAngle_ = t->WorldAngle();
  world_->AddBody(this);
  // Colliders below now belong to this body (they may have been static or on a parent's body).
  world_->ReattachColliders(gameObject());
  UpdateMass();
}

void Rigidbody2D::DestroyBody() {
  if (!body_ || !world_) return;
  // body_ is cleared before anything else runs, so callbacks during the removal see a component
  // without a body and a nested call returns at once.
  b2Body* b = body_;
  body_ = nullptr;
  world_->RemoveBody(this);
  // Its colliders lose their fixtures (the destruction listener marks them to find a new home).
  world_->world().DestroyBody(b);
  // The destructor can run with no game object attached, and then there is no subtree to search.
  if (gameObject()) world_->ReattachColliders(gameObject());
  world_->ReattachJoints(this);
  world_->DispatchContacts();
}

// Recomputes mass, center and inertia from the shapes, then applies the overrides. It must follow
// any Box2D call that resets mass data. Example: the shapes give mass 2, center (1, 0) and inertia
// 2.5 about the origin, so 0.5 about the center. With a set mass of 6 the scale is 3, inertia
// about the center is 1.5, and Box2D receives 1.5 + 6 * 1 = 7.5.
void Rigidbody2D::UpdateMass() {
  if (!body_ || bodyType_ != BodyType::Dynamic) return;
  body_->ResetMassData();
  b2MassData md;
  body_->GetMassData(&md);
  // A body without shapes that have density has no mass; 1 stands in, which also keeps the
  // division for the scale valid.
  float computed = md.mass > 0 ? md.mass : 1.0f;
  b2Vec2 c = md.center;
  // Box2D states inertia about the body's origin. It is moved to the center of mass here, so that
  // scaling and a custom center do not mix in the offset term.
  float iCenter = md.I - md.mass * b2Dot(c, c);
  float m = useAutoMass_ ? computed : mass_;
  float scale = m / computed;
  iCenter *= scale;
  // A custom inertia replaces the scaled one and is not scaled by mass. Negative means none is
  // set.
  if (customInertia_ >= 0) iCenter = customInertia_;
  if (customCenterOfMass_) c = ToB2(centerOfMass_);
  md.mass = m;
  md.center = c;
  md.I = iCenter + m * b2Dot(c, c);
  // Box2D asserts that inertia about the center is positive whenever a positive value is passed.
  // Zero skips that and leaves the body unable to be turned by torque.
  if (iCenter <= 0) md.I = 0;
  body_->SetMassData(&md);
}

void Rigidbody2D::SetBodyType(BodyType t) {
  bodyType_ = t;
  if (body_) {
    body_->SetType(ToB2(t));
    // SetType resets the mass data from the shapes, so the overrides have to be applied again.
    UpdateMass();
    body_->SetAwake(true);
  }
}

Vec2 Rigidbody2D::velocity() const {
  if (!body_) return pendingVelocity_;
  return FromB2(body_->GetLinearVelocity());
}
// The value is stored even when a body exists, so a body created later starts with the last
// velocity set here, not the last one physics produced.
void Rigidbody2D::SetVelocity(Vec2 v) {
  if (!Accepts(IsFinite(v), "Rigidbody2D::SetVelocity")) return;
  pendingVelocity_ = v;
  if (body_) body_->SetLinearVelocity(ToB2(v));
}
float Rigidbody2D::angularVelocity() const {
  return body_ ? body_->GetAngularVelocity() * kRad2Deg : pendingAngularVelocity_;
}
void Rigidbody2D::SetAngularVelocity(float d) {
  if (!Accepts(IsFinite(d), "Rigidbody2D::SetAngularVelocity")) return;
  pendingAngularVelocity_ = d;
  if (body_) body_->SetAngularVelocity(d * kDeg2Rad);
}
void Rigidbody2D::SetGravityScale(float g) {
  if (!Accepts(IsFinite(g), "Rigidbody2D::SetGravityScale")) return;
  gravityScale_ = g;
  if (body_) body_->SetGravityScale(g);
}
// Refusing negative drag also keeps the factor 1 + dt * drag in BeforeStep at 1 or more, so
// dividing by it is sound.
void Rigidbody2D::SetDrag(float d) {
  if (!Accepts(IsFinite(d) && d >= 0, "Rigidbody2D::SetDrag")) return;
  linearDrag_ = d;
  if (body_) body_->SetLinearDamping(d);
}
void Rigidbody2D::SetAngularDrag(float d) {
  if (!Accepts(IsFinite(d) && d >= 0, "Rigidbody2D::SetAngularDrag")) return;
  angularDrag_ = d;
  if (body_) body_->SetAngularDamping(d);
}
// Box2D gives non-dynamic bodies no mass, so for those the stored setting is returned.
float Rigidbody2D::mass() const { return body_ && bodyType_ == BodyType::Dynamic ? body_->GetMass() : mass_; }
void Rigidbody2D::SetMass(float m) {
  if (!Accepts(IsFinite(m), "Rigidbody2D::SetMass")) return;
  // Zero and negative masses are raised to 0.0001 rather than refused. The value takes effect only
  // while auto mass is off.
  mass_ = m > 1e-4f ? m : 1e-4f;
  UpdateMass();
}
void Rigidbody2D::SetUseAutoMass(bool on) {
  useAutoMass_ = on;
  UpdateMass();
}
float Rigidbody2D::inertia() const { return body_ ? body_->GetInertia() : 0.0f; }
// Taken about the center of mass; UpdateMass shifts it to the body's origin for Box2D.
void Rigidbody2D::SetInertia(float aboutCenterOfMass) {
  if (!Accepts(IsFinite(aboutCenterOfMass) && aboutCenterOfMass > 0, "Rigidbody2D::SetInertia")) return;
  customInertia_ = aboutCenterOfMass;
  UpdateMass();
}
void Rigidbody2D::ResetInertia() {
  customInertia_ = -1;
  UpdateMass();
}

void Rigidbody2D::SetConstraints(int bits) {
  constraints_ = bits & RigidbodyConstraints::FreezeAll;
  if (body_) {
    body_->SetFixedRotation((constraints_ & RigidbodyConstraints::FreezeRotation) != 0);
    // Changing fixed rotation makes Box2D reset the mass data, which would lose a set mass, center
    // or inertia.
    UpdateMass();
  }
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode m) {
  cdm_ = m;
  // The world is told only of a real change, so setting the same mode again does not disturb its
  // sweep bookkeeping.
  if (body_ && body_->IsBullet() != (m == CollisionDetectionMode::Continuous)) {
    body_->SetBullet(m == CollisionDetectionMode::Continuous);
    world_->BulletsChanged();
  }
}

Vec2 Rigidbody2D::centerOfMass() const {
  if (!body_) return centerOfMass_;
  return FromB2(body_->GetLocalCenter());
}
void Rigidbody2D::SetCenterOfMass(Vec2 local) {
  if (!Accepts(IsFinite(local), "Rigidbody2D::SetCenterOfMass")) return;
  customCenterOfMass_ = true;
  centerOfMass_ = local;
  UpdateMass();
}
void Rigidbody2D::ResetCenterOfMass() {
  customCenterOfMass_ = false;
  UpdateMass();
}
Vec2 Rigidbody2D::worldCenterOfMass() const {
  if (!body_) return position();
  return FromB2(body_->GetWorldCenter());
}

Vec2 Rigidbody2D::position() const {
  if (!body_) return transform()->position().xy();
  return FromB2(body_->GetPosition());
}
float Rigidbody2D::rotation() const { return body_ ? body_->GetAngle() * kRad2Deg : transform()->WorldAngle(); }

// Teleports body and transform together, keeping the transform's z, which Box2D knows nothing
// about. The velocity is left as it was.
void Rigidbody2D::SetPosition(Vec2 p) {
  if (!Accepts(IsFinite(p), "Rigidbody2D::SetPosition")) return;
  if (body_) {
    body_->SetTransform(ToB2(p), body_->GetAngle());
    body_->SetAwake(true);
    world()->BodyPlaced();
  }
  Vec3 cur = transform()->position();
  transform()->SetPosition({p.x, p.y, cur.z});
  // Both interpolation ends jump to the new place; otherwise the object would be drawn gliding
  // across the gap.
  lastPosition_ = prevPosition_ = p;
}
void Rigidbody2D::SetRotation(float deg) {
  if (!Accepts(IsFinite(deg), "Rigidbody2D::SetRotation")) return;
  if (body_) {
    body_->SetTransform(body_->GetPosition(), deg * kDeg2Rad);
    body_->SetAwake(true);
    world()->BodyPlaced();
  }
  transform()->SetRotation(deg);
  lastAngle_ = prevAngle_ = deg;
}

void Rigidbody2D::MoveRotation(float deg) {
  if (!Accepts(IsFinite(deg), "Rigidbody2D::MoveRotation")) return;
  hasMoveRotation_ = true;
  moveRotationTarget_ = deg;
}
// Only records the target: the body moves in the next step, and of several calls before it the
// last one wins.
void Rigidbody2D::MovePosition(Vec2 p) {
  if (!Accepts(IsFinite(p), "Rigidbody2D::MovePosition")) return;
  hasMovePosition_ = true;
  movePositionTarget_ = p;
}

// Drawn positions run between the last two steps. With a previous x of 2, a last x of 6 and an
// alpha of 0.25, the result is 3.
Vec2 Rigidbody2D::interpolatedPosition() const {
  if (interpolation_ == RigidbodyInterpolation::None) return lastPosition_;
  float a = mathf::Clamp01(Time::fixedStepAlpha());
  return prevPosition_ + (lastPosition_ - prevPosition_) * a;
}
float Rigidbody2D::interpolatedRotation() const {
  if (interpolation_ == RigidbodyInterpolation::None) return lastAngle_;
  return mathf::LerpAngle(prevAngle_, lastAngle_, Time::fixedStepAlpha());
}

// Drives move-rotation and move-position for the coming step, and holds frozen axes.
void Rigidbody2D::BeforeStep(float dt) {
  // Cleared before the early return, or AfterStep would subtract an earlier step's drive again.
  injectedVelocity_ = {};
  // Nothing to drive or hold (most bodies, most steps): the body itself is not looked at.
  if (!hasMoveRotation_ && !hasMovePosition_ && !(constraints_ & RigidbodyConstraints::FreezePosition)) return;
  if (!body_ || !body_->IsEnabled()) {
    // Requests made while there is no enabled body are dropped, not saved for when it returns.
    hasMoveRotation_ = hasMovePosition_ = false;
    return;
  }
  if (hasMoveRotation_ && !(constraints_ & RigidbodyConstraints::FreezeRotation)) {
    float cur = body_->GetAngle() * kRad2Deg;
    float delta = mathf::DeltaAngle(cur, moveRotationTarget_);
    if (bodyType_ == BodyType::Static) {
      body_->SetTransform(body_->GetPosition(), (cur + delta) * kDeg2Rad);
      world()->BodyPlaced();
    } else {
      // Box2D damps velocity within the step; ask for a little more so the angle is reached.
      float damping = 1 + dt * angularDrag_;
      float needed = delta * kDeg2Rad / dt * damping;
      // The body keeps the turning speed the world leaves it (a ragdoll part driven every
      // step is steered by overwriting it; one driven once carries on like a thrown body).
      body_->SetAngularVelocity(needed);
      body_->SetAwake(true);
    }
  }
  // Also clears a request that frozen rotation kept from being carried out.
  hasMoveRotation_ = false;
  if (hasMovePosition_) {
    b2Vec2 cur = body_->GetPosition();
    Vec2 delta{movePositionTarget_.x - cur.x, movePositionTarget_.y - cur.y};
    if (bodyType_ == BodyType::Static) {
      body_->SetTransform(ToB2(movePositionTarget_), body_->GetAngle());
      world()->BodyPlaced();
    } else {
      // Box2D divides a dynamic body's velocity by this factor during the step. To cover 0.2 in a
      // step of 0.02 with drag 5, the factor is 1.1 and the velocity asked for is 11; damping
      // leaves 10, which covers 0.2.
      float damping = 1 + dt * linearDrag_;
      Vec2 needed = delta / dt * damping;
      b2Vec2 v = body_->GetLinearVelocity();
      // The added part as it will be after damping. With an old velocity of 2, (11 - 2) / 1.1 is
      // about 8.18; taking that from the damped 10 leaves about 1.82, which is the old 2 damped as
      // usual.
      injectedVelocity_ = Vec2{needed.x - v.x, needed.y - v.y} / damping;
      body_->SetLinearVelocity(ToB2(needed));
      body_->SetAwake(true);
    }
  }
  hasMovePosition_ = false;
  // Recorded after the moves above, so a static body placed this step is held at its new position.
  frozenPosition_ = FromB2(body_->GetPosition());
  if (constraints_ & RigidbodyConstraints::FreezePosition) {
    b2Vec2 v = body_->GetLinearVelocity();
    if (constraints_ & RigidbodyConstraints::FreezePositionX) v.x = 0;
    if (constraints_ & RigidbodyConstraints::FreezePositionY) v.y = 0;
    body_->SetLinearVelocity(v);
  }
}

// The drive comes out first and frozen axes are zeroed after it; the other way round, a frozen
// axis would be left with the negative of the drive.
void Rigidbody2D::AfterStep() {
  if (!body_ || !body_->IsEnabled()) return;
  // A move-position drive is taken back out, so the body keeps only what the world did to it.
  if (injectedVelocity_.x != 0 || injectedVelocity_.y != 0) {
    b2Vec2 v = body_->GetLinearVelocity();
    body_->SetLinearVelocity({v.x - injectedVelocity_.x, v.y - injectedVelocity_.y});
  }
  if (constraints_ & RigidbodyConstraints::FreezePosition) {
    b2Vec2 p = body_->GetPosition();
    b2Vec2 v = body_->GetLinearVelocity();
    // Zero velocity alone does not hold an axis, since Box2D's contact and joint solving can still
    // shift the body, so the coordinate is put back too.
    if (constraints_ & RigidbodyConstraints::FreezePositionX) { p.x = frozenPosition_.x; v.x = 0; }
    if (constraints_ & RigidbodyConstraints::FreezePositionY) { p.y = frozenPosition_.y; v.y = 0; }
    body_->SetTransform(p, body_->GetAngle());
    body_->SetLinearVelocity(v);
    world()->BodyPlaced();
  }
}

// Without a body the force is dropped, not stored. An impulse changes velocity at once, while a
// force gathers until the next step; both wake the body.
void Rigidbody2D::AddForce(Vec2 f, ForceMode2D mode) {
  if (!body_ || !Accepts(IsFinite(f), "Rigidbody2D::AddForce")) return;
  if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulseToCenter(ToB2(f), true);
  else body_->ApplyForceToCenter(ToB2(f), true);
}
void Rigidbody2D::AddForceAtPosition(Vec2 f, Vec2 p, ForceMode2D mode) {
  if (!body_ || !Accepts(AllFinite(f, p), "Rigidbody2D::AddForceAtPosition")) return;
  if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulse(ToB2(f), ToB2(p), true);
  else body_->ApplyForce(ToB2(f), ToB2(p), true);
}
void Rigidbody2D::AddTorque(float t, ForceMode2D mode) {
  if (!body_ || !Accepts(IsFinite(t), "Rigidbody2D::AddTorque")) return;
  if (mode == ForceMode2D::Impulse) body_->ApplyAngularImpulse(t, true);
  else body_->ApplyTorque(t, true);
}
float Rigidbody2D::Penetration() const {
  if (!body_) return 0;
  float deepest = 0;
  for (b2ContactEdge* e = body_->GetContactList(); e; e = e->next) {
    b2Contact* c = e->contact;
    if (!c->IsTouching() || !c->IsEnabled() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
    b2WorldManifold m;
    c->GetWorldManifold(&m);
    for (int i = 0; i < c->GetManifold()->pointCount; ++i) deepest = std::max(deepest, -m.separations[i]);
  }
  return deepest;
}

Vec2 Rigidbody2D::GetPointVelocity(Vec2 p) const {
  if (!body_) return {};
  return FromB2(body_->GetLinearVelocityFromWorldPoint(ToB2(p)));
}
// World to local; GetRelativePoint goes the other way. Without a body the transform does the
// conversion.
Vec2 Rigidbody2D::GetPoint(Vec2 p) const {
  if (!body_) return transform()->InverseTransformPoint({p.x, p.y, 0}).xy();
  return FromB2(body_->GetLocalPoint(ToB2(p)));
}
Vec2 Rigidbody2D::GetRelativePoint(Vec2 p) const {
  if (!body_) return transform()->TransformPoint({p.x, p.y, 0}).xy();
  return FromB2(body_->GetWorldPoint(ToB2(p)));
}
void Rigidbody2D::WakeUp() {
  if (body_) body_->SetAwake(true);
}
bool Rigidbody2D::IsSleeping() const { return body_ && !body_->IsAwake(); }

// The search covers the whole subtree, so colliders that belong to another body further down are
// filtered out by asking each for its body.
std::vector<Collider2D*> Rigidbody2D::attachedColliders() const {
  std::vector<Collider2D*> out;
  for (Collider2D* c : gameObject()->GetComponentsInChildren<Collider2D>())
    if (c->attachedRigidbody() == this) out.push_back(c);
  return out;
}

}  // namespace ry
