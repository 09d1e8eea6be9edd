// The grab tool on the real physics world: springs per finger, carrying while time stands
// still, continuous collision while held.
#include "interaction/grab_indicator.h"
#include "support/game_fixture.h"

using namespace ry;
using ry::testing::GameTest;
using MA = ScriptEvent::MouseAction;

namespace {
// The constructor adds the tools, so a Grabber is in the scene before the first frame. Each test
// scripts pointer events, steps so that they are read, and then looks at the joint in a finger's
// slot, at the static grab state and at the body's collision mode.
struct GrabberTest : GameTest {
  GrabberTest() { AddTools(); }
};
}  // namespace

TEST_F(GrabberTest, GrabNearAnEdgeAnchorsThereDragsAndReleases) {
  GameObject* crate = Crate({0, 0});
  // Without gravity the crate still sits at the origin when the press comes, so its local and
  // world coordinates agree and the anchor can be compared with plain numbers.
  crate->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Steps(2);
  auto* rb = crate->GetComponent<Rigidbody2D>();
  ASSERT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Discrete);
  // The crate spans -0.5 to 0.5, so the nearest point to (0.7, 0.1) is (0.5, 0.1). The gap of 0.2
  // is within the mouse's reach of 0.25.
  Mouse(MA::Down, {0.7f, 0.1f});  // 0.2 right of the crate's edge
  Step();
  auto* grabber = scene.FindFirst<Grabber>();
  TargetJoint2D* joint = grabber->JointInSlot(0);
  ASSERT_NE(joint, nullptr);
  EXPECT_NEAR(joint->anchor().x, 0.5f, 1e-3f) << "anchored on the nearest edge point";
  EXPECT_NEAR(joint->anchor().y, 0.1f, 1e-3f);
  EXPECT_EQ(Grabber::GrabbedObject(), crate);
  EXPECT_TRUE(Grabber::HasGrabbedSomething());
  // The mode was Discrete before the press, so this change comes from the grab and must be undone
  // by the release below.
  EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Continuous);

  Mouse(MA::Move, {2.5f, 2.1f});
  Steps(60);
  // The anchor is a local point off the crate's centre and the crate may turn as it is pulled, so
  // the anchor is taken to world space first. The centre itself would end about half a unit away
  // from the pointer.
  Vec2 anchorWorld = crate->transform()->TransformPoint({0.5f, 0.1f, 0}).xy();
  EXPECT_NEAR(anchorWorld.x, 2.5f, 0.1f) << "the spring pulls the grabbed point to the pointer";
  EXPECT_NEAR(anchorWorld.y, 2.1f, 0.1f);

  Mouse(MA::Up, {2.5f, 2.1f});
  Step();
  EXPECT_EQ(grabber->JointInSlot(0), nullptr);
  EXPECT_EQ(Grabber::GrabbedObject(), nullptr);
  EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Discrete);
  // The slot, the grabbed object and the mode are settled in the release frame; the overall flag
  // and the removal of the joint component are required one frame later.
  Step();
  EXPECT_FALSE(Grabber::HasGrabbedSomething());
  EXPECT_EQ(crate->GetComponent<TargetJoint2D>(), nullptr) << "the spring is gone";
}

TEST_F(GrabberTest, AContinuousBodyStaysContinuousAndNothingNearGrabsNothing) {
  GameObject* crate = Crate({0, 0});
  auto* rb = crate->GetComponent<Rigidbody2D>();
  rb->SetGravityScale(0);
  // The release has to restore the mode the body had before the grab. A release that simply set
  // Discrete would pass the test above and fail here.
  rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  Mouse(MA::Down, {3, 3});  // empty space
  Step();
  EXPECT_EQ(scene.FindFirst<Grabber>()->JointInSlot(0), nullptr);
  // The button is still down from the press in empty space. Only the press itself looks for a
  // body, so moving to the crate's centre must leave the slot empty.
  Mouse(MA::Move, {0, 0});  // sliding onto the crate does not grab it
  Steps(3);
  EXPECT_FALSE(Grabber::HasGrabbedSomething());
  // The button has to come up before the next Down can count as a new press.
  Mouse(MA::Up, {0, 0});
  Step();
  Mouse(MA::Down, {0.2f, 0});  // inside: anchored at the pointer
  Step();
  ASSERT_NE(scene.FindFirst<Grabber>()->JointInSlot(0), nullptr);
  EXPECT_NEAR(scene.FindFirst<Grabber>()->JointInSlot(0)->anchor().x, 0.2f, 1e-3f);
  Mouse(MA::Up, {0.2f, 0});
  Step();
  EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Continuous);
}

