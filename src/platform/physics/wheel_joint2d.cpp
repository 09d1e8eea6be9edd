/*
 * Keeps a wheel's suspension and motor settings and carries them to a Box2D wheel joint. Setters
 * store an accepted value first, then push it to the live joint if there is one; Create reads the
 * stored values when a joint is built. Motor speeds are in degrees per second here and in radians
 * inside Box2D.
 */
#include "platform/physics/wheel_joint2d.h"

#include <cmath>

#include "platform/physics/box2d_bridge.h"

namespace ry {

void WheelJoint2D::SetSuspension(JointSuspension2D s) {
  if (!Accepts(AllFinite(s.dampingRatio, s.frequency, s.angle), "WheelJoint2D::SetSuspension")) return;
  bool axisTurned = s.angle != suspension_.angle;
  suspension_ = s;
  if (axisTurned) {
    MarkDirty();  // Box2D cannot turn the axis of a live joint
  } else if (auto* j = built()) {
    float stiffness = 0, damping = 0;
    // Stiffness and damping depend on the bodies' masses as well as on hertz and ratio, so they
    // are worked out per joint, here and in Create.
    b2LinearStiffness(stiffness, damping, s.frequency, s.dampingRatio, j->GetBodyA(), j->GetBodyB());
    j->SetStiffness(stiffness);
    j->SetDamping(damping);
    j->GetBodyB()->SetAwake(true);
  }
}
void WheelJoint2D::SetUseMotor(bool on) {
  useMotor_ = on;
  if (auto* j = built()) j->EnableMotor(on);
}
void WheelJoint2D::SetMotor(JointMotor2D m) {
  if (!Accepts(AllFinite(m.motorSpeed, m.maxMotorTorque), "WheelJoint2D::SetMotor")) return;
  motor_ = m;
  if (auto* j = built()) {
    j->SetMotorSpeed(m.motorSpeed * kDeg2Rad);
    j->SetMaxMotorTorque(m.maxMotorTorque);
    j->GetBodyB()->SetAwake(true);
  }
}
float WheelJoint2D::jointTranslation() const {
  if (auto* j = built()) return j->GetJointTranslation();
  return 0;
}
float WheelJoint2D::jointSpeed() const {
  if (auto* j = built()) return j->GetJointAngularSpeed() * kRad2Deg;
  return 0;
}

b2Joint* WheelJoint2D::Create(b2World& w, b2Body* connected, b2Body* own) {
  ConfigureConnectedAnchor();
  float a = suspension_.angle * kDeg2Rad;
  b2Vec2 axis{std::cos(a), std::sin(a)};
  b2WheelJointDef d;
  d.bodyA = connected;
  d.bodyB = own;
  d.localAnchorA = ConnectedToBody(connectedAnchor_);
  d.localAnchorB = OwnToBody(anchor_);
  // The angle is read in world space at build time, then fixed to the connected body: 90 gives (0,
  // 1), stored as (1, 0) if that body is itself turned by 90 degrees.
  d.localAxisA = connected->GetLocalVector(axis);
  d.localAxisA.Normalize();
  d.enableMotor = useMotor_;
  d.motorSpeed = motor_.motorSpeed * kDeg2Rad;
  d.maxMotorTorque = motor_.maxMotorTorque;
  b2LinearStiffness(d.stiffness, d.damping, suspension_.frequency, suspension_.dampingRatio, connected, own);
  d.collideConnected = enableCollision();
  if (!Accepts(AllFinite(d.localAnchorA, d.localAnchorB, d.localAxisA, d.stiffness, d.damping), "WheelJoint2D build"))
    return nullptr;
  return w.CreateJoint(&d);
}

}  // namespace ry
