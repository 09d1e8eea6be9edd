// The camera-follow service on a headless camera: zooming, instant moves and following
// weighted targets, all on real (unscaled) time.
#include <gtest/gtest.h>

#include "platform/camera_follow/camera_follow.h"
#include "platform/core/core.h"
#include "platform/render/ortho_camera.h"

using namespace ry;

namespace {

// Exercises zooming, instant moves and target following by ticking a small scene and reading back
// the camera's position and half-height. SetUp puts an orthographic camera and the follow
// component on one object at depth -10, so each test starts centred on the origin with half-height
// 5 and no targets. A test asks the component for something, lets Seconds run whole frames, then
// compares. Time is static and outlives a test, so SetUp resets it; otherwise a time scale of 0
// set by one test would reach the next.
constexpr float kFrame = 1.0f / 60.0f;

struct Follow : ::testing::Test {
  void SetUp() override {
    Time::Reset();
    Screen::Set(1280, 720);
    GameObject* go = scene.CreateObject("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition({0, 0, -10});
    cam = go->AddComponent<OrthoCamera>();
    cam->orthographicSize = 5;
    follow = go->AddComponent<CameraFollow>();
  }
  // Adding 0.5 before the cast rounds to the nearest frame count; a bare cast would lose a frame
  // whenever the division lands just short. 0.25 s at 1/60 gives 15 ticks, and 0.3 s at 1/20 gives
  // 6.
  void Seconds(float s, float dt = kFrame) {
    for (int n = static_cast<int>(s / dt + 0.5f); n > 0; --n) scene.Tick(dt);
  }
  GameObject* Target(const char* name, Vec2 at) {
    GameObject* t = scene.CreateObject(name);
    t->transform()->SetPosition({at.x, at.y, 0});
    return t;
  }
  Vec3 CameraAt() const { return cam->transform()->position(); }

  Scene scene;
  OrthoCamera* cam;
  CameraFollow* follow;
};

TEST_F(Follow, IsTheScenesSingleInstance) {
  EXPECT_EQ(CameraFollow::Instance(), follow);
  EXPECT_EQ(follow->camera(), cam);
  GameObject* other = scene.CreateObject("Other");
  LogCapture log;
  other->AddComponent<CameraFollow>();
  EXPECT_EQ(CameraFollow::Instance(), follow) << "the first one stays the instance";
  EXPECT_TRUE(log.Contains("second camera follow"));
  // The second component is still alive here, yet it is not promoted: losing the instance leaves
  // none.
  scene.DestroyImmediate(follow->gameObject());
  EXPECT_EQ(CameraFollow::Instance(), nullptr);
}

TEST_F(Follow, ZoomWithoutDurationChangesTheHalfHeightBeforeReturning) {
  follow->Zoom(2, 0, EaseType::EaseInOut);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 7) << "positive amounts zoom out";
  follow->Zoom(-3.5f, 0, EaseType::EaseInOut);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 3.5f);
  // 3.5 - 100 would be -96.5, so the result is held at the minimum.
  follow->Zoom(-100, 0, EaseType::EaseInOut);
  EXPECT_FLOAT_EQ(cam->orthographicSize, CameraFollow::kMinimumHalfHeight) << "never zero or inverted";
}

TEST_F(Follow, EasedZoomReachesItsAmountAfterItsDurationOnRealTime) {
  Time::SetTimeScale(0);  // a paused game still zooms
  follow->Zoom(4, 1.0f, EaseType::EaseInOut);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 5) << "eased: nothing yet";
  Seconds(0.25f);
  float quarter = cam->orthographicSize;
  // The curve is 3t² - 2t³: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625 of the 4 units asked
  // for.
  EXPECT_NEAR(quarter, 5 + 4 * 0.15625f, 1e-3) << "slow start";
  Seconds(0.25f);
  EXPECT_NEAR(cam->orthographicSize, 7, 1e-3);
  // Half way through, the size is 7; this makes it 6, and the eased zoom still owes 2, which ends
  // at 8. An eased zoom that wrote absolute sizes would end at 9 and lose this change.
  follow->Zoom(-1, 0);  // an immediate zoom meanwhile adds on top
  Seconds(0.6f);
  EXPECT_NEAR(cam->orthographicSize, 8, 1e-4);
  float done = cam->orthographicSize;
  Seconds(1.0f);
  EXPECT_EQ(cam->orthographicSize, done) << "nothing more after the duration";
}

TEST_F(Follow, MoveInstantlyKeepsDepthAndLeavesNoDrift) {
  follow->MoveCameraInstantlyToPosition({3, -4});
  EXPECT_EQ(CameraAt(), (Vec3{3, -4, -10}));
  Seconds(0.5f);
  EXPECT_EQ(CameraAt(), (Vec3{3, -4, -10}));
}

