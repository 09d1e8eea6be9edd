// A hinge: the own body turns about a shared point on the connected body (Box2D's revolute joint).
#pragma once
#include "platform/physics/joint2d.h"

namespace ry {

struct JointAngleLimits2D {
  float min = 0, max = 0;  // degrees
};

class HingeJoint2D : public AnchoredJoint2D {
  RY_COMPONENT(HingeJoint2D)
 public:
  // --- limits (degrees of the joint angle)
  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool on);
  JointAngleLimits2D limits() const { return limits_; }
  void SetLimits(JointAngleLimits2D l);

  // --- motor (degrees per second; torque)
  bool useMotor() const { return useMotor_; }
  void SetUseMotor(bool on);
  JointMotor2D motor() const { return motor_; }
  void SetMotor(JointMotor2D m);

  // --- readings
  // Angle of the own body relative to the connected body, from the placement at creation (degrees).
  float jointAngle() const;
  float jointSpeed() const;  // degrees per second
  float referenceAngle() const { return referenceAngle_; }

 protected:
  b2Joint* Create(b2World& w, b2Body* connected, b2Body* own) override;

 private:
  b2RevoluteJoint* built() const { return Built<b2RevoluteJoint>(); }
  bool useLimits_ = false;
  JointAngleLimits2D limits_;
  bool useMotor_ = false;
  JointMotor2D motor_;
  float referenceAngle_ = 0;
  bool hasReference_ = false;
};

}  // namespace ry
