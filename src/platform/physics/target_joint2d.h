// A spring pulling a point of the own body toward a world target (Box2D's mouse joint):
// what the grab tool holds a body by.
#pragma once
#include "platform/physics/joint2d.h"

namespace ry {

class TargetJoint2D : public Joint2D {
  RY_COMPONENT(TargetJoint2D)
 public:
  // --- points
  // The point on the own object that is pulled (its local coordinates).
  Vec2 anchor() const { return anchor_; }
  void SetAnchor(Vec2 a);
  // Where it is pulled to (world coordinates).
  Vec2 target() const { return target_; }
  void SetTarget(Vec2 t);
  // While on, the target is placed on the anchor when the joint is built.
  bool autoConfigureTarget() const { return autoConfigureTarget_; }
  void SetAutoConfigureTarget(bool on);

  // --- spring (force; hertz; 0 bounces, 1 settles without overshoot)
  float maxForce() const { return maxForce_; }
  void SetMaxForce(float f);
  float frequency() const { return frequency_; }
  void SetFrequency(float hz);
  float dampingRatio() const { return dampingRatio_; }
  void SetDampingRatio(float r);

 protected:
  b2Joint* Create(b2World& w, b2Body* connected, b2Body* own) override;

 private:
  b2MouseJoint* built() const { return Built<b2MouseJoint>(); }
  void PushSpring();
  Vec2 anchor_;
  Vec2 target_;
  bool autoConfigureTarget_ = true;
  float maxForce_ = 1000;
  float frequency_ = 5;
  float dampingRatio_ = 1;
};

}  // namespace ry
