// A person on the real physics world: standing, going limp when held, poses, clothes, blood.
#include "person_fixture.h"

using namespace ry;
using ry::testing::PersonTest;
using MA = ScriptEvent::MouseAction;

TEST_F(PersonTest, StandsOnFlatGroundWithItsHeadAboveItsHips) {
  Human* h = Spawn(0);
  Seconds(10);
  BodyPart* head = Part(h, "Head");
  BodyPart* hips = Part(h, "Hips");
  EXPECT_GT(At(head).y, At(hips).y + 0.5f) << "upright after 10 s";
  EXPECT_TRUE(h->frontFoot()->IsTouchingSomething || h->backFoot()->IsTouchingSomething);
  EXPECT_FALSE(h->IsDead);
  for (BodyPart* p : h->GetComponentsInChildren<BodyPart>()) {
    EXPECT_FALSE(p->IsBroken) << p->name();
    EXPECT_FALSE(p->IsTornOff) << p->name();
  }
}

TEST_F(PersonTest, PosesCycleThroughEmptyAndWrapBothWays) {
  Human* h = Spawn(0);
  Step();
  const auto& names = h->poseNames();
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(names[0], "Empty");
  EXPECT_EQ(h->currentPoseName(), "Empty");
  h->PreviousPose();
  EXPECT_EQ(h->currentPoseName(), names.back()) << "from Empty back to the last pose";
  h->NextPose();
  EXPECT_EQ(h->currentPoseName(), "Empty");
  h->NextPose();
  EXPECT_EQ(h->currentPoseName(), "Guard");
  h->PlayPose("Sit");
  h->NextPose();
  EXPECT_EQ(h->currentPoseName(), names[2]) << "continues from its own index, not from the played pose";
}

TEST_F(PersonTest, ClothesDifferBetweenPeopleAndShadeOneAndTwoStepsWithinOne) {
  Human* a = Spawn(-2);
  Human* b = Spawn(2);
  const RandomColorDef& ca = a->GetComponent<RandomColor>()->definition();
  const RandomColorDef& cb = b->GetComponent<RandomColor>()->definition();
  Color front = ca._frontShirtSpriteRenderers[0]->color;
  Color middle = ca._shirtSpriteRenderers[0]->color;
  Color back = ca._backShirtSpriteRenderers[0]->color;
  EXPECT_NEAR(front.r - middle.r, 0.1f, 1e-5f);
  EXPECT_NEAR(front.g - back.g, 0.2f, 1e-5f);
  EXPECT_EQ(back.a, 1);
  EXPECT_NE(front, cb._frontShirtSpriteRenderers[0]->color);
  EXPECT_NEAR(ca._frontPantsSpriteRenderers[0]->color.b - ca._backPantsSpriteRenderers[0]->color.b, 0.1f, 1e-5f);
  EXPECT_NEAR(ca._frontBootSpriteRenderer->color.r - ca._backBootSpriteRenderer->color.r, 0.1f, 1e-5f);
  for (SpriteRenderer* r : a->pose()->GetComponentsInChildren<SpriteRenderer>(true))
    EXPECT_EQ(r->color.a, 0) << "the pose skeleton is invisible";
}

TEST_F(PersonTest, HeldByTheGrabToolItGoesLimpAndStandsAgainAfterRelease) {
  creatures::InstallGrabMarks();
  Human* h = Spawn(0);
  Seconds(2);
  BodyPart* chest = Part(h, "Chest");
  Vec2 at = At(chest) + Vec2{0, 0.1f};
  Mouse(MA::Down, at);
  Step();
  ASSERT_TRUE(h->IsGrabbedByTool);
  for (int i = 1; i <= 60; ++i) {  // lifted smoothly over a second
    Mouse(MA::Move, at + Vec2{0, 2.0f * static_cast<float>(i) / 60});
    Step();
  }
  Seconds(1);
  for (BodyPart* p : h->GetComponentsInChildren<BodyPart>())
    EXPECT_LE(p->Influence, OptionsPanel::BodyPartMovementWhenGrabbed) << p->name() << " goes limp";
  EXPECT_GT(At(Part(h, "Hips")).y, 1.5f) << "lifted";
  Mouse(MA::Up, at + Vec2{0, 2});
  Step();
  EXPECT_FALSE(h->IsGrabbedByTool);
  Seconds(6);
  EXPECT_GT(At(Part(h, "Head")).y, At(Part(h, "Hips")).y + 0.4f) << "stands again";
  EXPECT_FALSE(h->IsDead);
}
