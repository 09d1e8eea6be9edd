/*
 * Builds the weld between two bodies and retunes its spring in place. Create makes the Box2D joint
 * from the stored anchors, angle and spring settings, while the setters store a value and
 * PushSpring hands it to a joint already built, so a spring change needs no rebuild.
 */
#include "platform/physics/fixed_joint2d.h"

#include "platform/physics/box2d_bridge.h"

namespace ry {

namespace {
// A weld's spring as Box2D takes it: none (rigid) at 0 hertz.
void Spring(float& stiffness, float& damping, float hz, float ratio, const b2Body* a, const b2Body* b) {
  stiffness = damping = 0;
  // The stiffness for a given hertz depends on both bodies' rotational inertia, so it is worked
  // out per pair.
  if (hz > 0) b2AngularStiffness(stiffness, damping, hz, ratio, a, b);
}
}  // namespace

void FixedJoint2D::SetFrequency(float hz) {
  if (!Accepts(IsFinite(hz), "FixedJoint2D::SetFrequency")) return;
  frequency_ = hz;
  PushSpring();
}
void FixedJoint2D::SetDampingRatio(float r) {
  if (!Accepts(IsFinite(r), "FixedJoint2D::SetDampingRatio")) return;
  dampingRatio_ = r;
  PushSpring();
}
void FixedJoint2D::PushSpring() {
  if (auto* j = built()) {
    float stiffness = 0, damping = 0;
    Spring(stiffness, damping, frequency_, dampingRatio_, j->GetBodyA(), j->GetBodyB());
    j->SetStiffness(stiffness);
    j->SetDamping(damping);
    j->GetBodyB()->SetAwake(true);
  }
}

b2Joint* FixedJoint2D::Create(b2World& w, b2Body* connected, b2Body* own) {
  ConfigureConnectedAnchor();
  if (!hasReference_) {
    // Taken at the first build only and kept in degrees: bodies at 30 and 10 give 20, and later
    // rebuilds weld to that same 20.
    referenceAngle_ = (own->GetAngle() - connected->GetAngle()) * kRad2Deg;
    hasReference_ = true;
  }
  b2WeldJointDef d;
  d.bodyA = connected;
  d.bodyB = own;
  d.localAnchorA = ConnectedToBody(connectedAnchor_);
  d.localAnchorB = OwnToBody(anchor_);
  d.referenceAngle = referenceAngle_ * kDeg2Rad;
  Spring(d.stiffness, d.damping, frequency_, dampingRatio_, connected, own);
  d.collideConnected = enableCollision();
  if (!Accepts(AllFinite(d.localAnchorA, d.localAnchorB, d.referenceAngle), "FixedJoint2D build")) return nullptr;
  return w.CreateJoint(&d);
}

}  // namespace ry
