#include "platform/physics/target_joint2d.h"

#include "platform/core/game_object.h"
#include "platform/physics/box2d_bridge.h"

namespace ry {

void TargetJoint2D::SetAnchor(Vec2 a) {
  if (!Accepts(IsFinite(a), "TargetJoint2D::SetAnchor")) return;
  anchor_ = a;
  MarkDirty();  // Box2D fixes the anchor on the body when the joint is built
}
void TargetJoint2D::SetTarget(Vec2 t) {
  if (!Accepts(IsFinite(t), "TargetJoint2D::SetTarget")) return;
  target_ = t;
  if (auto* j = built()) {
    j->SetTarget(ToB2(t));
    j->GetBodyB()->SetAwake(true);
  }
}
void TargetJoint2D::SetAutoConfigureTarget(bool on) {
  // Switching it off keeps the target where it was configured: on the anchor.
  if (autoConfigureTarget_ && !on && !joint()) target_ = transform()->LocalToWorld().Point(anchor_);
  autoConfigureTarget_ = on;
}
// Box2D asserts on a negative force, stiffness or damping as well as on ones that are not numbers.
void TargetJoint2D::SetMaxForce(float f) {
  if (!Accepts(IsFinite(f) && f >= 0, "TargetJoint2D::SetMaxForce")) return;
  maxForce_ = f;
  if (auto* j = built()) j->SetMaxForce(f);
}
void TargetJoint2D::SetFrequency(float hz) {
  if (!Accepts(IsFinite(hz) && hz >= 0, "TargetJoint2D::SetFrequency")) return;
  frequency_ = hz;
  PushSpring();
}
void TargetJoint2D::SetDampingRatio(float r) {
  if (!Accepts(IsFinite(r) && r >= 0, "TargetJoint2D::SetDampingRatio")) return;
  dampingRatio_ = r;
  PushSpring();
}
void TargetJoint2D::PushSpring() {
  if (auto* j = built()) {
    float stiffness = 0, damping = 0;
    b2LinearStiffness(stiffness, damping, frequency_, dampingRatio_, j->GetBodyA(), j->GetBodyB());
    j->SetStiffness(stiffness);
    j->SetDamping(damping);
    j->GetBodyB()->SetAwake(true);
  }
}

b2Joint* TargetJoint2D::Create(b2World& w, b2Body* ground, b2Body* own) {
  b2Vec2 anchorWorld = own->GetWorldPoint(OwnToBody(anchor_));
  if (!Accepts(IsFinite(anchorWorld), "TargetJoint2D build")) return nullptr;
  if (autoConfigureTarget_) target_ = FromB2(anchorWorld);
  b2MouseJointDef d;
  d.bodyA = ground;
  d.bodyB = own;
  d.target = anchorWorld;  // fixes the anchor on the body
  d.maxForce = maxForce_;
  b2LinearStiffness(d.stiffness, d.damping, frequency_, dampingRatio_, ground, own);
  auto* j = static_cast<b2MouseJoint*>(w.CreateJoint(&d));
  j->SetTarget(ToB2(target_));
  return j;
}

}  // namespace ry
