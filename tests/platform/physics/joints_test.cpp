// Joints: limits, springs, welds, sliding, and breaking under force.
#include "physics_fixture.h"

using namespace ry;
using ry::testing::PhysicsTest;

namespace {
// The break handler copies what it needs while the joint still exists, because the joint is gone
// by the end of that frame. The saved broken pointer may be compared later but must not be
// followed.
struct BreakWatcher : Component {
  RY_COMPONENT(BreakWatcher)
 public:
  int breaks = 0;
  Joint2D* broken = nullptr;
  Rigidbody2D* connectedSeen = nullptr;
  bool jointStillReadable = false;
  void OnJointBreak2D(Joint2D* j) override {
    ++breaks;
    broken = j;
    connectedSeen = j->connectedBody();
    jointStillReadable = j->joint() != nullptr;
  }
};

// A heavy arm hanging from a static anchor by a hinge at its left end.
struct Arm {
  GameObject* anchor;
  GameObject* arm;
  HingeJoint2D* hinge;
};
}  // namespace

// The arm is 2 wide and centred at x = 1, so its left end, local (-1, 0), sits at (0, 5), exactly
// on the anchor's centre. The hinge therefore starts without stretch and at angle 0, which has to
// lie between lower and upper or the first steps would snap the arm into range.
static Arm MakeArm(PhysicsTest& t, float lower, float upper) {
  Arm a;
  a.anchor = t.Box("Anchor", {0, 5}, {0.2f, 0.2f});
  // Box gives a dynamic body by default. Kinematic keeps gravity and the arm's pull from moving
  // the anchor, so the pivot stays at (0, 5).
  a.anchor->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
  a.arm = t.Box("Arm", {1, 5}, {2, 0.2f});
  a.hinge = a.arm->AddComponent<HingeJoint2D>();
  a.hinge->SetConnectedBody(a.anchor->GetComponent<Rigidbody2D>());
  a.hinge->SetAnchor({-1, 0});
  a.hinge->SetUseLimits(true);
  a.hinge->SetLimits({lower, upper});
  return a;
}

TEST_F(PhysicsTest, HingeKeepsItsLimits) {
  Arm a = MakeArm(*this, -30, 10);
  Run(2);
  EXPECT_NEAR(a.hinge->jointAngle(), -30, 1.0f) << "gravity swings it down to the lower limit";
  // The arm starts level, so its rotation equals the joint angle, but the transform reads it as a
  // positive turn: 360 - 30 = 330.
  EXPECT_NEAR(a.arm->transform()->rotation(), 330, 1.0f);
  Vec2 pivot = a.arm->transform()->TransformPoint({-1, 0, 0}).xy();
  EXPECT_NEAR(pivot.x, 0, 0.02f);
  EXPECT_NEAR(pivot.y, 5, 0.02f);
  // The arm has been resting on its limit, so this also checks that a change made to a settled
  // joint reaches the simulation. Straight down is -90.
  a.hinge->SetUseLimits(false);
  Run(2);
  EXPECT_LT(a.hinge->jointAngle(), -60) << "without limits it hangs down";
}

TEST_F(PhysicsTest, HingeBreaksAboveItsBreakForceAndReportsIt) {
  Arm weak = MakeArm(*this, -30, 10);
  auto* watcher = weak.arm->AddComponent<BreakWatcher>();
  weak.hinge->SetBreakForce(5);  // the arm weighs ~9.8 N
  // The raw hinge pointer dangles once the joint breaks. The Ref turns false instead, which makes
  // the check after the run possible.
  Ref<HingeJoint2D> weakRef(weak.hinge);

  GameObject* anchor2 = Box("Anchor2", {10, 5}, {0.2f, 0.2f});
  anchor2->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
  GameObject* arm2 = Box("Arm2", {11, 5}, {2, 0.2f});
  auto* strong = arm2->AddComponent<HingeJoint2D>();
  strong->SetConnectedBody(anchor2->GetComponent<Rigidbody2D>());
  strong->SetAnchor({-1, 0});
  // A uniform arm released level loads its hinge with at most 2.5 times its weight, at the bottom
  // of the swing. That is about 24.5 N here, so 50 holds while the other hinge's 5 does not.
  strong->SetBreakForce(50);
  // This second watcher also shows that a break is not reported to objects other than the one
  // whose joint broke.
  auto* calm = arm2->AddComponent<BreakWatcher>();

  Run(0.5f);
  EXPECT_EQ(watcher->breaks, 1);
  EXPECT_TRUE(watcher->jointStillReadable) << "the joint is readable inside the callback";
  EXPECT_EQ(watcher->connectedSeen, weak.anchor->GetComponent<Rigidbody2D>());
  EXPECT_FALSE(weakRef) << "the broken joint is gone at the end of the frame";
  // The arm's centre is 1 from the pivot, so at the -30 limit it would hang at 5 - sin(30) = 4.5.
  // Anything lower means the hinge has let go.
  EXPECT_LT(weak.arm->transform()->position().y, 4.5f) << "the arm falls free";
  EXPECT_EQ(calm->breaks, 0);
  EXPECT_NEAR(arm2->transform()->TransformPoint({-1, 0, 0}).y, 5, 0.05f);
}

