// The animator on a small pose skeleton: states by name, the clip list, playback on
// scaled and unscaled time, and the bone rotations it writes each frame.
#include <gtest/gtest.h>

#include <memory>

#include "platform/anim/anim.h"
#include "platform/core/core.h"

using namespace ry;

namespace {

// Pose
//  +- Hips (rest 5 deg)
//  |   +- Chest
//  |       +- Head
//  +- Arm (rest 10 deg)
// with states Empty (no clip, the default), Wave (loops, 1 s) and Sit (holds, 0.5 s),
// listed in that order so the clip order is not the name order.
struct Skeleton : ::testing::Test {
  void SetUp() override {
    Time::Reset();
    pose = scene.CreateObject("Pose");
    hips = scene.CreateObject("Hips", pose->transform());
    hips->transform()->SetLocalRotation(5);
    chest = scene.CreateObject("Chest", hips->transform());
    head = scene.CreateObject("Head", chest->transform());
    arm = scene.CreateObject("Arm", pose->transform());
    arm->transform()->SetLocalRotation(10);
    arm->transform()->SetLocalPosition({0.5f, 1, 0});

    auto wave = std::make_shared<AnimationClip>("Wave", 1.0f, true);
    wave->SetRotationCurve("Arm", AnimationCurve::Linear(0, 0, 1, 90));
    wave->SetRotationCurve("Head", AnimationCurve::Linear(0, 0, 1, 40));
    auto sit = std::make_shared<AnimationClip>("Sit", 0.5f, false);
    sit->SetRotationCurve("Hips", AnimationCurve::Linear(0, 0, 0.5f, -90));
    sit->SetPositionCurves("Arm", AnimationCurve::Linear(0, 0, 0.5f, 2), AnimationCurve::Constant(0, 0.5f, -1));
    controller = std::make_shared<AnimatorController>();
    controller->AddState("Empty", nullptr);
    controller->AddClip(wave);
    controller->AddClip(sit);

    animator = pose->AddComponent<Animator>(controller);
  }
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) scene.Tick(dt);
  }
  static std::vector<std::string> Names(const std::vector<const AnimationClip*>& clips) {
    std::vector<std::string> out;
    for (auto* c : clips) out.push_back(c->name());
    return out;
  }

  Scene scene;
  GameObject *pose, *hips, *chest, *head, *arm;
  std::shared_ptr<AnimatorController> controller;
  Animator* animator;
};

TEST_F(Skeleton, KnowsItsStatesAndListsTheControllersClipsInOrder) {
  EXPECT_EQ(animator->currentStateName(), "Empty");
  EXPECT_EQ(Names(animator->clips()), (std::vector<std::string>{"Wave", "Sit"}));
  EXPECT_TRUE(animator->HasState("Empty"));
  EXPECT_TRUE(animator->HasState("Sit"));
  EXPECT_FALSE(animator->HasState("sit"));

  animator->Play("Wave");
  LogCapture log;
  animator->Play("Dance");
  EXPECT_TRUE(log.Contains("Dance"));
  EXPECT_EQ(animator->currentStateName(), "Wave") << "an unknown name changes nothing";

  GameObject* bare = scene.CreateObject("Bare");
  auto* none = bare->AddComponent<Animator>();
  EXPECT_EQ(none->currentStateName(), "");
  EXPECT_TRUE(none->clips().empty());
  none->Play("Wave");  // logged, no crash
  Frames(1, 0.1f);
}

TEST_F(Skeleton, PlaySwitchesStateAndStartsItFromTheBeginning) {
  animator->Play("Wave");
  Frames(3, 0.1f);
  EXPECT_NEAR(animator->stateTime(), 0.3f, 1e-5);
  animator->Play("Sit");
  EXPECT_EQ(animator->currentStateName(), "Sit");
  EXPECT_FLOAT_EQ(animator->stateTime(), 0);
  Frames(2, 0.1f);
  animator->Play("Sit");  // the same state again also restarts
  EXPECT_FLOAT_EQ(animator->stateTime(), 0);
  Frames(1, 0.1f);
  EXPECT_NEAR(hips->transform()->localRotation(), 360 - 18, 1e-3);
}

