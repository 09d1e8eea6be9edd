// Panning keeps the grabbed world point under the pointer; zoom stays within its bounds.
#include "support/game_fixture.h"

using namespace ry;
using ry::testing::GameTest;
using MA = ScriptEvent::MouseAction;

namespace {
struct CameraTest : GameTest {
  CameraTest() { AddTools(); }
  Vec2 CameraXY() const { return camera->transform()->position().xy(); }
  Vec2 UnderScreen(Vec2 s) const { return camera->ScreenToWorldPoint({s.x, s.y, 0}).xy(); }
};
}  // namespace

TEST_F(CameraTest, DragOverEmptySceneKeepsThePointUnderThePointer) {
  Step();
  Vec2 start{400, 300};
  Vec2 worldAtStart = UnderScreen(start);
  MouseScreen(MA::Down, start);
  Step();
  MouseScreen(MA::Move, {700, 500});
  Step();
  Vec2 worldNow = UnderScreen({700, 500});
  EXPECT_NEAR(worldNow.x, worldAtStart.x, 1e-3f);
  EXPECT_NEAR(worldNow.y, worldAtStart.y, 1e-3f);
  EXPECT_NE(CameraXY().x, 0);
  MouseScreen(MA::Up, {700, 500});
  Step();
  Vec2 after = CameraXY();
  MouseScreen(MA::Move, {100, 100});
  Step();
  EXPECT_EQ(CameraXY(), after) << "no pan after the release";
}

TEST_F(CameraTest, NoPanWhileABodyIsHeldButPansWithTheGrabToolOff) {
  GameObject* crate = Crate({0, 0});
  crate->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Step();
  MouseScreen(MA::Down, ToScreen({0, 0}));
  Steps(2);
  MouseScreen(MA::Move, {100, 100});
  Steps(2);
  EXPECT_NEAR(CameraXY().x, 0, 1e-4f);
  MouseScreen(MA::Up, {100, 100});
  Step();
  LeftPanel::GrabToolSelected = false;
  MouseScreen(MA::Down, ToScreen({0, 0}));
  Step();
  MouseScreen(MA::Move, {100, 100});
  Step();
  EXPECT_GT(CameraXY().x, 1) << "the same press now pans";
}

TEST_F(CameraTest, SecondFingerTakesOverWithoutAJump) {
  InputDevice::SetMobile(true);
  Step();
  Finger(0, TouchPhase::Began, UnderScreen({300, 300}));
  Step();
  Finger(1, TouchPhase::Began, UnderScreen({900, 300}));
  Step();
  Finger(0, TouchPhase::Ended, UnderScreen({300, 300}));
  Step();
  Vec2 before = CameraXY();
  Step();  // the second finger is now the first: the drag re-bases on it
  EXPECT_NEAR(CameraXY().x, before.x, 1e-3f);
  EXPECT_NEAR(CameraXY().y, before.y, 1e-3f);
}

TEST_F(CameraTest, ZoomStaysWithinItsBounds) {
  Step();
  for (int i = 0; i < 40; ++i) {
    script.Add(frame, ScriptEvent::Wheel(-1));  // backwards: zoom out
    Step();
  }
  EXPECT_FLOAT_EQ(camera->orthographicSize, 13.5f);
  for (int i = 0; i < 60; ++i) {
    script.Add(frame, ScriptEvent::Wheel(1));
    Step();
  }
  EXPECT_FLOAT_EQ(camera->orthographicSize, 1.0f);
  // Pinch: spreading two fingers zooms in, closing them zooms out, always within bounds.
  InputDevice::SetMobile(true);
  camera->orthographicSize = 5;
  Finger(0, TouchPhase::Began, UnderScreen({600, 360}));
  Finger(1, TouchPhase::Began, UnderScreen({700, 360}));
  Step();
  Finger(0, TouchPhase::Moved, UnderScreen({400, 360}));
  Finger(1, TouchPhase::Moved, UnderScreen({900, 360}));
  Step();
  EXPECT_LT(camera->orthographicSize, 5);
  EXPECT_GE(camera->orthographicSize, 1);
}

TEST_F(CameraTest, OtherToolsStopThePan) {
  Step();
  MouseScreen(MA::Down, {400, 300});
  Step();
  DeletePanel::IsUsingSelector = true;
  MouseScreen(MA::Move, {700, 500});
  Step();
  EXPECT_EQ(CameraXY(), Vec2(0, 0));
  DeletePanel::IsUsingSelector = false;
  LeftPanel::CameraToolSelected = false;
  MouseScreen(MA::Move, {100, 500});
  Step();
  EXPECT_EQ(CameraXY(), Vec2(0, 0)) << "switching the camera tool off stops a pan at once";
}

