// Pointer sampling and the choice of the body under the pointer.
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "support/game_fixture.h"

using namespace ry;
using ry::testing::GameTest;
using MA = ScriptEvent::MouseAction;

namespace {
// The constructor adds the tools, because several tests check the grab tool along with Input.
// Pointer state is sampled once a frame, so each test scripts an event, steps, and reads what that
// frame saw.
struct PointerTest : GameTest {
  PointerTest() { AddTools(); }
  // A button-sized image in the top-left corner of the screen.
  void Button() {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    canvas->AddComponent<RectTransform>();
    GameObject* b = scene.CreateObject("Button", canvas->transform());
    auto* r = b->AddComponent<RectTransform>();
    // Anchor and pivot both sit at the top left, so the image hangs right and down from the
    // screen's corner and covers the pixel (50, 50) that the tests press.
    r->SetAnchor({0, 1});
    r->pivot = {0, 1};
    r->sizeDelta = {300, 300};
    b->AddComponent<UiImage>();
  }
};
}  // namespace

TEST_F(PointerTest, MousePressFrameIsDownAndHold) {
  MouseScreen(MA::Down, {600, 300});
  Step();
  EXPECT_TRUE(Input::Down() && Input::Hold());
  // No new event is scripted for this frame: Down must end by itself while Hold goes on until the
  // button comes up.
  Step();
  EXPECT_TRUE(!Input::Down() && Input::Hold());
  MouseScreen(MA::Up, {600, 300});
  Step();
  EXPECT_TRUE(Input::Up() && !Input::Hold());
}

TEST_F(PointerTest, TouchValuesFollowTheFirstFingerAndUpLastsOneFrame) {
  InputDevice::SetMobile(true);
  Finger(0, TouchPhase::Began, {0, 0});
  Step();
  EXPECT_TRUE(Input::Down());
  EXPECT_FALSE(Input::Hold()) << "a touch holds from the frame after it began";
  Step();
  EXPECT_TRUE(Input::Hold());
  Finger(1, TouchPhase::Began, {1, 1});
  Step();
  EXPECT_FALSE(Input::Down()) << "a second finger does not press";
  Finger(0, TouchPhase::Ended, {0, 0});
  // Finger 0 lifts in the first of these two frames. Finger 1 leads the list from the next one, so
  // Hold is read after both.
  Step();
  Step();
  EXPECT_TRUE(Input::Hold()) << "the second finger is now first in the list";
  Finger(1, TouchPhase::Ended, {1, 1});
  Step();
  EXPECT_TRUE(Input::Up() && !Input::Down() && !Input::Hold()) << "the lift shows in the frame it ends";
  Step();
  EXPECT_FALSE(Input::Up() || Input::Down() || Input::Hold()) << "and only then: nothing touches";
  Steps(3);
  EXPECT_FALSE(Input::Up());
}

TEST_F(PointerTest, ClosestColliderRules) {
  Ground();
  GameObject* kin = Crate({-3, 0});
  kin->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
  GameObject* a = Crate({2, 0}, {1, 1}, "A");
  GameObject* b = Crate({2, 0}, {1, 1}, "B");  // overlapping A exactly
  for (auto* g : {kin, a, b}) g->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Step();
  Collider2D* underKin = Input::GetClosestCollider({-3, 0}, 0.25f);
  ASSERT_NE(underKin, nullptr);
  EXPECT_EQ(underKin->gameObject(), kin) << "a kinematic body under the point is taken";
  // The crate's right edge is at -2.5, so the point is 0.2 away and inside the radius of 0.25. A
  // dynamic body at that distance would be taken.
  EXPECT_EQ(Input::GetClosestCollider({-2.3f, 0}, 0.25f), nullptr) << "but never one merely within the radius";
  // The crates end at x = 2.5, so the point lies 0.1 outside both. They overlap exactly, which
  // leaves no rule to prefer one, and either is accepted.
  Collider2D* near = Input::GetClosestCollider({2.6f, 0}, 0.25f);
  ASSERT_NE(near, nullptr);
  EXPECT_TRUE(near->gameObject() == a || near->gameObject() == b);
  EXPECT_EQ(Input::GetClosestCollider({0, -4.5f}, 0.25f), nullptr) << "scenery without a body is not a target";
  EXPECT_EQ(Input::GetClosestCollider({0, 3}, 0.25f), nullptr);
  // Seekers are probes: they go at the end of the frame.
  Step();
  EXPECT_EQ(scene.Find("Seeker"), nullptr);
}