TEST_F(PhysicsTest, MirroredHingeMeasuresMirroredAngles) {
  // Bent past a quarter turn, the two bodies' mirrored angles lie more than half a turn
  // from their old ones: the bend must still read the same, not a whole turn off.
  for (float bend : {15.0f, 120.0f}) {
    SCOPED_TRACE(bend);
    GameObject* root = scene.CreateObject("Root");
    GameObject* anchor = Box("Anchor", {0, 5}, {0.2f, 0.2f}, true, root->transform());
    anchor->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
    GameObject* arm = Box("Arm", {1, 5}, {2, 0.2f}, true, root->transform());
    // Without gravity the arm turns only when the test turns it, so the angles can be compared
    // closely.
    arm->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    // Starting at 20 rather than 0 separates the joint angle, measured from the first placement,
    // from the arm's rotation in the world.
    arm->transform()->SetLocalRotation(20);
    auto* hinge = arm->AddComponent<HingeJoint2D>();
    hinge->SetConnectedBody(anchor->GetComponent<Rigidbody2D>());
    scene.Tick(0.02f);
    EXPECT_NEAR(hinge->jointAngle(), 0, 0.01f) << "the angle counts from the placement at creation";
    arm->GetComponent<Rigidbody2D>()->SetRotation(20 + bend);
    scene.Tick(0.02f);
    EXPECT_NEAR(hinge->jointAngle(), bend, 0.5f);
    // Flipping x on the shared parent mirrors both bodies at once. A world rotation r becomes -r,
    // so the bend changes sign although nothing has moved relative to anything else.
    root->transform()->SetLocalScale({-1, 1, 1});
    scene.Tick(0.02f);
    EXPECT_NEAR(hinge->jointAngle(), -bend, 0.5f);
    // The mirrored rotation is 360 - (20 + bend): 325 for a bend of 15 and 220 for a bend of 120.
    // In the second case the arm goes from 140 to -140, a jump of 280.
    EXPECT_NEAR(arm->transform()->rotation(), 340 - bend, 0.5f);
    // Both bends share one scene, so this pair has to go before the next one is placed on the same
    // spot.
    scene.Destroy(root);
    scene.Tick(0.02f);
  }
}

TEST_F(PhysicsTest, TargetJointPullsTheAnchorToTheTarget) {
  GameObject* crate = Box("Crate", {0, 0}, {1, 1});
  auto* tj = crate->AddComponent<TargetJoint2D>();
  tj->SetAutoConfigureTarget(false);
  tj->SetAnchor({0.5f, 0});
  tj->SetFrequency(5);
  tj->SetTarget({3, 4});
  Run(3);
  // The spring holds the middle of the crate's right edge, not its centre, so that is the point to
  // compare with the target.
  Vec2 a = crate->transform()->TransformPoint({0.5f, 0, 0}).xy();
  EXPECT_NEAR(a.x, 3, 0.1f);
  EXPECT_NEAR(a.y, 4, 0.2f) << "hangs just below the target";
}

TEST_F(PhysicsTest, FixedJointWeldsAndBreaks) {
  Ground();
  GameObject* a = Box("A", {0, 3}, {1, 1});
  GameObject* b = Box("B", {1, 3.5f}, {1, 1});
  auto* weld = b->AddComponent<FixedJoint2D>();
  weld->SetConnectedBody(a->GetComponent<Rigidbody2D>());
  Run(2);
  // Measuring in A's own frame cancels any fall, slide or tilt of the pair. The starting offset is
  // (1, 3.5 - 3) = (1, 0.5), and a rigid weld must keep it.
  Vec3 d = a->transform()->InverseTransformPoint(b->transform()->position());
  EXPECT_NEAR(d.x, 1, 0.02f) << "B keeps its place relative to A, however the pair lands";
  EXPECT_NEAR(d.y, 0.5f, 0.02f);
  // The watcher and the break force come after the landing, so the impact on the ground cannot
  // count as the break.
  auto* watcher = b->AddComponent<BreakWatcher>();
  weld->SetBreakForce(100);
  // The boxes are equal, so the weld has to pass about half of the 20 on to A. Within one frame of
  // 1/60 s that is about 10 * 60 = 600 N, far above 100.
  b->GetComponent<Rigidbody2D>()->AddForce({0, 20}, ForceMode2D::Impulse);
  Run(0.1f);
  EXPECT_EQ(watcher->breaks, 1);
}