TEST_F(Follow, SettlesAtTheInfluenceWeightedCentreOfItsTargets) {
  Time::SetTimeScale(0);  // follows on real time
  GameObject* a = Target("A", {0, 0});
  GameObject* b = Target("B", {10, 4});
  // The two influences are horizontal and vertical, then come the blend time and an offset added
  // to the target's position.
  follow->AddCameraTarget(a, 1, 1, 0, {0, 2});
  follow->AddCameraTarget(b, 3, 1);
  follow->AddCameraTarget(b, 3, 1);  // adding again does not count twice
  ASSERT_EQ(follow->targets().size(), 2u);

  scene.Tick(kFrame);
  Vec3 first = CameraAt();
  EXPECT_GT(first.x, 0);
  EXPECT_LT(first.x, 1) << "it glides, it does not jump";
  Seconds(3);
  // x: (0*1 + 10*3) / 4; y: ((0+2)*1 + 4*1) / 2.
  EXPECT_NEAR(CameraAt().x, 7.5, 1e-3);
  EXPECT_NEAR(CameraAt().y, 3, 1e-3);
  EXPECT_FLOAT_EQ(CameraAt().z, -10);
}

TEST_F(Follow, GlidesTheSameWayAtAnyFrameRate) {
  GameObject* a = Target("A", {12, -6});
  follow->AddCameraTarget(a);
  Seconds(0.3f, 1.0f / 120);
  Vec3 fast = CameraAt();
  // Both runs must start from the same point and cover the same 0.3 s, 36 short frames against 6
  // long ones. Moving a fixed fraction per frame would make them differ.
  follow->MoveCameraInstantlyToPosition({0, 0});
  Seconds(0.3f, 1.0f / 20);
  Vec3 slow = CameraAt();
  // Guards the comparisons below, which a camera that never moved would also pass.
  EXPECT_GT(fast.x, 1);
  EXPECT_NEAR(fast.x, slow.x, 1e-3);
  EXPECT_NEAR(fast.y, slow.y, 1e-3);
}

TEST_F(Follow, RemovingTargetsChangesWhatItFollows) {
  GameObject* a = Target("A", {-2, 0});
  GameObject* b = Target("B", {6, 8});
  GameObject* c = Target("C", {0, -9});
  follow->AddCameraTarget(a);
  follow->AddCameraTarget(b);
  follow->AddCameraTarget(c, 0, 0);  // no influence: does not pull
  Seconds(3);
  // The midpoint of A and B alone: (-2 + 6) / 2 = 2 and (0 + 8) / 2 = 4.
  EXPECT_NEAR(CameraAt().x, 2, 1e-3);
  EXPECT_NEAR(CameraAt().y, 4, 1e-3);

  follow->RemoveCameraTarget(b);
  EXPECT_FALSE(follow->HasTarget(b));
  Seconds(3);
  EXPECT_NEAR(CameraAt().x, -2, 1e-3);
  EXPECT_NEAR(CameraAt().y, 0, 1e-3);

  // A blended removal keeps the target until its influence has faded out.
  follow->RemoveCameraTarget(a, 0.5f);
  // Half of the fade has passed here; the next wait brings the total to 0.75 s, well beyond the
  // 0.5 s asked for.
  Seconds(0.25f);
  EXPECT_TRUE(follow->HasTarget(a));
  Seconds(0.5f);
  EXPECT_FALSE(follow->HasTarget(a));

  follow->RemoveAllCameraTargets();
  EXPECT_TRUE(follow->targets().empty());
  Vec3 stopped = CameraAt();
  c->transform()->SetPosition({50, 50, 0});
  Seconds(1);
  EXPECT_EQ(CameraAt(), stopped) << "with no targets the camera stays put";
}

TEST_F(Follow, ADestroyedTargetDropsOut) {
  GameObject* a = Target("A", {4, 4});
  GameObject* b = Target("B", {-4, -4});
  follow->AddCameraTarget(a);
  follow->AddCameraTarget(b);
  Seconds(1);
  // The follow component is not told about this; it has to notice that its reference went empty.
  // Until then the two targets balance at the origin, so ending at (4, 4) shows that B no longer
  // pulls.
  scene.Destroy(b);
  Seconds(3);
  ASSERT_EQ(follow->targets().size(), 1u);
  EXPECT_EQ(follow->targets()[0].target.get(), a);
  EXPECT_NEAR(CameraAt().x, 4, 1e-3);
  EXPECT_NEAR(CameraAt().y, 4, 1e-3);
}

}  // namespace
