/*
 * Keeps a ragdoll's limbs and bodies in order with the physics world. Collision callbacks maintain
 * each sensor's list of touched colliders; the fixed step turns that list into
 * IsTouchingSomething, which Human reads through Touches, and may lay the limb flat on the ground.
 * The flag therefore changes in the fixed step, not in the callbacks. The other components do
 * their setup in Awake, and ignoring another object's colliders can be switched on and off later.
 */
#include "creatures/ragdoll_support.h"

#include <algorithm>

#include "creatures/body_part.h"
#include "creatures/human.h"
#include "options/option_values.h"
#include "platform/core/core.h"

using namespace ry;

namespace {
bool IsCreatureBody(Rigidbody2D* rb) { return rb && rb->gameObject()->CompareTag("Creature"); }
}  // namespace

// ---------------------------------------------------------------- RotateToSurface

void RotateToSurface::Awake() {
  _rigidbody2D = GetComponent<Rigidbody2D>();
  BodyPart = GetComponent<::BodyPart>();
  _surfacesColliders.clear();
  _creature = GetComponentInParent<Human>();
}

void RotateToSurface::OnCollisionEnter2D(const Collision2D& c) {
  if (IsCreatureBody(c.otherBody)) IsTouchingOtherHuman = true;
  // A collider is listed once however often it enters, so surfaceCount counts distinct surfaces.
  for (auto& s : _surfacesColliders)
    if (s.get() == c.other) return;
  _surfacesColliders.emplace_back(c.other);
}

void RotateToSurface::OnCollisionExit2D(const Collision2D& c) {
  if (IsCreatureBody(c.otherBody)) IsTouchingOtherHuman = false;
  _surfacesColliders.erase(std::remove_if(_surfacesColliders.begin(), _surfacesColliders.end(),
                                          [&](auto& s) { return s.get() == c.other; }),
                           _surfacesColliders.end());
}

void RotateToSurface::FixedUpdate() {
  // Touching nothing (a hand in the air): nothing to lay flat on, whatever state the person is in.
  if (_surfacesColliders.empty()) {
    IsTouchingSomething = false;
    return;
  }
  Human* creature = _creature.get();
  ::BodyPart* part = BodyPart.get();
  // A dead person or a severed limb reports no contact, though its list is kept up by the
  // callbacks.
  if ((creature && creature->IsDead) || (part && (part->DisconnectedFromHead || part->IsTornOff))) {
    IsTouchingSomething = false;
    return;
  }
  // A surface that is gone no longer counts.
  _surfacesColliders.erase(
      std::remove_if(_surfacesColliders.begin(), _surfacesColliders.end(), [](auto& s) { return !s; }),
      _surfacesColliders.end());
  IsTouchingSomething = !_surfacesColliders.empty();
  // The flag is already set here, so a broken limb still counts as touching but is not turned.
  if ((part && part->IsBroken) || !IsTouchingSomething) return;
  if (creature && (creature->IsGrabbedByTool || !creature->CreaturesGrabbedBy.empty())) return;
  Rigidbody2D* rb = _rigidbody2D.get();
  if (!rb) return;
  RaycastHit2D hit = PhysicsWorld::Of(scene()).Raycast(transform()->position().xy(), {0, -1}, _def._rayDistance);
  if (!hit) return;
  float angle = Vec2::SignedAngle({0, 1}, hit.normal);
  // Level ground gives angle 0 and a 30 degree slope turns the limb to 30; at exactly 45, the
  // default limit, it is left alone.
  if (-_def._maxAngle < angle && angle < _def._maxAngle) rb->MoveRotation(angle);
}

// ---------------------------------------------------------------- IgnoreCollisionBetweenChildren

void IgnoreCollisionBetweenChildren::Awake() {
  _colliders.clear();
  auto all = GetComponentsInChildren<Collider2D>();
  for (Collider2D* c : all) _colliders.emplace_back(c);
  PhysicsWorld& world = PhysicsWorld::Of(scene());
  // Starting j at i visits each unordered pair once: three colliders take six calls, including
  // each with itself.
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i; j < all.size(); ++j) world.IgnoreCollision(all[i], all[j]);
}

void IgnoreCollisionBetweenChildren::SetIgnored(GameObject* other, bool ignore) {
  if (!other) return;
  PhysicsWorld& world = PhysicsWorld::Of(scene());
  // Both sides are gathered at the time of the call, not taken from _colliders, so colliders added
  // since Awake are covered. Two of ours against three of theirs make six pairs.
  auto mine = GetComponentsInChildren<Collider2D>();
  auto theirs = other->GetComponentsInChildren<Collider2D>();
  for (Collider2D* a : mine)
    for (Collider2D* b : theirs) world.IgnoreCollision(a, b, ignore);
}

void IgnoreCollisionBetweenChildren::IgnoreObject(GameObject* other) { SetIgnored(other, true); }
void IgnoreCollisionBetweenChildren::UnIgnoreObject(GameObject* other) { SetIgnored(other, false); }

// ---------------------------------------------------------------- MassCenter, RigidBody

void MassCenter::Awake() {
  if (auto* rb = GetComponent<Rigidbody2D>()) rb->SetCenterOfMass(_centerOfMass);
}

void RigidBody::Awake() {
  _rigidBodies.clear();
  for (Rigidbody2D* rb : GetComponentsInChildren<Rigidbody2D>()) {
    _rigidBodies.emplace_back(rb);
    rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
    // Either the option or IsBullet is enough for continuous collision; both are read only here,
    // so a later change does not reach these bodies.
    bool continuous = OptionValues::AllRigidBodiesContinous || IsBullet;
    rb->SetCollisionDetectionMode(continuous ? CollisionDetectionMode::Continuous : CollisionDetectionMode::Discrete);
  }
}