TEST_F(PointerTest, EqualDistancesKeepTheQueryOrder) {
  // The crates' inner edges are at -0.1 and 0.1, so the origin is 0.1 from each and the distance
  // cannot decide between them.
  GameObject* a = Crate({-0.6f, 0}, {1, 1}, "A");
  GameObject* b = Crate({0.6f, 0}, {1, 1}, "B");
  for (auto* g : {a, b}) g->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Step();
  // The point lies exactly between them, in neither.
  GameObject* probe = scene.CreateObject("Probe");
  auto* c = probe->AddComponent<CircleCollider2D>();
  c->SetTrigger(true);
  // The radius matches the one given to GetClosestCollider below, so the probe finds the same two
  // crates and shows the order in which the physics query returns them.
  c->SetRadius(0.25f);
  std::vector<Collider2D*> order = c->OverlapCollider();
  // The probe goes at once and not at the end of the frame, so that it cannot turn up in the query
  // being tested.
  scene.DestroyImmediate(probe);
  ASSERT_EQ(order.size(), 2u);
  // On a tie the first collider found has to stay the choice; a comparison that let an equal
  // distance replace it would return order[1].
  EXPECT_EQ(Input::GetClosestCollider({0, 0}, 0.25f), order[0]);
}

TEST_F(PointerTest, NothingIsPickedOverTheInterface) {
  Button();
  // The pixel is converted to a world point so that the crate lies right behind the button, where
  // a press would take it if the interface did not come first.
  Vec2 corner = camera->ScreenToWorldPoint({50, 50, 0}).xy();
  GameObject* crate = Crate(corner);
  crate->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  MouseScreen(MA::Down, {50, 50});
  Step();
  EXPECT_TRUE(Input::IsInputOverUI());
  // The query itself refuses while the pointer is over the interface, so callers other than the
  // grab tool get nothing either.
  EXPECT_EQ(Input::GetClosestCollider(corner, 0.25f), nullptr);
  EXPECT_FALSE(Grabber::HasGrabbedSomething()) << "a press on a button grabs nothing";
}

TEST_F(PointerTest, ATouchGrabIsRefusedWhileTheFirstFingerIsOverTheInterface) {
  InputDevice::SetMobile(true);
  Button();
  GameObject* crate = Crate({2, 0});
  crate->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  // This touch is scripted directly because it needs a screen position, while Finger is given
  // points in the world.
  script.Add(frame, ScriptEvent::Touch(0, TouchPhase::Began, ScriptPoint::Screen(50, 50)));  // on the button
  // This finger is well placed to grab the crate and has a slot of its own; the state of the first
  // finger alone stops it.
  Finger(1, TouchPhase::Began, {2, 0});           // on the crate
  Step();
  EXPECT_TRUE(Input::IsInputOverUI());
  EXPECT_FALSE(Grabber::HasGrabbedSomething()) << "no finger grabs while the first one is on the interface";
  EXPECT_EQ(scene.FindFirst<Grabber>()->JointInSlot(1), nullptr);
}

TEST_F(PointerTest, TheWheelZoomsOnlyOverTheSceneInsideTheWindow) {
  Button();
  Step();
  struct Case {
    const char* where;
    Vec2 screen;
    bool zooms;
  };
  for (Case c : {Case{"over the scene", {640, 360}, true}, Case{"over a button", {50, 50}, false},
                 Case{"left of the window", {-40, 360}, false}, Case{"below the window", {640, 900}, false}}) {
    // Each case starts from the same size, otherwise a zoom from the case before would be taken
    // for one from this case.
    camera->orthographicSize = 5;
    // The pointer is moved a frame before the wheel turns, so its new place is already known when
    // the wheel event is read.
    MouseScreen(MA::Move, c.screen);
    Step();
    script.Add(frame, ScriptEvent::Wheel(1));
    Steps(2);
    // Only a change of size is checked, not its direction or amount.
    EXPECT_EQ(camera->orthographicSize != 5, c.zooms) << c.where << ": " << camera->orthographicSize;
  }
}
