// Panning keeps the grabbed world point under the pointer; zoom stays within its bounds and
// keeps the point under the pointer (between the fingers) where it is; the start view and
// the pan area leave room for the toolbar.
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "support/game_fixture.h"

using namespace ry;
using ry::testing::GameTest;
using MA = ScriptEvent::MouseAction;

namespace {
struct CameraTest : GameTest {
  CameraTest() { AddTools(); }
  Vec2 CameraXY() const { return camera->transform()->position().xy(); }
  Vec2 UnderScreen(Vec2 s) const { return camera->ScreenToWorldPoint({s.x, s.y, 0}).xy(); }
  void FingerAt(int id, TouchPhase phase, Vec2 screen) {
    script.Add(frame, ScriptEvent::Touch(id, phase, ScriptPoint::Screen(screen.x, screen.y)));
  }
  void Wheel(float notches) {
    script.Add(frame, ScriptEvent::Wheel(notches));
    Step();
  }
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
  // This is read through the camera after it has moved. The point under the new pixel can match
  // the old one only if the camera shifted by exactly the pointer's way, in the opposite
  // direction.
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
  // Without gravity the crate stays at the origin, under the press that follows.
  crate->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Step();
  MouseScreen(MA::Down, ToScreen({0, 0}));
  Steps(2);
  MouseScreen(MA::Move, {100, 100});
  Steps(2);
  EXPECT_NEAR(CameraXY().x, 0, 1e-4f);
  MouseScreen(MA::Up, {100, 100});
  Step();
  // With the grab tool off the press no longer takes hold of a body, so the drag goes to the
  // camera. The pointer moves left from the middle of the view, which sends the camera right, to a
  // positive x.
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
  // The fingers are 600 pixels apart. If the drag kept the first finger's anchor while reading the
  // second one's position, the view would jump by that distance.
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
  // The turns go on after the bound is reached, so the size must stop exactly there and not swing
  // around it. The way back takes more turns because it starts from the far end.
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
  // The size is set before the fingers are placed, since UnderScreen converts pixels with the
  // current zoom. The gap then grows from 100 to 500 pixels around the same middle, x = 650.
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
  // The selector comes on between the press and the first move, so a pan that is already armed has
  // to give way.
  DeletePanel::IsUsingSelector = true;
  MouseScreen(MA::Move, {700, 500});
  Step();
  EXPECT_EQ(CameraXY(), Vec2(0, 0));
  DeletePanel::IsUsingSelector = false;
  // No release has been sent, so the button is still down when the camera tool goes off.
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
  // Each round presses at the middle again, so the pans add up although the pointer never leaves
  // the screen. Press, move and release each get a step of their own.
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
  // The signs differ so that one run tests the largest x and the smallest y.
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
  // The camera is far above the ground here, and without gravity the crate stays in view until it
  // is grabbed.
  crate->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Step();
  MouseScreen(MA::Down, {640, 360});
  Step();
  MouseScreen(MA::Move, {900, 200});
  Steps(30);
  EXPECT_TRUE(Grabber::HasGrabbedSomething());
  Vec2 p = crate->transform()->position().xy();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  // The pointer ends 260 pixels right of the middle. At a size of 13.5 the 720 pixels of height
  // show 27 units, so that is about 9.75 units, well over the 1 asked for.
  EXPECT_GT(p.x, edge.x + 1) << "the crate follows the pointer";
  MouseScreen(MA::Up, {900, 200});
  Step();
  EXPECT_FALSE(Grabber::HasGrabbedSomething());
}

TEST_F(CameraTest, APressWithTheCameraPutFarAwayByCodeDoesNotEndTheGame) {
  Step();
  // Setting the transform directly goes around the pan limits. At 1e8 neighbouring floats are 8
  // units apart, and 3e38 is so near the largest float that doubling it gives infinity.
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

// Scrolling in on a body near the bottom of the view keeps it under the pointer, notch by
// notch, in the wheel's own steps; so does scrolling out, and scrolling in the middle of a
// pan keeps the dragged point under the pointer too.
TEST_F(CameraTest, TheWheelZoomsTowardThePointer) {
  Ground();  // its top at y = -4, near the bottom of the view
  GameObject* crate = Crate({-3, -3.5f});
  Steps(30);  // the crate settles
  struct Case {
    const char* name;
    Vec2 pointer;  // screen pixels; none: on the crate
    bool panning;
  };
  for (Case c : {Case{"on the crate near the bottom", {-1, -1}, false}, Case{"at the top right", {1200, 40}, false},
                 Case{"in the middle of a pan", {900, 500}, true}}) {
    SCOPED_TRACE(c.name);
    camera->GetComponent<CameraFollow>()->MoveCameraInstantlyToPosition({0, 0});
    camera->orthographicSize = 5;
    Vec2 pointer = c.pointer.x < 0 ? ToScreen(crate->transform()->position().xy()) : c.pointer;
    const Vec2 world = UnderScreen(pointer);
    MouseScreen(c.panning ? MA::Down : MA::Move, pointer);
    Step();
    for (float notch : {1, 1, 1, 1, 1, 1, -1, -1, -1}) {
      const float halfHeight = camera->orthographicSize;
      Wheel(notch);
      EXPECT_FLOAT_EQ(camera->orthographicSize, halfHeight - notch * Camera::kScrollWheelPerNotch)
          << "a notch zooms by the wheel's step";
      EXPECT_LT(Vec2::Distance(ToScreen(world), pointer), 1.0f) << "the point under the pointer moved off it";
    }
    if (c.pointer.x < 0) {
      EXPECT_LT(Vec2::Distance(ToScreen(crate->transform()->position().xy()), pointer), 1.0f);
    }
    MouseScreen(MA::Up, pointer);
    Step();
  }
}

// Two fingers spreading apart while they drift across the screen: the point between them
// stays between them as the view zooms in by the pinch's own steps.
TEST_F(CameraTest, APinchKeepsThePointBetweenTheFingersBetweenThem) {
  InputDevice::SetMobile(true);
  Step();
  Vec2 a{500, 300}, b{640, 340};
  FingerAt(0, TouchPhase::Began, a);
  FingerAt(1, TouchPhase::Began, b);
  Step();
  const Vec2 world = UnderScreen((a + b) * 0.5f);
  for (int i = 0; i < 12; ++i) {
    const float halfHeight = camera->orthographicSize;
    const float before = Vec2::Distance(a, b);
    a = a + Vec2{-4, 1};
    b = b + Vec2{6, 3};
    FingerAt(0, TouchPhase::Moved, a);
    FingerAt(1, TouchPhase::Moved, b);
    Step();
    EXPECT_NEAR(camera->orthographicSize, halfHeight - (Vec2::Distance(a, b) - before) / 60.0f, 1e-4f);
    EXPECT_LT(Vec2::Distance(ToScreen(world), (a + b) * 0.5f), 1.0f) << "frame " << i;
  }
  EXPECT_LT(camera->orthographicSize, 4);
}

// At the pan area's edge a zoom cannot move the camera past it: the point under the pointer
// moves then, and only then.
TEST_F(CameraTest, AtThePanAreasEdgeAZoomLeavesTheCameraOnTheEdge) {
  auto* view = camera->GetComponent<Camera>();
  Step();
  camera->GetComponent<CameraFollow>()->MoveCameraInstantlyToPosition(view->_panAreaMin);
  MouseScreen(MA::Move, {1200, 100});  // zooming out about it would take the camera further left
  Step();
  for (int i = 0; i < 3; ++i) Wheel(-1);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 6.5f);
  EXPECT_FLOAT_EQ(CameraXY().x, view->_panAreaMin.x);
  EXPECT_FLOAT_EQ(CameraXY().y, view->_panAreaMin.y);
}

namespace {
// The game's toolbar as the view sees it: a strip along the left edge of a scaled canvas
// (162 reference pixels wide from the edge, 108 screen pixels in a 1280 x 720 window).
struct ToolbarCameraTest : CameraTest {
  Camera* view = nullptr;
  RectTransform* bar = nullptr;
  static constexpr Bounds2D kPlayground{{-10.8f, -2}, {10.8f, 10}};

