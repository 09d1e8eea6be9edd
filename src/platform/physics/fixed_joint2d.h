// A weld: holds two bodies in their relative placement, rigidly or as a spring (Box2D's
// weld joint).
#pragma once
#include "platform/physics/joint2d.h"

namespace ry {

class FixedJoint2D : public AnchoredJoint2D {
  RY_COMPONENT(FixedJoint2D)
 public:
  // --- spring (hertz, 0 = rigid; 0 bounces, 1 settles without overshoot)
  float frequency() const { return frequency_; }
  void SetFrequency(float hz);
  float dampingRatio() const { return dampingRatio_; }
  void SetDampingRatio(float r);

 protected:
  b2Joint* Create(b2World& w, b2Body* connected, b2Body* own) override;

 private:
  b2WeldJoint* built() const { return Built<b2WeldJoint>(); }
  void PushSpring();
  float frequency_ = 0;
  float dampingRatio_ = 0;
  float referenceAngle_ = 0;
  bool hasReference_ = false;
};

}  // namespace ry
