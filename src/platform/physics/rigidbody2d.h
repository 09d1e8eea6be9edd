// A rigid body in the scene's physics world. Colliders on its object and on child objects
// without a body of their own make up its shape.
#pragma once
#include <box2d/box2d.h>

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ry {

class Collider2D;
class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };
enum class CollisionDetectionMode { Discrete, Continuous };
enum class RigidbodyInterpolation { None, Interpolate };
enum class ForceMode2D { Force, Impulse };

// Constraint bits; FreezeAll (7) holds the body where it is.
namespace RigidbodyConstraints {
constexpr int None = 0;
constexpr int FreezePositionX = 1;
constexpr int FreezePositionY = 2;
constexpr int FreezeRotation = 4;
constexpr int FreezePosition = 3;
constexpr int FreezeAll = 7;
}  // namespace RigidbodyConstraints

class Rigidbody2D : public Component {
  RY_COMPONENT(Rigidbody2D)
 public:
  Rigidbody2D() = default;
  Rigidbody2D(const Rigidbody2D& o);
  ~Rigidbody2D() override;

  BodyType bodyType() const { return bodyType_; }
  void SetBodyType(BodyType t);
  bool isKinematic() const { return bodyType_ == BodyType::Kinematic; }

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  // Degrees per second, counter-clockwise positive.
  float angularVelocity() const;
  void SetAngularVelocity(float degPerSecond);

  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float g);
  float drag() const { return linearDrag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);

  // With automatic mass the colliders' density decides; otherwise the set mass (default 1).
  float mass() const;
  void SetMass(float m);
  bool useAutoMass() const { return useAutoMass_; }
  void SetUseAutoMass(bool on);
  float inertia() const;  // about the body's origin, as Box2D reports it
  // Rotational inertia about the centre of mass, in place of the one the colliders give
  // (kept through shape rebuilds and copied by cloning) until reset.
  void SetInertia(float aboutCenterOfMass);
  void ResetInertia();

  int constraints() const { return constraints_; }
  void SetConstraints(int bits);

  CollisionDetectionMode collisionDetectionMode() const { return cdm_; }
  void SetCollisionDetectionMode(CollisionDetectionMode m);
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation i) { interpolation_ = i; }

  // Centre of mass in the body's own coordinates; setting it keeps it until reset.
  Vec2 centerOfMass() const;
  void SetCenterOfMass(Vec2 local);
  void ResetCenterOfMass();
  Vec2 worldCenterOfMass() const;

  // The body's placement in the world (its object's position and z rotation).
  Vec2 position() const;
  float rotation() const;  // degrees, continuous
  void SetPosition(Vec2 p);
  void SetRotation(float degrees);
  // Turns the body to `degrees` within the coming physics step: a dynamic body gets the
  // angular velocity that reaches it (collisions and joints may stop it short) and keeps
  // what the step leaves of it.
  void MoveRotation(float degrees);
  void MovePosition(Vec2 p);
  // The placement drawn this frame: between the last two steps when interpolating.
  Vec2 interpolatedPosition() const;
  float interpolatedRotation() const;

  void AddForce(Vec2 f, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(Vec2 f, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
  Vec2 GetPointVelocity(Vec2 worldPoint) const;
  Vec2 GetPoint(Vec2 worldPoint) const;          // world → body-local
  Vec2 GetRelativePoint(Vec2 localPoint) const;  // body-local → world
  void WakeUp();
  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }

  std::vector<Collider2D*> attachedColliders() const;
  // How deep, in world units, the body presses into whatever solid it touches just now (the
  // deepest point of its contacts after the last step); 0 when it touches nothing.
  float Penetration() const;
  b2Body* body() const { return body_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class Collider2D;
  void CreateBody();
  void DestroyBody();
  void UpdateMass();
  void ApplyBodyType();
  void BeforeStep(float dt);
  void AfterStep();
  PhysicsWorld* world() const;
  // False (and logged once by the world) when a value for `call` cannot go to Box2D.
  bool Accepts(bool ok, const char* call) const;

  // What every step reads and writes of each body, together at the front so the world's
  // passes over thousands of bodies fetch two cache lines of each.
  b2Body* body_ = nullptr;
  BodyType bodyType_ = BodyType::Dynamic;
  int constraints_ = 0;
  bool hasMoveRotation_ = false;
  bool hasMovePosition_ = false;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  float moveRotationTarget_ = 0;
  Vec2 movePositionTarget_;
  Vec2 injectedVelocity_;
  Vec2 frozenPosition_;
  Vec2 prevPosition_, lastPosition_;
  float prevAngle_ = 0, lastAngle_ = 0;
  float linearDrag_ = 0;
  float angularDrag_ = 0.05f;

  // settings (copied by cloning; the type, constraints, interpolation and drags above too)
  float gravityScale_ = 1;
  float mass_ = 1;
  bool useAutoMass_ = false;
  CollisionDetectionMode cdm_ = CollisionDetectionMode::Discrete;
  bool customCenterOfMass_ = false;
  Vec2 centerOfMass_;
  float customInertia_ = -1;  // about the centre of mass; below 0: the colliders' own

  // runtime (not copied)
  PhysicsWorld* world_ = nullptr;
  // Its depth in the hierarchy and which hierarchy (its top): the order bodies are written in.
  int depth_ = 0;
  int group_ = 0;
  const Transform* top_ = nullptr;
  bool bodyRefused_ = false;  // placed somewhere not finite: no body until moved
  Vec2 pendingVelocity_;
  float pendingAngularVelocity_ = 0;
};

}  // namespace ry