  ToolbarCameraTest() {
    view = camera->GetComponent<Camera>();
    bar = ui::CreateElement(ui::CreateCanvas(scene, "Interface"), "Left Panel", {87, 0}, {150, 1040}, {0, 0.5f});
    view->_leftCover = bar;
    Layout();
  }
  void Layout() { scene.Service<UiSystem>().Layout(); }
  void Window(int w, int h) {
    Screen::Set(w, h);
    InputDevice::SetWindowSize(w, h);
    Layout();
  }
  float BarRight() const { return bar->screenRect().right(); }
};
}  // namespace

// The start view shows the whole playground right of the toolbar, its ground along the
// bottom, on wide, usual and narrow windows, and with a wide toolbar; a window too narrow for
// the outermost zoom still lets the player zoom out to see it whole.
TEST_F(ToolbarCameraTest, TheStartViewShowsTheWholeAreaBesideTheToolbar) {
  struct Case {
    int w, h;
    float barWidth;  // reference pixels
  };
  for (Case c : {Case{1280, 720, 150}, Case{2560, 720, 150}, Case{1280, 720, 400}, Case{800, 720, 150},
                 Case{400, 720, 150}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " with a toolbar " + std::to_string(c.barWidth));
    Window(c.w, c.h);
    bar->sizeDelta.x = c.barWidth;
    bar->anchoredPosition.x = 12 + c.barWidth * 0.5f;
    Layout();
    view->_startViewArea = kPlayground;
    view->FrameStartView();
    Step();
    const Vec2 low = ToScreen(kPlayground.min), high = ToScreen(kPlayground.max);
    EXPECT_GE(low.x, BarRight() - 0.5f) << "the left of the playground is under the toolbar";
    EXPECT_LE(high.x, static_cast<float>(c.w) + 0.5f) << "the right of the playground is off screen";
    EXPECT_GE(high.y, -0.5f) << "the top of the area is off screen";
    EXPECT_LE(low.y, static_cast<float>(c.h) + 0.5f) << "the ground is off screen";
    EXPECT_NEAR((low.x + high.x) * 0.5f, (BarRight() + static_cast<float>(c.w)) * 0.5f, 0.5f)
        << "the playground sits in the middle beside the toolbar";
    const float framed = camera->orthographicSize;
    Wheel(-1);
    EXPECT_FLOAT_EQ(camera->orthographicSize, std::max(framed, std::min(framed + 0.5f, view->_zoomMaxBound)))
        << "zooming out goes on at least as far as the start view";
  }
}

// A toolbar that grows (the interface size applied) or a window resized before the player
// touches the view frames it again; once the player has moved it, it stays theirs.
TEST_F(ToolbarCameraTest, TheStartViewFollowsTheToolbarUntilThePlayerMovesTheView) {
  view->_startViewArea = kPlayground;
  view->FrameStartView();
  Step();
  bar->sizeDelta.x = 300;
  bar->anchoredPosition.x = 162;
  Steps(2);
  EXPECT_GE(ToScreen(kPlayground.min).x, BarRight() - 0.5f) << "framed again beside the wider toolbar";
  Window(1000, 720);
  Steps(2);
  EXPECT_LE(ToScreen(kPlayground.max).x, 1000.5f) << "framed again in the narrower window";
  MouseScreen(MA::Down, {600, 200});
  Step();
  MouseScreen(MA::Move, {500, 250});
  Step();
  MouseScreen(MA::Up, {500, 250});
  Step();
  const Vec2 moved = CameraXY();
  const float zoom = camera->orthographicSize;
  Window(1280, 720);
  bar->sizeDelta.x = 150;
  bar->anchoredPosition.x = 87;
  Steps(2);
  EXPECT_EQ(CameraXY(), moved);
  EXPECT_EQ(camera->orthographicSize, zoom);
}

// Panned as far as it goes either way, the pan area's edge sits in the middle of the view
// beside the toolbar, not in the middle of the window behind it.
TEST_F(ToolbarCameraTest, AFarPanStopsWithTheAreasEdgeInTheMiddleBesideTheToolbar) {
  Step();
  const float middle = (BarRight() + 1280) * 0.5f;
  for (float edge : {view->_panAreaMin.x, view->_panAreaMax.x}) {
    SCOPED_TRACE(edge);
    DragMany(*this, {edge < 0 ? 600.0f : -600.0f, 0}, 100);
    EXPECT_NEAR(ToScreen({edge, 0}).x, middle, 0.5f);
  }
}
