// Joints between the rigid body on the joint's object and a connected body (or the world).
// A joint whose reaction force exceeds its break force after a physics step breaks: the
// objects' components get OnJointBreak2D while the joint and its connected body can still
// be read, then the joint component is destroyed at the end of the frame.
#pragma once
#include <box2d/box2d.h>

#include <limits>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {

class Rigidbody2D;
class PhysicsWorld;

struct JointAngleLimits2D {
  float min = 0, max = 0;  // degrees
};
struct JointTranslationLimits2D {
  float min = 0, max = 0;  // world units
};
struct JointMotor2D {
  float motorSpeed = 0;     // degrees per second (hinge, wheel) or units per second (slider)
  float maxMotorTorque = 10000;  // torque (hinge, wheel) or force (slider)
};
struct JointSuspension2D {
  float dampingRatio = 0.7f;
  float frequency = 2;
  float angle = 90;  // degrees
};

class Joint2D : public Component {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  Joint2D() = default;
  Joint2D(const Joint2D& o);
  ~Joint2D() override;

  Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
  void SetConnectedBody(Rigidbody2D* b);
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);
  float breakForce() const { return breakForce_; }
  void SetBreakForce(float f) { breakForce_ = f; }
  float breakTorque() const { return breakTorque_; }
  void SetBreakTorque(float t) { breakTorque_ = t; }

  // The body on this joint's own object.
  Rigidbody2D* attachedRigidbody() const;
  // Reaction at the connected body in the last step.
  Vec2 reactionForce() const;
  float reactionTorque() const;
  bool isBroken() const { return broken_; }
  b2Joint* joint() const { return joint_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Box2D roles: bodyA is the connected body (or the world's ground), bodyB the own body.
  virtual b2Joint* Create(b2World& w, b2Body* connected, b2Body* own) = 0;
  // Rebuild with the current settings (after a change, a scale change, a body change).
  void Rebuild();
  void MarkDirty();
  PhysicsWorld* world() const;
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
  Vec3 builtOwnScale_{}, builtConnectedScale_{};
};

// A joint with a point on each body.
class AnchoredJoint2D : public Joint2D {
 public:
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

class HingeJoint2D : public AnchoredJoint2D {
  RY_COMPONENT(HingeJoint2D)
 public:
  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool on);
  JointAngleLimits2D limits() const { return limits_; }
  void SetLimits(JointAngleLimits2D l);
  bool useMotor() const { return useMotor_; }
  void SetUseMotor(bool on);
  JointMotor2D motor() const { return motor_; }
  void SetMotor(JointMotor2D m);
  // Angle of the own body relative to the connected body, from the placement at creation (degrees).
  float jointAngle() const;
  float jointSpeed() const;  // degrees per second
  float referenceAngle() const { return referenceAngle_; }

 protected:
  b2Joint* Create(b2World& w, b2Body* connected, b2Body* own) override;

 private:
  bool useLimits_ = false;
  JointAngleLimits2D limits_;
  bool useMotor_ = false;
  JointMotor2D motor_;
  float referenceAngle_ = 0;
  bool hasReference_ = false;
};

class SliderJoint2D : public AnchoredJoint2D {
  RY_COMPONENT(SliderJoint2D)
 public:
  // Direction of sliding in degrees, in the own object's local space.
  float angle() const { return angle_; }
  void SetAngle(float deg);
  bool autoConfigureAngle() const { return autoConfigureAngle_; }
  void SetAutoConfigureAngle(bool on);
  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool on);
  JointTranslationLimits2D limits() const { return limits_; }
  void SetLimits(JointTranslationLimits2D l);
  bool useMotor() const { return useMotor_; }
  void SetUseMotor(bool on);
  JointMotor2D motor() const { return motor_; }  // maxMotorTorque is a force here
  void SetMotor(JointMotor2D m);
  // Translation of the own anchor along the axis relative to the connected anchor.
  float jointTranslation() const;
  float jointSpeed() const;

 protected:
  b2Joint* Create(b2World& w, b2Body* connected, b2Body* own) override;

 private:
  float angle_ = 0;
  bool autoConfigureAngle_ = true;
  bool useLimits_ = false;
  JointTranslationLimits2D limits_;
  bool useMotor_ = false;
  JointMotor2D motor_{0, 10000};
  float referenceAngle_ = 0;
  bool hasReference_ = false;
};

class WheelJoint2D : public AnchoredJoint2D {
  RY_COMPONENT(WheelJoint2D)
 public:
  JointSuspension2D suspension() const { return suspension_; }
  void SetSuspension(JointSuspension2D s);
  bool useMotor() const { return useMotor_; }
  void SetUseMotor(bool on);
  JointMotor2D motor() const { return motor_; }
  void SetMotor(JointMotor2D m);
  float jointTranslation() const;
  float jointSpeed() const;  // degrees per second of the wheel

 protected:
  b2Joint* Create(b2World& w, b2Body* connected, b2Body* own) override;

 private:
  JointSuspension2D suspension_;
  bool useMotor_ = false;
  JointMotor2D motor_;
};

// A spring pulling a point of the own body toward a world target.
class TargetJoint2D : public Joint2D {
  RY_COMPONENT(TargetJoint2D)
 public:
  Vec2 anchor() const { return anchor_; }
  void SetAnchor(Vec2 a);
  Vec2 target() const { return target_; }
  void SetTarget(Vec2 t);
  // While on, the target is placed on the anchor when the joint is built.
  bool autoConfigureTarget() const { return autoConfigureTarget_; }
  void SetAutoConfigureTarget(bool on);
  float maxForce() const { return maxForce_; }
  void SetMaxForce(float f);
  float frequency() const { return frequency_; }
  void SetFrequency(float hz);
  float dampingRatio() const { return dampingRatio_; }
  void SetDampingRatio(float r);

 protected:
  b2Joint* Create(b2World& w, b2Body* connected, b2Body* own) override;

 private:
  Vec2 anchor_;
  Vec2 target_;
  bool autoConfigureTarget_ = true;
  float maxForce_ = 1000;
  float frequency_ = 5;
  float dampingRatio_ = 1;
};

// Holds two bodies in their relative placement (a weld).
class FixedJoint2D : public AnchoredJoint2D {
  RY_COMPONENT(FixedJoint2D)
 public:
  float frequency() const { return frequency_; }
  void SetFrequency(float hz);
  float dampingRatio() const { return dampingRatio_; }
  void SetDampingRatio(float r);

 protected:
  b2Joint* Create(b2World& w, b2Body* connected, b2Body* own) override;

 private:
  float frequency_ = 0;  // 0 = rigid
  float dampingRatio_ = 0;
  float referenceAngle_ = 0;
  bool hasReference_ = false;
};

}  // namespace ry