TEST_F(GrabberTest, TwoFingersHoldTwoBodies) {
  InputDevice::SetMobile(true);
  GameObject* a = Crate({-2, 0}, {1, 1}, "A");
  GameObject* b = Crate({2, 0}, {1, 1}, "B");
  for (auto* g : {a, b}) g->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  // The finger's index is also its joint slot: finger 0 fills slot 0 and finger 1 fills slot 1,
  // each in the frame its touch begins.
  Finger(0, TouchPhase::Began, {-2, 0});
  Step();
  Finger(1, TouchPhase::Began, {2, 0});
  Step();
  auto* grabber = scene.FindFirst<Grabber>();
  ASSERT_NE(grabber->JointInSlot(0), nullptr);
  ASSERT_NE(grabber->JointInSlot(1), nullptr);
  EXPECT_EQ(grabber->JointInSlot(0)->gameObject(), a);
  EXPECT_EQ(grabber->JointInSlot(1)->gameObject(), b);
  // The fingers move in opposite directions, so springs that followed the wrong finger would send
  // the crates to the wrong heights.
  Finger(0, TouchPhase::Moved, {-2, 3});
  Finger(1, TouchPhase::Moved, {2, -3});
  Steps(60);
  EXPECT_NEAR(a->transform()->position().y, 3, 0.15f);
  EXPECT_NEAR(b->transform()->position().y, -3, 0.15f);
  Finger(0, TouchPhase::Ended, {-2, 3});
  Step();
  EXPECT_EQ(grabber->JointInSlot(0), nullptr);
  EXPECT_NE(grabber->JointInSlot(1), nullptr) << "the other finger still holds";
  Finger(1, TouchPhase::Ended, {2, -3});
  Steps(2);
  EXPECT_FALSE(Grabber::HasGrabbedSomething());
}

TEST_F(GrabberTest, WithTimeStoppedADragCarriesTheWholeObjectRigidly) {
  GameObject* person = scene.CreateObject("Person");
  // The depth of 0.5 is there to be lost: the carry is expected to bring the root to depth 0,
  // which a root starting at 0 could not show.
  person->transform()->SetPosition({1, 1, 0.5f});
  GameObject* body = Crate({1, 1}, {1, 1}, "Body");
  body->transform()->SetParent(person->transform());
  // The arm reaches from x = 1.5 to 2.3 and the body from 0.5 to 1.5, so the press at (2, 1) lands
  // on the arm alone. The arm is two levels below the person, which makes the drag climb to the
  // root.
  GameObject* arm = Crate({1.9f, 1}, {0.8f, 0.2f}, "Arm");
  arm->transform()->SetParent(body->transform());
  Steps(1);
  Time::SetTimeScale(0);
  // Taken after time has stopped, so the differences below hold the drag alone and no falling from
  // the step before.
  Vec3 armBefore = arm->transform()->position();
  Mouse(MA::Down, {2, 1});  // on the arm
  Step();
  ASSERT_EQ(Grabber::GrabbedObject(), arm);
  // The grab at (2, 1) lay (1, 0) from the root at (1, 1). Moving to (5, 3) therefore puts the
  // root at (4, 3), a shift of (3, 2) that the arm must share.
  Mouse(MA::Move, {5, 3});
  Steps(3);
  Vec3 root = person->transform()->position();
  EXPECT_NEAR(root.x, 4, 1e-3f) << "pointer minus the offset taken at the grab (1, 0)";
  EXPECT_NEAR(root.y, 3, 1e-3f);
  EXPECT_EQ(root.z, 0) << "the root comes to depth 0";
  Vec3 armAfter = arm->transform()->position();
  EXPECT_NEAR(armAfter.x - armBefore.x, 3, 1e-3f) << "everything moved together";
  EXPECT_NEAR(armAfter.y - armBefore.y, 2, 1e-3f);
  // This asks the physics world and not the transforms, so it fails if the colliders stay behind
  // until time runs again.
  Collider2D* there = PhysicsWorld::Of(scene).OverlapPoint(armAfter.xy());
  EXPECT_TRUE(there && there->gameObject() == arm) << "its body came along";
}

