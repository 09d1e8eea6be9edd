#include "platform/physics/slider_joint2d.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/box2d_bridge.h"

namespace ry {

// Our translation runs opposite to Box2D's (see jointTranslation): limits and motor are
// pushed negated.

void SliderJoint2D::SetAngle(float deg) {
  if (!Accepts(IsFinite(deg), "SliderJoint2D::SetAngle")) return;
  angle_ = deg;
  autoConfigureAngle_ = false;
  MarkDirty();  // Box2D cannot turn the axis of a live joint
}
void SliderJoint2D::SetAutoConfigureAngle(bool on) {
  autoConfigureAngle_ = on;
  MarkDirty();
}
void SliderJoint2D::SetUseLimits(bool on) {
  useLimits_ = on;
  if (auto* j = built()) j->EnableLimit(on);
}
void SliderJoint2D::SetLimits(JointTranslationLimits2D l) {
  if (!Accepts(AllFinite(l.min, l.max), "SliderJoint2D::SetLimits")) return;
  limits_ = l;
  if (auto* j = built()) j->SetLimits(-std::max(l.min, l.max), -std::min(l.min, l.max));
}
void SliderJoint2D::SetUseMotor(bool on) {
  useMotor_ = on;
  if (auto* j = built()) j->EnableMotor(on);
}
void SliderJoint2D::SetMotor(JointMotor2D m) {
  if (!Accepts(AllFinite(m.motorSpeed, m.maxMotorTorque), "SliderJoint2D::SetMotor")) return;
  motor_ = m;
  if (auto* j = built()) {
    j->SetMotorSpeed(-m.motorSpeed);
    j->SetMaxMotorForce(m.maxMotorTorque);
  }
}
// Positive when the own anchor has moved back against the axis from the connected anchor:
// a blade pushed deeper along its pointing axis reads more negative.
float SliderJoint2D::jointTranslation() const {
  if (auto* j = built()) return -j->GetJointTranslation();
  return 0;
}
float SliderJoint2D::jointSpeed() const {
  if (auto* j = built()) return -j->GetJointSpeed();
  return 0;
}

b2Joint* SliderJoint2D::Create(b2World& w, b2Body* connected, b2Body* own) {
  ConfigureConnectedAnchor();
  if (autoConfigureAngle_) angle_ = 0;  // along the own object's x axis
  float ownAngle = own->GetAngle();
  float axisWorld = ownAngle + angle_ * kDeg2Rad;
  b2Vec2 axis{std::cos(axisWorld), std::sin(axisWorld)};
  // The reference angle is taken once, in the unmirrored sense, so a slider mirrored with
  // what it is connected to (a blade stuck in a person turning round) holds the mirrored
  // angle, not the old one.
  float mirror = OwnMirror();
  float relative = (own->GetAngle() - connected->GetAngle()) * kRad2Deg;
  if (!hasReference_) {
    referenceAngle_ = mirror * relative;
    hasReference_ = true;
  }
  b2PrismaticJointDef d;
  d.bodyA = connected;
  d.bodyB = own;
  d.localAnchorA = ConnectedToBody(connectedAnchor_);
  d.localAnchorB = OwnToBody(anchor_);
  d.localAxisA = connected->GetLocalVector(axis);
  d.localAxisA.Normalize();
  d.referenceAngle = mirror * referenceAngle_ * kDeg2Rad;
  // Each body keeps its own turns when a mirror sets new angles: hold the turn it is at.
  d.referenceAngle += std::round((relative * kDeg2Rad - d.referenceAngle) / (2 * kPi)) * 2 * kPi;
  d.enableLimit = useLimits_;
  d.lowerTranslation = -std::max(limits_.min, limits_.max);
  d.upperTranslation = -std::min(limits_.min, limits_.max);
  d.enableMotor = useMotor_;
  d.motorSpeed = -motor_.motorSpeed;
  d.maxMotorForce = motor_.maxMotorTorque;
  d.collideConnected = enableCollision();
  if (!Accepts(AllFinite(d.localAnchorA, d.localAnchorB, d.localAxisA, d.referenceAngle), "SliderJoint2D build"))
    return nullptr;
  return w.CreateJoint(&d);
}

}  // namespace ry