TEST_F(Skeleton, WritesBoneRotationsEveryFrameWrappingOrHoldingTheClip) {
  animator->Play("Wave");
  Frames(1, 0.25f);
  EXPECT_NEAR(arm->transform()->localRotation(), 22.5, 1e-3);
  EXPECT_NEAR(head->transform()->localRotation(), 10, 1e-3) << "bones deeper than children are found";
  EXPECT_NEAR(hips->transform()->localRotation(), 5, 1e-3) << "bones Wave does not animate stay at rest";
  Frames(4, 0.25f);  // 1.25 s: the looping clip has wrapped
  EXPECT_NEAR(arm->transform()->localRotation(), 22.5, 1e-3);

  animator->Play("Sit");
  Frames(8, 0.25f);  // well past its 0.5 s: holds the last frame
  EXPECT_NEAR(hips->transform()->localRotation(), 270, 1e-3);
  EXPECT_NEAR(arm->transform()->localPosition().x, 2, 1e-4);
  EXPECT_NEAR(arm->transform()->localPosition().y, -1, 1e-4);
  EXPECT_NEAR(arm->transform()->localRotation(), 10, 1e-3) << "Sit leaves the arm's angle at rest";

  // The neutral pose brings every animated bone back to where it stood at first.
  animator->Play("Empty");
  Frames(1, 0.1f);
  EXPECT_NEAR(hips->transform()->localRotation(), 5, 1e-3);
  EXPECT_NEAR(arm->transform()->localRotation(), 10, 1e-3);
  EXPECT_NEAR(arm->transform()->localPosition().x, 0.5, 1e-4);
  EXPECT_NEAR(head->transform()->localRotation(), 0, 1e-3);
}

TEST_F(Skeleton, NormalTimeStopsWhilePausedUnscaledTimeKeepsGoing) {
  // A copy of the skeleton (as the pose previews make) runs on real time and binds to
  // its own bones, not the original's.
  GameObject* copy = scene.Instantiate(pose);
  auto* preview = copy->GetComponent<Animator>();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->controller(), controller) << "the controller is shared, not copied";
  preview->updateMode = AnimatorUpdateMode::UnscaledTime;
  preview->Play("Wave");
  animator->Play("Wave");

  Time::SetTimeScale(0);
  Frames(3, 0.1f);
  EXPECT_FLOAT_EQ(animator->stateTime(), 0);
  EXPECT_NEAR(preview->stateTime(), 0.3f, 1e-5);
  EXPECT_NEAR(arm->transform()->localRotation(), 0, 1e-3);
  EXPECT_NEAR(copy->transform()->GetChild(1)->localRotation(), 27, 1e-3);

  Time::SetTimeScale(0.5f);
  preview->speed = 2;
  Frames(2, 0.1f);
  EXPECT_NEAR(animator->stateTime(), 0.1f, 1e-5);
  EXPECT_NEAR(preview->stateTime(), 0.7f, 1e-5);
}

TEST_F(Skeleton, RebindPicksUpBonesAddedLater) {
  auto tail = std::make_shared<AnimationClip>("Tail", 1.0f, true);
  tail->SetRotationCurve("Tail", AnimationCurve::Constant(0, 1, 30));
  controller->AddClip(tail);
  animator->Play("Tail");
  GameObject* bone = scene.CreateObject("Tail", hips->transform());
  Frames(1, 0.1f);
  EXPECT_NEAR(bone->transform()->localRotation(), 30, 1e-3)
      << "a controller change binds again by itself";

  GameObject* late = scene.CreateObject("Tail", pose->transform());
  scene.Destroy(bone);
  Frames(1, 0.1f);  // the cached bone is gone: nothing is written, nothing breaks
  EXPECT_NEAR(late->transform()->localRotation(), 0, 1e-3);
  animator->Rebind();
  Frames(1, 0.1f);
  EXPECT_NEAR(late->transform()->localRotation(), 30, 1e-3);
}

}  // namespace

namespace {

// What the animator keeps between frames (each bone's track, each bone's transform) must
// follow the clip and the skeleton as they change under it.
TEST_F(Skeleton, AClipGainingATrackAndABoneDestroyedWhilePlayingAreFollowed) {
  auto reach = std::make_shared<AnimationClip>("Reach", 1.0f, false);
  reach->SetRotationCurve("Arm", AnimationCurve::Constant(0, 1, 45));
  controller->AddClip(reach);
  animator->Play("Reach");
  Frames(1, 0.1f);
  EXPECT_NEAR(head->transform()->localRotation(), 0, 1e-3) << "Reach leaves the head at rest";

  // The same clip, the controller none the wiser, now turns the head too (a bone Wave binds).
  reach->SetRotationCurve("Head", AnimationCurve::Constant(0, 1, -20));
  Frames(1, 0.1f);
  EXPECT_NEAR(head->transform()->localRotation(), 340, 1e-3) << "a track added to the playing clip is written";
  EXPECT_NEAR(arm->transform()->localRotation(), 45, 1e-3);

  scene.Destroy(head);
  Frames(3, 0.1f);  // written after the bone is gone: nothing is touched (the sanitizer build sees it)
  EXPECT_NEAR(arm->transform()->localRotation(), 45, 1e-3) << "the bones still there are still written";
}

}  // namespace
