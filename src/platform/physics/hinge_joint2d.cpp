#include "platform/physics/hinge_joint2d.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/box2d_bridge.h"

namespace ry {

void HingeJoint2D::SetUseLimits(bool on) {
  useLimits_ = on;
  if (auto* j = built()) j->EnableLimit(on);
}
void HingeJoint2D::SetLimits(JointAngleLimits2D l) {
  if (!Accepts(AllFinite(l.min, l.max), "HingeJoint2D::SetLimits")) return;
  limits_ = l;
  if (auto* j = built()) {
    j->SetLimits(std::min(l.min, l.max) * kDeg2Rad, std::max(l.min, l.max) * kDeg2Rad);
    j->GetBodyB()->SetAwake(true);
  }
}
void HingeJoint2D::SetUseMotor(bool on) {
  useMotor_ = on;
  if (auto* j = built()) j->EnableMotor(on);
}
void HingeJoint2D::SetMotor(JointMotor2D m) {
  if (!Accepts(AllFinite(m.motorSpeed, m.maxMotorTorque), "HingeJoint2D::SetMotor")) return;
  motor_ = m;
  if (auto* j = built()) {
    j->SetMotorSpeed(m.motorSpeed * kDeg2Rad);
    j->SetMaxMotorTorque(m.maxMotorTorque);
  }
}
float HingeJoint2D::jointAngle() const {
  if (auto* j = built()) return j->GetJointAngle() * kRad2Deg;
  return 0;
}
float HingeJoint2D::jointSpeed() const {
  if (auto* j = built()) return j->GetJointSpeed() * kRad2Deg;
  return 0;
}

b2Joint* HingeJoint2D::Create(b2World& w, b2Body* connected, b2Body* own) {
  ConfigureConnectedAnchor();
  // The reference angle is taken once, in the unmirrored sense, so a mirrored person
  // measures its joint angles mirrored too.
  float mirror = OwnMirror();
  float relative = (own->GetAngle() - connected->GetAngle()) * kRad2Deg;
  if (!hasReference_) {
    referenceAngle_ = mirror * relative;
    hasReference_ = true;
  }
  b2RevoluteJointDef d;
  d.bodyA = connected;
  d.bodyB = own;
  d.localAnchorA = ConnectedToBody(connectedAnchor_);
  d.localAnchorB = OwnToBody(anchor_);
  d.referenceAngle = mirror * referenceAngle_ * kDeg2Rad;
  // Each body keeps its own turns when a mirror sets new angles, so two bodies may come out
  // a whole turn apart (a bent elbow read 253 degrees instead of -107 after a flip, and its
  // limits swung the forearm round): read the angle as the turn nearest the middle of the
  // limits.
  float reading = relative * kDeg2Rad - d.referenceAngle;
  float middle = (limits_.min + limits_.max) * 0.5f * kDeg2Rad;
  d.referenceAngle -= std::round((middle - reading) / (2 * kPi)) * 2 * kPi;
  d.enableLimit = useLimits_;
  d.lowerAngle = std::min(limits_.min, limits_.max) * kDeg2Rad;
  d.upperAngle = std::max(limits_.min, limits_.max) * kDeg2Rad;
  d.enableMotor = useMotor_;
  d.motorSpeed = motor_.motorSpeed * kDeg2Rad;
  d.maxMotorTorque = motor_.maxMotorTorque;
  d.collideConnected = enableCollision();
  if (!Accepts(AllFinite(d.localAnchorA, d.localAnchorB, d.referenceAngle), "HingeJoint2D build")) return nullptr;
  return w.CreateJoint(&d);
}

}  // namespace ry
