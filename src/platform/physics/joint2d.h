// Joints between the rigid body on the joint's object and a connected body (or the world).
// A joint whose reaction force exceeds its break force after a physics step breaks: the
// objects' components get OnJointBreak2D while the joint and its connected body can still
// be read, then the joint component is destroyed at the end of the frame.
//
// Each kind of joint has its own file; this one holds what they share. A joint keeps its
// settings itself and builds its Box2D joint from them when the world syncs: every setter
// stores the value and, if the Box2D joint is built, pushes it there (or asks for a rebuild
// when Box2D cannot change it on a live joint). Units: world units, kilograms, seconds,
// degrees.
#pragma once
#include <box2d/box2d.h>

#include <limits>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/rigidbody2d.h"

namespace ry {

class PhysicsWorld;

struct JointMotor2D {
  float motorSpeed = 0;          // degrees per second (hinge, wheel) or units per second (slider)
  float maxMotorTorque = 10000;  // torque (hinge, wheel) or force (slider)
};

class Joint2D : public Component {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  Joint2D() = default;
  Joint2D(const Joint2D& o);
  ~Joint2D() override;

  // --- connection
  Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
  void SetConnectedBody(Rigidbody2D* b);
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);
  // The body on this joint's own object.
  Rigidbody2D* attachedRigidbody() const;

  // --- breaking (force and torque the joint carries, checked after every step)
  float breakForce() const { return breakForce_; }
  void SetBreakForce(float f) { breakForce_ = f; }
  float breakTorque() const { return breakTorque_; }
  void SetBreakTorque(float t) { breakTorque_ = t; }
  bool isBroken() const { return broken_; }

  // --- readings
  // Reaction at the connected body in the last step.
  Vec2 reactionForce() const;
  float reactionTorque() const;
  // The Box2D joint, or null while it is not built.
  b2Joint* joint() const { return joint_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Box2D roles: bodyA is the connected body (or the world's ground), bodyB the own body.
  // Returns null (and builds nothing) when the settings cannot make a joint.
  virtual b2Joint* Create(b2World& w, b2Body* connected, b2Body* own) = 0;
  // Rebuild with the current settings (after a change, a scale change, a body change).
  void Rebuild();
  void MarkDirty();
  PhysicsWorld* world() const;
  // False (and logged once by the world) when a value for `call` cannot go to Box2D.
  bool Accepts(bool ok, const char* call) const;
  // The built joint as its Box2D type (each joint kind names its own).
  template <class T> T* Built() const { return static_cast<T*>(joint_); }
  // Own-object local point → own body coordinates (scale and mirror included).
  b2Vec2 OwnToBody(Vec2 local) const;
  // Connected-object local point → its body coordinates (world when not connected).
  b2Vec2 ConnectedToBody(Vec2 local) const;
  Vec2 ConnectedWorldToLocal(Vec2 world) const;
  // Mirror sign of the own object (−1 when its lossy scale is mirrored).
  float OwnMirror() const;

 private:
  friend class PhysicsWorld;
  void DestroyJoint();
  bool PlacementChanged() const;
  void RememberPlacement();
  Ref<Rigidbody2D> connectedBody_;
  bool enableCollision_ = false;
  float breakForce_ = kInfinity;
  float breakTorque_ = kInfinity;

  // runtime
  b2Joint* joint_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  bool dirty_ = true;
  bool broken_ = false;
  bool buildRefused_ = false;  // its settings or placement could not make a Box2D joint
  Vec3 builtOwnScale_{}, builtConnectedScale_{};
};

// A joint with a point on each body.
class AnchoredJoint2D : public Joint2D {
 public:
  // --- anchors (local coordinates of the own and the connected object)
  Vec2 anchor() const { return anchor_; }
  void SetAnchor(Vec2 a);
  Vec2 connectedAnchor() const;
  void SetConnectedAnchor(Vec2 a);
  // While on, the connected anchor is recomputed from the placement whenever the joint is built.
  bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool on);

 protected:
  // Fills in the connected anchor from the current placement when configuring automatically.
  void ConfigureConnectedAnchor();
  Vec2 anchor_;
  Vec2 connectedAnchor_;
  bool autoConfigure_ = true;
};

}  // namespace ry
