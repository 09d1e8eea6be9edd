// A slider: the own body moves along one axis of the connected body without turning
// against it (Box2D's prismatic joint).
#pragma once
#include "platform/physics/joint2d.h"

namespace ry {

struct JointTranslationLimits2D {
  float min = 0, max = 0;  // world units
};

class SliderJoint2D : public AnchoredJoint2D {
  RY_COMPONENT(SliderJoint2D)
 public:
  // --- axis: direction of sliding in degrees, in the own object's local space
  float angle() const { return angle_; }
  void SetAngle(float deg);
  bool autoConfigureAngle() const { return autoConfigureAngle_; }
  void SetAutoConfigureAngle(bool on);

  // --- limits (world units of translation)
  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool on);
  JointTranslationLimits2D limits() const { return limits_; }
  void SetLimits(JointTranslationLimits2D l);

  // --- motor (units per second; maxMotorTorque is a force here)
  bool useMotor() const { return useMotor_; }
  void SetUseMotor(bool on);
  JointMotor2D motor() const { return motor_; }
  void SetMotor(JointMotor2D m);

  // --- readings
  // Translation of the own anchor along the axis relative to the connected anchor.
  float jointTranslation() const;
  float jointSpeed() const;  // units per second

 protected:
  b2Joint* Create(b2World& w, b2Body* connected, b2Body* own) override;

 private:
  b2PrismaticJoint* built() const { return Built<b2PrismaticJoint>(); }
  float angle_ = 0;
  bool autoConfigureAngle_ = true;
  bool useLimits_ = false;
  JointTranslationLimits2D limits_;
  bool useMotor_ = false;
  JointMotor2D motor_{0, 10000};
  float referenceAngle_ = 0;
  bool hasReference_ = false;
};

}  // namespace ry