TEST_F(PhysicsTest, SliderTranslatesAlongTheOwnAxisAndBrakesWithItsMotor) {
  GameObject* body = Box("Body", {0, 0}, {1, 1});
  body->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
  GameObject* blade = Box("Blade", {0, 0}, {1, 0.1f});
  auto* rb = blade->GetComponent<Rigidbody2D>();
  rb->SetGravityScale(0);
  auto* slider = blade->AddComponent<SliderJoint2D>();
  slider->SetConnectedBody(body->GetComponent<Rigidbody2D>());
  scene.Tick(0.02f);
  // The y half of this push must be cancelled by the joint. The x half carries the blade about
  // 0.25 in the 15 frames that follow, hence a reading below -0.2.
  rb->SetVelocity({1, 1});  // pushed forward along its x axis: deeper reads negative
  Run(0.25f);
  EXPECT_LT(slider->jointTranslation(), -0.2f);
  EXPECT_NEAR(blade->transform()->position().y, 0, 1e-3f) << "sliding only along its axis";
  slider->SetUseMotor(true);
  slider->SetMotor({0, 1000});
  Run(0.25f);
  EXPECT_NEAR(rb->velocity().Magnitude(), 0, 0.05f) << "a motor at speed 0 brakes";
}

TEST_F(PhysicsTest, JointOnADestroyedConnectedBodyDoesNotPinToTheWorld) {
  Arm a = MakeArm(*this, -30, 10);
  Run(0.2f);
  scene.Destroy(a.anchor);
  Run(0.5f);
  // Hanging straight down from (0, 5) would put the centre at y = 4, so a lower reading cannot
  // come from any hinge still pinned at that point.
  EXPECT_LT(a.arm->transform()->position().y, 4) << "falls instead of hanging from thin air";
}

// Springs changed on a live joint take effect at once and keep what the joint holds.
TEST_F(PhysicsTest, SpringsChangedOnALiveJointTakeEffectWithoutLettingGo) {
  GameObject* held = Box("Held", {0, 0}, {1, 1});
  auto* grab = held->AddComponent<TargetJoint2D>();
  grab->SetAutoConfigureTarget(false);
  grab->SetTarget({2, 0});
  grab->SetFrequency(1);
  Run(0.3f);
  float slow = held->transform()->position().x;
  grab->SetFrequency(8);  // stiffer: catches up quickly, still toward the same target
  Run(1);
  EXPECT_GT(held->transform()->position().y, -0.5f) << "held up against gravity by the stiffer spring";
  EXPECT_NEAR(held->transform()->position().x, 2, 0.1f);
  EXPECT_GT(held->transform()->position().x, slow);

  GameObject* base = Box("Base", {5, 0}, {1, 1});
  base->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
  GameObject* beam = Box("Beam", {6, 0}, {1, 0.2f});
  auto* weld = beam->AddComponent<FixedJoint2D>();
  weld->SetConnectedBody(base->GetComponent<Rigidbody2D>());
  // This is the point (5.5, 0) on the base's right face. The beam's weight acts half a unit away
  // from it, so a soft weld lets the beam droop by turning.
  weld->SetAnchor({-0.5f, 0});  // held at its near end
  Run(1);
  EXPECT_NEAR(beam->transform()->position().y, 0, 0.02f) << "rigid: the beam does not sag";
  weld->SetFrequency(0.5f);
  weld->SetDampingRatio(0.1f);
  Run(0.5f);
  EXPECT_LT(beam->transform()->position().y, -0.1f) << "a soft weld lets the beam sag, even after it fell asleep";
  // A beam that had let go would fall about 1.2 in half a second, so staying within 1 tells
  // sagging from falling.
  EXPECT_LT(Vec2::Distance(beam->transform()->position().xy(), {6, 0}), 1.0f) << "still welded";

  GameObject* axle = Box("Axle", {10, 0}, {0.2f, 0.2f});
  axle->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
  GameObject* tyre = Ball("Tyre", {10, 0}, 0.3f);
  auto* wheel = tyre->AddComponent<WheelJoint2D>();
  wheel->SetConnectedBody(axle->GetComponent<Rigidbody2D>());
  // Only the middle value differs between the two settings. The tyre starts at the axle's centre,
  // so its y reads directly as the sag.
  wheel->SetSuspension({1, 0.5f, 90});  // soft: sags far under its weight
  Run(3);
  float soft = tyre->transform()->position().y;
  wheel->SetSuspension({1, 8, 90});
  Run(2);
  float stiff = tyre->transform()->position().y;
  EXPECT_LT(soft, -0.5f);
  EXPECT_GT(stiff, -0.05f) << "a stiffer suspension lifts the wheel back toward its axle";
  EXPECT_NEAR(tyre->transform()->position().x, 10, 1e-3f) << "still on its axis";
}