namespace {
// Drags the view by `screenDelta` pixels per drag, `drags` times (the scene moves with the
// pointer, so dragging left moves the camera right).
void DragMany(CameraTest& t, Vec2 screenDelta, int drags) {
  Vec2 from{640, 360};
  for (int i = 0; i < drags; ++i) {
    t.MouseScreen(MA::Down, from);
    t.Step();
    t.MouseScreen(MA::Move, from + screenDelta);
    t.Step();
    t.MouseScreen(MA::Up, from + screenDelta);
    t.Step();
  }
}
}  // namespace

TEST_F(CameraTest, AFarPanStopsAtTheEdgeOfThePanArea) {
  auto* view = camera->GetComponent<Camera>();
  Step();
  struct Way {
    const char* name;
    Vec2 drag;      // screen pixels per drag
    Vec2 expected;  // the edge the camera ends on
  };
  for (Way w : {Way{"right", {-600, 0}, {view->_panAreaMax.x, 0}}, Way{"left", {600, 0}, {view->_panAreaMin.x, 0}},
                Way{"up", {0, 600}, {0, view->_panAreaMax.y}}, Way{"down", {0, -600}, {0, view->_panAreaMin.y}}}) {
    SCOPED_TRACE(w.name);
    camera->GetComponent<CameraFollow>()->MoveCameraInstantlyToPosition({0, 0});
    DragMany(*this, w.drag, 200);  // thousands of units' worth of dragging
    Vec2 at = CameraXY();
    if (w.expected.x != 0) { EXPECT_FLOAT_EQ(at.x, w.expected.x); }
    if (w.expected.y != 0) { EXPECT_FLOAT_EQ(at.y, w.expected.y); }
    // Dragging back moves it back at once: nothing piled up past the edge.
    DragMany(*this, w.drag * -0.1f, 1);
    EXPECT_LT(Vec2::Distance(CameraXY(), at), 1.0f);
    EXPECT_GT(Vec2::Distance(CameraXY(), at), 0.5f);
  }
}

TEST_F(CameraTest, FollowingStopsAtTheEdgeToo) {
  auto* view = camera->GetComponent<Camera>();
  GameObject* runaway = scene.CreateObject("Runaway");
  runaway->transform()->SetPosition({1e9f, -1e9f, 0});
  Step();
  camera->GetComponent<CameraFollow>()->AddCameraTarget(runaway);
  Steps(120);
  EXPECT_FLOAT_EQ(CameraXY().x, view->_panAreaMax.x);
  EXPECT_FLOAT_EQ(CameraXY().y, view->_panAreaMin.y);
}

TEST_F(CameraTest, APressAfterAFarPanAndAZoomGrabsWithoutTrouble) {
  Ground();
  Step();
  DragMany(*this, {-900, 500}, 300);
  for (int i = 0; i < 30; ++i) {
    script.Add(frame, ScriptEvent::Wheel(-1));  // all the way out
    Step();
  }
  Vec2 edge = CameraXY();
  EXPECT_FLOAT_EQ(edge.x, camera->GetComponent<Camera>()->_panAreaMax.x);
  // A crate under the middle of the view, grabbed and dragged there.
  GameObject* crate = Crate(edge);
  crate->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Step();
  MouseScreen(MA::Down, {640, 360});
  Step();
  MouseScreen(MA::Move, {900, 200});
  Steps(30);
  EXPECT_TRUE(Grabber::HasGrabbedSomething());
  Vec2 p = crate->transform()->position().xy();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_GT(p.x, edge.x + 1) << "the crate follows the pointer";
  MouseScreen(MA::Up, {900, 200});
  Step();
  EXPECT_FALSE(Grabber::HasGrabbedSomething());
}

TEST_F(CameraTest, APressWithTheCameraPutFarAwayByCodeDoesNotEndTheGame) {
  Step();
  for (float far : {1e8f, 1e12f, 3e38f}) {
    SCOPED_TRACE(far);
    camera->transform()->SetPosition({far, far, -10});
    camera->orthographicSize = 13.5f;
    GameObject* crate = Crate({far, far});
    MouseScreen(MA::Down, {640, 360});
    Step();
    MouseScreen(MA::Move, {700, 300});
    Steps(3);
    MouseScreen(MA::Up, {700, 300});
    Step();
    EXPECT_FALSE(Grabber::HasGrabbedSomething());
    scene.Destroy(crate);
    Step();
  }
}
