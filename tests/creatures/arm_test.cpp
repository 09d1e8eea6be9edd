// Aiming on the real physics world: an arm turns its three segments to the goal without the
// pose, uses the held item once when it gets there, turns the person round for a goal
// behind it, follows a moving body, and waits for an item when the hand is empty.
#include "hand_fixture.h"

using namespace ry;
using ry::testing::CountingItem;
using ry::testing::HoldTest;
using MA = ScriptEvent::MouseAction;

namespace {

struct AimTest : HoldTest {
  Human* person = nullptr;
  CountingItem* stick = nullptr;

  // A standing person holding a stick in its front hand.
  void Armed(float x = 0, bool turnedLeft = false) {
    person = Spawn(x);
    Seconds(1);
    if (turnedLeft) {
      person->Flip();
      Seconds(1);
    }
    stick = Stick({x + 2, 3});
    Give(FrontHand(person), stick);
    Seconds(0.5f);
  }
  Vec2 Shoulder() const { return FrontArm(person)->transform()->position().xy(); }
  void PointAt(Vec2 world) {
    Mouse(MA::Move, world);
    Step();
  }
  // Frames until the item is used (-1 if not within `frames`).
  int FramesUntilUsed(int frames) {
    for (int i = 1; i <= frames; ++i) {
      Step();
      if (stick->uses > 0) return i;
    }
    return -1;
  }
  std::vector<BodyPart*> Segments() const {
    return {Part(person, "Front Upper Arm"), Part(person, "Front Forearm"), Part(person, "Front Hand")};
  }
};

float AngleBetween(Vec2 a, Vec2 b) { return std::fabs(Vec2::SignedAngle(a, b)); }
// Where an item points: its local x, the other way when it is mirrored.
Vec2 Pointing(const Item* item) {
  Vec2 right = item->transform()->right();
  return item->transform()->lossyScale().x < 0 ? right * -1.0f : right;
}

}  // namespace

TEST_F(AimTest, AnAimTurnsTheArmToItsGoalWithoutThePoseAndUsesTheItemOnce) {
  Armed();
  Vec2 goal = Shoulder() + Vec2{2, 1};
  PointAt(goal);
  Arm* arm = FrontArm(person);
  arm->Aim();
  EXPECT_TRUE(arm->isAiming());
  EXPECT_EQ(arm->target(), nullptr) << "empty space: a fixed point";
  EXPECT_FALSE(Part(person, "Front Upper Arm")->hingeJoint()->useLimits()) << "the shoulder turns freely";
  for (BodyPart* p : Segments()) EXPECT_FALSE(p->CopyPoseReferenceRotation) << p->name();
  EXPECT_TRUE(Part(person, "Back Upper Arm")->CopyPoseReferenceRotation) << "the other arm keeps to the pose";

  int frames = FramesUntilUsed(60);
  ASSERT_GT(frames, 0) << "the goal is reached";
  EXPECT_LE(frames, 30) << "within half a second";
  EXPECT_LT(AngleBetween(Pointing(stick), goal - Shoulder()), 20) << "the item points at the goal";
  EXPECT_FALSE(arm->isAiming());
  for (BodyPart* p : Segments()) EXPECT_TRUE(p->CopyPoseReferenceRotation) << p->name() << " back to the pose";
  EXPECT_TRUE(Part(person, "Front Upper Arm")->hingeJoint()->useLimits());
  Seconds(1);
  EXPECT_EQ(stick->uses, 1) << "one aim, one use";
  EXPECT_FALSE(Part(person, "Front Upper Arm")->IsBroken);
}

TEST_F(AimTest, AGoalMoreThan0_75BehindTheShoulderTurnsThePersonRoundAndItsShoulderLimitsWithIt) {
  struct Case {
    bool startsLeft;
    float dx, dy;
    bool turns;
  };
  for (Case c : {Case{false, -2, 0.5f, true}, Case{false, -0.3f, 2, false}, Case{false, 2, 0.5f, false},
                 Case{true, 2, 0.5f, true}, Case{true, 0.3f, 2, false}}) {
    SCOPED_TRACE(::testing::Message() << (c.startsLeft ? "facing left" : "facing right") << ", goal " << c.dx
                                    << " beside the shoulder");
    Armed(0, c.startsLeft);
    JointAngleLimits2D before = Part(person, "Front Upper Arm")->hingeJoint()->limits();
    Vec2 goal = Shoulder() + Vec2{c.dx, c.dy};
    PointAt(goal);
    FrontArm(person)->Aim();
    EXPECT_GT(FramesUntilUsed(90), 0);
    EXPECT_LT(AngleBetween(Pointing(stick), goal - Shoulder()), 25) << "the item points at the goal";
    EXPECT_EQ(person->IsTurnedToLeft, c.startsLeft != c.turns);
    HingeJoint2D* shoulder = Part(person, "Front Upper Arm")->hingeJoint();
    EXPECT_TRUE(shoulder->useLimits());
    // Turned round, the limits are mirrored as a turn on foot mirrors them.
    EXPECT_FLOAT_EQ(shoulder->limits().min, c.turns ? -before.max : before.min);
    EXPECT_FLOAT_EQ(shoulder->limits().max, c.turns ? -before.min : before.max);
    EXPECT_EQ(stick->uses, 1);
    scene.Destroy(person->gameObject());
    Step();
  }
}

