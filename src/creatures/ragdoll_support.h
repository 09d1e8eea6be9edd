// Small components a person is assembled from: contact sensors on hands and feet, the
// person's own colliders ignoring each other, a fixed centre of mass, and the smoothing
// and collision mode of every body of an object.
#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

class BodyPart;
class Human;

// What a template decides about a contact sensor.
struct RotateToSurfaceDef {
  float _maxAngle = 45;       // degrees: steepest surface the limb lies flat on (exclusive)
  float _rayDistance = 0.1f;  // length of the ray from the limb's pivot down to the surface
};

// The contact sensor of a foot or a hand: whether it touches anything (or another person),
// and a touching limb laid flat on a gently sloped surface.
class RotateToSurface : public ry::Component {
  RY_COMPONENT(RotateToSurface)
 public:
  RotateToSurface() = default;
  explicit RotateToSurface(RotateToSurfaceDef def) : _def(def) {}

  bool IsTouchingOtherHuman = false;
  bool IsTouchingSomething = false;
  ry::Ref<::BodyPart> BodyPart;

  void Awake() override;
  void FixedUpdate() override;
  void OnCollisionEnter2D(const ry::Collision2D& c) override;
  void OnCollisionExit2D(const ry::Collision2D& c) override;
  size_t surfaceCount() const { return _surfacesColliders.size(); }
  const RotateToSurfaceDef& definition() const { return _def; }

 private:
  RotateToSurfaceDef _def;
  ry::Ref<ry::Rigidbody2D> _rigidbody2D;
  std::vector<ry::Ref<ry::Collider2D>> _surfacesColliders;
  ry::Ref<Human> _creature;
};

// Whether `sensor` (a foot's or a hand's; none when torn off) touches anything.
inline bool Touches(const RotateToSurface* sensor) { return sensor && sensor->IsTouchingSomething; }

// On a person's root: its own colliders never collide with each other, nor with what it
// holds or fires while asked.
class IgnoreCollisionBetweenChildren : public ry::Component {
  RY_COMPONENT(IgnoreCollisionBetweenChildren)
 public:
  void Awake() override;
  void IgnoreObject(ry::GameObject* other);
  void UnIgnoreObject(ry::GameObject* other);

 private:
  void SetIgnored(ry::GameObject* other, bool ignore);
  std::vector<ry::Ref<ry::Collider2D>> _colliders;
};

// Places the body's centre of mass at a fixed point of its own.
class MassCenter : public ry::Component {
  RY_COMPONENT(MassCenter)
 public:
  MassCenter() = default;
  explicit MassCenter(ry::Vec2 centerOfMass) : _centerOfMass(centerOfMass) {}
  ry::Vec2 centerOfMass() const { return _centerOfMass; }
  void Awake() override;

 private:
  ry::Vec2 _centerOfMass;  // in the body's own coordinates
};

// Smooth motion for every body of the object and below it, and their collision mode.
class RigidBody : public ry::Component {
  RY_COMPONENT(RigidBody)
 public:
  RigidBody() = default;
  explicit RigidBody(bool isBullet) : IsBullet(isBullet) {}
  bool IsBullet = false;  // continuous collision for every body below, whatever the option says
  void Awake() override;

 private:
  std::vector<ry::Ref<ry::Rigidbody2D>> _rigidBodies;
};