TEST_F(GrabberTest, SwitchingTheToolOffReleasesEverything) {
  InputDevice::SetMobile(true);
  GameObject* a = Crate({-2, 0});
  GameObject* b = Crate({2, 0});
  Finger(0, TouchPhase::Began, {-2, 0});
  Finger(1, TouchPhase::Began, {2, 0});
  Step();
  ASSERT_TRUE(Grabber::HasGrabbedSomething());
  std::vector<GameObject*> unmarked;
  // The hook stores the objects in a local vector captured by reference, so it has to be cleared
  // before this test returns.
  Grabber::UnmarkPerson = [&](GameObject* g) { unmarked.push_back(g); };
  // Both fingers are still down here; the release must come from the tool being switched off,
  // without a touch ending.
  LeftPanel::GrabToolSelected = false;
  Step();
  Grabber::UnmarkPerson = nullptr;
  EXPECT_FALSE(Grabber::HasGrabbedSomething());
  EXPECT_EQ(a->GetComponent<Rigidbody2D>()->collisionDetectionMode(), CollisionDetectionMode::Discrete);
  EXPECT_EQ(b->GetComponent<Rigidbody2D>()->collisionDetectionMode(), CollisionDetectionMode::Discrete);
  EXPECT_EQ(unmarked.size(), 1u) << "only the most recent grab is unmarked; later releases find none";
}

TEST_F(GrabberTest, FingerBeyondTheSlotsIsIgnored) {
  InputDevice::SetMobile(true);
  Crate({0, 0});
  // The finger lands on the middle of the crate, so its index is the only reason for it to grab
  // nothing.
  Finger(12, TouchPhase::Began, {0, 0});
  Step();
  EXPECT_FALSE(Grabber::HasGrabbedSomething());
}

// A fingertip is wider than a mouse pointer: a press 0.4 beside a crate (about 30 pixels at
// this zoom) takes hold with a finger, never with the mouse, and the indicator shows the
// spring from the crate's edge to the finger while it holds.
TEST_F(GrabberTest, AFingerBesideABodyTakesHoldWhereTheMouseWouldNotAndTheHoldIsShown) {
  GameObject* crate = Crate({0, 0});
  crate->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  auto* indicator = scene.FindFirst<Grabber>()->gameObject()->AddComponent<GrabIndicator>();
  auto* grabber = scene.FindFirst<Grabber>();
  EXPECT_FLOAT_EQ(Grabber::TouchGrabRadius(), 0.5f) << "5% of a 10-unit-high view";
  // The crate's edge is at 0.5, so the gap is 0.4: beyond the mouse's 0.25 but within the finger's
  // 0.5.
  Mouse(MA::Down, {0.9f, 0});
  Step();
  EXPECT_EQ(grabber->JointInSlot(0), nullptr) << "the mouse keeps its 0.25";
  Mouse(MA::Up, {0.9f, 0});
  Step();

  // The same point is pressed again as a touch, so the larger reach is the only thing that can
  // make the difference.
  InputDevice::SetMobile(true);
  Finger(0, TouchPhase::Began, {0.9f, 0});
  Step();
  ASSERT_NE(grabber->JointInSlot(0), nullptr);
  EXPECT_EQ(indicator->shownCount(), 1);
  Finger(0, TouchPhase::Ended, {0.9f, 0});
  Step();
  EXPECT_EQ(grabber->JointInSlot(0), nullptr);
  EXPECT_EQ(indicator->shownCount(), 0);

  // A half-height of 1 gives a view 2 units high, and 5% of that is 0.1. This is below the mouse's
  // 0.25, so the lower limit applies.
  camera->orthographicSize = 1;  // zoomed right in: never less than the mouse's reach
  EXPECT_FLOAT_EQ(Grabber::TouchGrabRadius(), Grabber::kGrabRadius);
}