TEST_F(AimTest, AnAimAtABodyFollowsItAndAnAimNearScenerySticksToThePoint) {
  Armed();
  GameObject* crate = Box(Shoulder() + Vec2{2.5f, 0}, 1);
  auto* rb = crate->GetComponent<Rigidbody2D>();
  rb->SetBodyType(BodyType::Kinematic);
  rb->SetVelocity({0, 3});
  PointAt(crate->transform()->position().xy());
  Arm* arm = FrontArm(person);
  arm->Aim();
  ASSERT_EQ(arm->target(), crate);
  Vec2 onCrate = crate->transform()->position().xy();
  for (int i = 0; i < 60 && arm->isAiming(); ++i) {
    Step();
    if (arm->isAiming()) onCrate = crate->transform()->position().xy();
    if (arm->isAiming()) {
      // The goal is taken before each physics step; the crate rises 0.06 in one.
      EXPECT_LT((arm->goalPoint().xy() - onCrate).Magnitude(), 0.065f) << "frame " << i;
    }
  }
  EXPECT_EQ(stick->uses, 1);
  EXPECT_GT(onCrate.y, Shoulder().y + 0.05f) << "the goal rose with the crate";

  // Near the ground, which has no body, the aim is at the point itself.
  Vec2 nearGround{Shoulder().x + 2, 0.1f};
  PointAt(nearGround);
  arm->Aim();
  EXPECT_EQ(arm->target(), nullptr);
  EXPECT_LT((arm->goalPoint().xy() - nearGround).Magnitude(), 1e-4f);
}

TEST_F(AimTest, AnAimAtABodyAheadNeverTurnsThePersonRoundBeforeItsFirstPhysicsStep) {
  Armed(3);
  GameObject* crate = Box({5.5f, 1.2f}, 1);
  crate->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
  Arm* arm = FrontArm(person);
  // Some frames take no physics step: aim at each of six frames in a row so one does.
  for (int phase = 0; phase < 6; ++phase) {
    PointAt(crate->transform()->position().xy());
    arm->Aim();
    EXPECT_LT((arm->goalPoint().xy() - crate->transform()->position().xy()).Magnitude(), 1e-4f);
    Step();
    EXPECT_FALSE(person->IsTurnedToLeft) << "phase " << phase;
    Steps(29);  // with the two frames above, the next aim comes one frame later in the cycle of six
  }
  EXPECT_EQ(stick->uses, 6);
}

TEST_F(AimTest, AnAimWithAnEmptyHandWaitsAndCompletesOnceAnItemIsInIt) {
  person = Spawn(0);
  Seconds(1);
  PointAt(Shoulder() + Vec2{-2, 0.5f});
  Arm* arm = FrontArm(person);
  arm->Aim();
  Seconds(1);
  EXPECT_TRUE(arm->isAiming()) << "still in progress";
  EXPECT_FALSE(person->IsTurnedToLeft) << "an empty hand turns nobody round";
  stick = Stick({2, 3});
  Give(FrontHand(person), stick);
  EXPECT_GT(FramesUntilUsed(90), 0);
  EXPECT_TRUE(person->IsTurnedToLeft);
  EXPECT_FALSE(arm->isAiming());
}

TEST_F(AimTest, ABrokenShoulderKeepsItsWidenedLimitsWhileAiming) {
  Armed();
  BodyPart* upper = Part(person, "Front Upper Arm");
  upper->Break();
  JointAngleLimits2D widened = upper->hingeJoint()->limits();
  PointAt(Shoulder() + Vec2{2, 1});
  FrontArm(person)->Aim();
  EXPECT_TRUE(upper->hingeJoint()->useLimits());
  FramesUntilUsed(90);
  EXPECT_TRUE(upper->hingeJoint()->useLimits());
  EXPECT_FLOAT_EQ(upper->hingeJoint()->limits().min, widened.min);
  EXPECT_FLOAT_EQ(upper->hingeJoint()->limits().max, widened.max);
}
