// A wheel: the own body turns freely on a point that rides a sprung axis of the connected
// body (Box2D's wheel joint).
#pragma once
#include "platform/physics/joint2d.h"

namespace ry {

struct JointSuspension2D {
  float dampingRatio = 0.7f;  // 0 bounces, 1 settles without overshoot
  float frequency = 2;        // hertz
  float angle = 90;           // degrees: the axis the wheel springs along
};

class WheelJoint2D : public AnchoredJoint2D {
  RY_COMPONENT(WheelJoint2D)
 public:
  // --- suspension
  JointSuspension2D suspension() const { return suspension_; }
  void SetSuspension(JointSuspension2D s);

  // --- motor (degrees per second of the wheel; torque)
  bool useMotor() const { return useMotor_; }
  void SetUseMotor(bool on);
  JointMotor2D motor() const { return motor_; }
  void SetMotor(JointMotor2D m);

  // --- readings
  float jointTranslation() const;  // world units along the axis
  float jointSpeed() const;        // degrees per second of the wheel

 protected:
  b2Joint* Create(b2World& w, b2Body* connected, b2Body* own) override;

 private:
  b2WheelJoint* built() const { return Built<b2WheelJoint>(); }
  JointSuspension2D suspension_;
  bool useMotor_ = false;
  JointMotor2D motor_;
};

}  // namespace ry
