/*
 * Ties a joint component to the Box2D joint that stands for it. Enabling the component or changing
 * a setting only marks it dirty with the physics world; Rebuild then drops the old b2Joint and has
 * the subclass's Create make another from the current bodies. Anchors are kept in object space and
 * converted to unscaled body space at build time, so the scales used are remembered for
 * PlacementChanged to compare.
 */
#include "platform/physics/joint2d.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/box2d_bridge.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"

namespace ry {

namespace {
// Placement of a body's object without scale: the body's own frame.
Affine2 BodyFrame(const Transform* t) { return Affine2::TRS(t->position().xy(), t->WorldAngle(), {1, 1}); }
}  // namespace

// Copies settings only: the live joint and the world stay with the original, and OnEnable gives
// the copy its own world.
Joint2D::Joint2D(const Joint2D& o)
    : Component(o),
      connectedBody_(o.connectedBody_),
      enableCollision_(o.enableCollision_),
      breakForce_(o.breakForce_),
      breakTorque_(o.breakTorque_) {}

Joint2D::~Joint2D() {
  if (world_) {
    DestroyJoint();
    world_->RemoveJoint(this);
  }
}

// Before the first OnEnable there is no stored world, so the scene's is used and a setter can
// still report a refused value.
PhysicsWorld* Joint2D::world() const { return world_ ? world_ : &PhysicsWorld::Of(scene()); }
bool Joint2D::Accepts(bool ok, const char* call) const { return ok || world()->Accept(ok, call, name()); }

Rigidbody2D* Joint2D::attachedRigidbody() const { return gameObject() ? gameObject()->GetComponent<Rigidbody2D>() : nullptr; }

void Joint2D::OnEnable() {
  gameObject()->AddEngineFlags(PhysicsWorld::kPhysicsObject);
  world_ = &PhysicsWorld::Of(scene());
  world_->MarkJointDirty(this);
}
void Joint2D::OnDisable() { DestroyJoint(); }
void Joint2D::OnDestroy() {
  DestroyJoint();
  if (world_) world_->RemoveJoint(this);
}

void Joint2D::MarkDirty() {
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
    // Both links are cut before Box2D frees the joint, so neither side points at the other.
    joint_ = nullptr;
    j->GetUserData().pointer = 0;
    world_->world().DestroyJoint(j);
  }
}

void Joint2D::Rebuild() {
  DestroyJoint();
  // Cleared before the early returns, so it ends up true only when Create itself gave no joint.
  buildRefused_ = false;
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
  // Box2D requires a joint's two bodies to differ.
  if (other == own->body()) return;
  joint_ = Create(world_->world(), other, own->body());
  buildRefused_ = !joint_;  // tried again once its object moves
  if (joint_) joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
  RememberPlacement();
}

void Joint2D::RememberPlacement() {
  builtOwnScale_ = transform()->lossyScale();
  Rigidbody2D* cb = connectedBody_.get();
  builtConnectedScale_ = cb ? cb->transform()->lossyScale() : Vec3{1, 1, 1};
}

bool Joint2D::PlacementChanged() const {
  auto differs = [](Vec3 a, Vec3 b) { return std::fabs(a.x - b.x) > 1e-5f || std::fabs(a.y - b.y) > 1e-5f; };
  Rigidbody2D* cb = connectedBody_.get();
  return differs(builtOwnScale_, transform()->lossyScale()) ||
         (cb && differs(builtConnectedScale_, cb->transform()->lossyScale()));
}

float Joint2D::OwnMirror() const {
  Vec3 s = transform()->lossyScale();
  // Only a single flip mirrors: scale (-1, 1) gives -1, while (-1, -1) is a half turn and gives 1.
  return s.x * s.y < 0 ? -1.0f : 1.0f;
}

b2Vec2 Joint2D::OwnToBody(Vec2 local) const {
  Rigidbody2D* own = attachedRigidbody();
  const Transform* bt = own ? own->transform() : transform();
  // Scale goes in on the way to world space and is not taken out again: anchor (0.5, 0) on an
  // object scaled by 2 becomes (1, 0).
  return ToB2(BodyFrame(bt).Inverse().Point(transform()->LocalToWorld().Point(local)));
}

b2Vec2 Joint2D::ConnectedToBody(Vec2 local) const {
  Rigidbody2D* cb = connectedBody_.get();
  if (!cb) return ToB2(local);  // world coordinates
  const Transform* t = cb->transform();
  return ToB2(BodyFrame(t).Inverse().Point(t->LocalToWorld().Point(local)));
}

Vec2 Joint2D::ConnectedWorldToLocal(Vec2 world) const {
  Rigidbody2D* cb = connectedBody_.get();
  if (!cb) return world;
  return cb->transform()->LocalToWorld().Inverse().Point(world);
}

Vec2 Joint2D::reactionForce() const {
  if (!joint_) return {};
  // Box2D divides the last step's impulse by the step length, passed as its inverse: 0.2 over 0.02
  // s reads as 10.
  return FromB2(joint_->GetReactionForce(1.0f / Time::fixedDeltaTime()));
}
float Joint2D::reactionTorque() const { return joint_ ? joint_->GetReactionTorque(1.0f / Time::fixedDeltaTime()) : 0.0f; }

// ---------------------------------------------------------------- anchored

void AnchoredJoint2D::SetAnchor(Vec2 a) {
  if (!Accepts(IsFinite(a), "Joint2D::SetAnchor")) return;
  anchor_ = a;
  MarkDirty();
}
Vec2 AnchoredJoint2D::connectedAnchor() const { return connectedAnchor_; }
void AnchoredJoint2D::SetConnectedAnchor(Vec2 a) {
  if (!Accepts(IsFinite(a), "Joint2D::SetConnectedAnchor")) return;
  connectedAnchor_ = a;
  MarkDirty();
}
void AnchoredJoint2D::SetAutoConfigureConnectedAnchor(bool on) {
  if (autoConfigure_ == on) return;
  autoConfigure_ = on;
  // Switching off keeps the last computed anchor, so the built joint still fits.
  if (on) MarkDirty();
}
// Runs at the start of a build and overwrites connectedAnchor_, so a value set by hand lasts only
// while auto-configure is off.
void AnchoredJoint2D::ConfigureConnectedAnchor() {
  if (!autoConfigure_) return;
  Vec2 world = transform()->LocalToWorld().Point(anchor_);
  connectedAnchor_ = ConnectedWorldToLocal(world);
}

}  // namespace ry
