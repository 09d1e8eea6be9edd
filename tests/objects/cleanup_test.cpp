// Cleanup: stains fade and debris shrinks after the delay, are gone a duration later,
// stay when automatic removal was off at their creation, and wait while time stands still.
#include "objects/janitor.h"
#include "options/options_panel.h"
#include "platform/render/render.h"
#include "support/game_fixture.h"

using namespace ry;
using ry::testing::GameTest;

namespace {

// Makes fresh stains and debris from templates and watches them through Ref handles, which turn
// false once the object is destroyed. The schedule comes from static options, so each test sets
// these before creating the object they should apply to.
struct CleanupTest : GameTest {
  CleanupTest() { OptionsPanel::RestoreDefaultValues(); }
  ~CleanupTest() override { OptionsPanel::RestoreDefaultValues(); }

  Ref<GameObject> Stain() {
    GameObject* t = scene.CreateTemplate("Stain");
    // The alpha starts at 0.8 and not 1, so a fade that began from full opacity would show up as a
    // jump.
    t->AddComponent<SpriteRenderer>(Sprites::Square())->color = {1, 0, 0, 0.8f};
    t->AddComponent<FadeAndDestroy>();
    return scene.Instantiate(t, {0, 0, 0}, 0);
  }
  Ref<GameObject> Debris() {
    GameObject* t = scene.CreateTemplate("Debris");
    t->transform()->SetLocalScale({2, 2, 1});
    t->AddComponent<ShrinkAndDestroy>();
    return scene.Instantiate(t, {0, 0, 0}, 0);
  }
  static float Alpha(const Ref<GameObject>& go) { return go->GetComponent<SpriteRenderer>()->color.a; }
  // Adding 0.5 rounds to the nearest frame; without it a product such as 4.9 * 60 could fall just
  // below 294 and lose one.
  void Seconds(float s) { Steps(static_cast<int>(s * 60 + 0.5f)); }
};

}  // namespace

TEST_F(CleanupTest, AStainStartsFadingAfterTheDelayAndIsGoneADurationLater) {
  Ref<GameObject> stain = Stain();
  Seconds(4.9f);
  EXPECT_FLOAT_EQ(Alpha(stain), 0.8f) << "waiting";
  Seconds(0.6f);  // 0.4 s into the fade
  ASSERT_TRUE(stain);
  EXPECT_GT(Alpha(stain), 0.5f);
  EXPECT_LT(Alpha(stain), 0.7f);
  Seconds(0.55f);
  EXPECT_FALSE(stain) << "gone about a second after the fade began";
}

TEST_F(CleanupTest, DebrisShrinksOnTheGarbageSchedule) {
  OptionsPanel::GarbageRemovingDelay = 2;
  Ref<GameObject> debris = Debris();
  Seconds(2.5f);
  ASSERT_TRUE(debris);
  // The delay of 2 s has passed and half of the one-second shrink is done, so the scale of 2 has
  // come down to about 1.
  EXPECT_NEAR(debris->transform()->localScale().x, 1.0f, 0.1f) << "halfway through the shrink";
  Seconds(0.55f);
  EXPECT_FALSE(debris);
}

TEST_F(CleanupTest, WithAutomaticRemovalOffAtCreationStainsAndDebrisStay) {
  OptionsPanel::RemoveStainsAutomatically = false;
  OptionsPanel::RemoveGarbageAutomatically = false;
  Ref<GameObject> stain = Stain(), debris = Debris();
  // Both options are on again before any frame runs. The objects must keep the setting from their
  // creation; reading it later would remove them within the ten seconds.
  OptionsPanel::RemoveStainsAutomatically = true;
  OptionsPanel::RemoveGarbageAutomatically = true;
  Seconds(10);
  ASSERT_TRUE(stain);
  ASSERT_TRUE(debris);
  EXPECT_FLOAT_EQ(Alpha(stain), 0.8f);
  EXPECT_FLOAT_EQ(debris->transform()->localScale().x, 2.0f);
}

TEST_F(CleanupTest, WithADurationOfZeroTheStainGoesRightAfterTheDelay) {
  OptionsPanel::StainRemovingDuration = 0;
  Ref<GameObject> stain = Stain();
  // This is three frames past the delay of 5 s, which leaves no room for a fade.
  Seconds(5.05f);
  EXPECT_FALSE(stain);
}

TEST_F(CleanupTest, NothingHappensWhileTimeIsStopped) {
  Ref<GameObject> fading = Stain();
  Seconds(5.5f);
  float halfFaded = Alpha(fading);
  ASSERT_LT(halfFaded, 0.8f);
  Time::SetTimeScale(0);
  // One that would go in its very first step: no delay, no duration.
  OptionsPanel::StainRemovingDelay = 0;
  OptionsPanel::StainRemovingDuration = 0;
  Ref<GameObject> instant = Stain();
  // Frames keep running for twenty seconds' worth of steps, but at time scale 0 neither the
  // half-faded stain nor the one with no delay may move on.
  Seconds(20);
  ASSERT_TRUE(fading);
  ASSERT_TRUE(instant);
  EXPECT_FLOAT_EQ(Alpha(fading), halfFaded);
  Time::SetTimeScale(1);
  // Stopping time only postpones the cleanup: the half-faded stain finishes and the instant one
  // goes once the clock runs again.
  Seconds(1);
  EXPECT_FALSE(fading);
  EXPECT_FALSE(instant);
}
