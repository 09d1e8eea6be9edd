// A person on the real physics world: standing, going limp when held, poses, clothes, blood.
#include "content/catalogue.h"
#include "objects/layer_disclosure.h"
#include "person_fixture.h"

using namespace ry;
using ry::testing::PersonTest;
using MA = ScriptEvent::MouseAction;

// Ten seconds is 600 steps, long enough for a slow loss of balance to show. One touching foot is
// enough, but a single broken or torn part fails the test.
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

// Stepping moves a stored index that wraps at both ends of the seven names: from 0 back to 6, on
// to 0 again, then to 1. PlayPose shows a pose by name without moving that index, so the step
// after Sit lands on 2.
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
  // Shades are compared inside one person, since the base colour differs between people. The front
  // layer is the lightest, the middle 0.1 below it and the back 0.2 below it, while alpha has to
  // stay at 1. The tolerance only absorbs float rounding, so a channel cut off at zero would show
  // up as a wrong step.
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
  Human* h = Spawn(0);
  Seconds(2);
  BodyPart* chest = Part(h, "Chest");
  Vec2 at = At(chest) + Vec2{0, 0.1f};
  Mouse(MA::Down, at);
  Step();
  ASSERT_TRUE(h->IsGrabbedByTool);
  // The pointer rises 2 units in 60 steps, about 0.03 a step. Moving it there in one step would be
  // a yank, and a fast enough yank tears limbs off.
  for (int i = 1; i <= 60; ++i) {  // lifted smoothly over a second
    Mouse(MA::Move, at + Vec2{0, 2.0f * static_cast<float>(i) / 60});
    Step();
  }
  Seconds(1);
  // Every part has to be at or under the option's value, so one part that keeps its full influence
  // fails the test.
  for (BodyPart* p : h->GetComponentsInChildren<BodyPart>())
    EXPECT_LE(p->Influence, OptionsPanel::BodyPartMovementWhenGrabbed) << p->name() << " goes limp";
  // The hips start at a height of 1 when a person is spawned standing, so 1.5 can't be reached
  // without a real lift.
  EXPECT_GT(At(Part(h, "Hips")).y, 1.5f) << "lifted";
  Mouse(MA::Up, at + Vec2{0, 2});
  Step();
  EXPECT_FALSE(h->IsGrabbedByTool);
  Seconds(6);
  EXPECT_GT(At(Part(h, "Head")).y, At(Part(h, "Hips")).y + 0.4f) << "stands again";
  EXPECT_FALSE(h->IsDead);
}

namespace {
// The flag is a pointer to a member, so the same walk over the parts can collect the broken ones
// or the torn-off ones.
std::vector<std::string> Names(Human* h, bool BodyPart::*flag) {
  std::vector<std::string> out;
  for (BodyPart* p : h->GetComponentsInChildren<BodyPart>(true))
    if (p->*flag) out.push_back(p->name());
  return out;
}
// True as soon as one name is in both lists; an empty list of names gives false.
bool Any(const std::vector<std::string>& names, std::initializer_list<const char*> of) {
  for (const std::string& n : names)
    for (const char* o : of)
      if (n == o) return true;
  return false;
}
}  // namespace

// Lying down turns the hips a quarter turn in the pose: the person lies on its back within
// two seconds and stays there, still and unhurt, facing either way, and stands up again.
TEST_F(PersonTest, LyingDownItLiesStillAndUnhurtFacingEitherWayThenStandsAgain) {
  for (bool left : {false, true}) {
    SCOPED_TRACE(left ? "facing left" : "facing right");
    Human* h = Spawn(0);
    Seconds(1);
    if (left) h->Flip();
    Seconds(1);
    const float blood = h->CurrentBlood;
    h->PlayPose("Lie Down");
    Seconds(2);
    BodyPart* head = Part(h, "Head");
    BodyPart* hips = Part(h, "Hips");
    const Vec2 lay = At(hips);
    float highest = 0;
    for (int i = 0; i < 8 * 60; ++i) {
      Step();
      highest = std::max({highest, At(head).y, At(hips).y});
    }
    EXPECT_LT(highest, 0.4f) << "head and hips stay on the ground from 2 s to 10 s";
    EXPECT_LT((At(hips) - lay).Magnitude(), 0.05f) << "and lie still";
    EXPECT_NEAR(At(head).y, At(hips).y, 0.15f) << "lying level";
    EXPECT_EQ(h->CurrentBlood, blood) << "no blood lost to its own knocks";
    EXPECT_TRUE(Names(h, &BodyPart::IsBroken).empty()) << ::testing::PrintToString(Names(h, &BodyPart::IsBroken));
    h->PlayPose("Empty");
    Seconds(5);
    EXPECT_GT(At(head).y, At(hips).y + 0.4f) << "stands again";
    scene.Destroy(h->gameObject());
    Step();
  }
}

TEST_F(PersonTest, FallsBruiseFromSixUnitsAndBreakLegsFromTheTopOfTheView) {
  struct Case {
    float height;
    bool legsBroken;
  };
  // The spawn height is 1 plus the fall, because a root at 1 already puts the feet just above the
  // ground. The leg check works both ways: at 6 no thigh or shin may break, at 16 and 40 at least
  // one must.
  for (Case c : {Case{6, false}, Case{16, true}, Case{40, true}}) {
    SCOPED_TRACE(c.height);
    Human* h = Spawn(0, 1 + c.height);
    // The listeners keep a reference to this iteration's counter, so the person has to be
    // destroyed before the iteration ends. That also clears the spot where the next one is
    // spawned.
    int hard = 0;
    for (BodyPart* p : h->GetComponentsInChildren<BodyPart>())
      p->GetComponent<LayerDisclosure>()->OnDisclose.Add([&](int level, Vec2) { hard += level >= 2; });
    Seconds(4);
    std::vector<std::string> broken = Names(h, &BodyPart::IsBroken);
    EXPECT_GT(hard, 0) << "the landing bruises";
    EXPECT_EQ(Any(broken, {"Front Thigh", "Back Thigh", "Front Shin", "Back Shin"}), c.legsBroken)
        << ::testing::PrintToString(broken);
    EXPECT_FALSE(h->IsDead);
    EXPECT_TRUE(Names(h, &BodyPart::IsTornOff).empty());
    scene.Destroy(h->gameObject());
    Step();
  }
}

// Put down inside a crate, or several in one spot at once, people are shoved apart by the
// physics: that breaks nothing. Once clear, a fall breaks their legs as hard as ever.
TEST_F(PersonTest, PutDownInsideACrateOrEachOtherTheyLandUnhurtYetLaterFallsStillBreak) {
  scene.Instantiate(content::MakeCrateTemplate(scene), {0, 0.5f, 0}, 0);  // where the legs come
  Step();
  std::vector<Human*> people{Spawn(0, 1.2f)};
  // All six share the point (4, 1.2) and the last comes 20 frames after the first, so they overlap
  // while the earlier ones are still being pushed out.
  for (int i = 0; i < 6; ++i) {  // tapped in one spot, four frames apart
    people.push_back(Spawn(4, 1.2f));
    Steps(4);
  }
  Seconds(4);
  for (Human* h : people) {
    EXPECT_TRUE(Names(h, &BodyPart::IsBroken).empty())
        << "person " << (h == people.front() ? "in the crate" : "in the heap") << ": "
        << ::testing::PrintToString(Names(h, &BodyPart::IsBroken));
    EXPECT_FALSE(h->IsDead);
  }
  Human* h = people.front();
  // Moving the root lifts the whole person by 40 units. The 4 units to the left take the fall
  // clear of the crate and the heap, onto bare ground.
  h->transform()->SetPosition(h->transform()->position() + Vec3{-4, 40, 0});
  Seconds(5);
  EXPECT_FALSE(Names(h, &BodyPart::IsBroken).empty()) << "a fall of 40 units breaks bones";
}

namespace {
// The first scene's stack of two crates on the playground's ground, alone in a scene.
struct CrateStack : PersonTest {
  void TestBody() override {}
  CrateStack() {
    GameObject* crate = content::MakeCrateTemplate(scene);
    scene.Instantiate(crate, {-4, 1, 0}, 0);
    scene.Instantiate(crate, {-4.2f, 2.6f, 0}, 10);
    Seconds(2);
  }
};
}  // namespace

// Put down half inside the stack, a person is shoved out at several units a second: it comes
// down tipped over on the ground, or stands beside the stack with an arm bent round a crate
// until it springs free. All that is part of being put down, and it breaks nothing.
TEST(PutDownInTheCrateStack, PeopleShovedOutLandUnhurt) {
  for (Vec2 at : {Vec2{-4.4f, 1.8f}, Vec2{-4.2f, 1.8f}, Vec2{-4.2f, 0.8f}, Vec2{-3.6f, 1.4f}}) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<float>{at.x, at.y}));
    CrateStack stack;
    Human* h = stack.Spawn(at.x, at.y);
    stack.Seconds(3);
    EXPECT_TRUE(Names(h, &BodyPart::IsBroken).empty()) << ::testing::PrintToString(Names(h, &BodyPart::IsBroken));
  }
}

TEST_F(PersonTest, AnOrdinaryDragCarriesAPersonWholeAViolentYankTearsOneLimb) {
  struct Case {
    float speed;  // the pointer reaches it within a tenth of a second
    size_t torn;
  };
  // Speeds are in units per second. The count of torn parts is exact, so at 80 a yank that tears
  // two parts fails just like one that tears none.
  for (Case c : {Case{10, 0}, Case{20, 0}, Case{80, 1}}) {
    SCOPED_TRACE(c.speed);
    Human* h = Spawn(-6);
    Seconds(1.5f);
    Vec2 p = At(Part(h, "Chest")) + Vec2{0, 0.1f};
    Mouse(MA::Down, p);
    Step();
    // The speed grows by a sixth of its top value each step and is full after six steps, which is
    // 0.1 s. At 80 the pointer then moves 80 / 60, about 1.33 units a step, rising a tenth of
    // that. The ramp keeps the slower drags from starting with a jolt.
    for (float v = 0; p.x < 8;) {
      v = std::min(c.speed, v + c.speed / 6);
      p += Vec2{v / 60, v * 0.1f / 60};
      Mouse(MA::Move, p);
      Step();
    }
    Mouse(MA::Up, p);
    Seconds(2);
    EXPECT_EQ(Names(h, &BodyPart::IsTornOff).size(), c.torn) << ::testing::PrintToString(Names(h, &BodyPart::IsTornOff));
    EXPECT_FALSE(h->IsDead);
    scene.Destroy(h->gameObject());
    Step();
  }
}

TEST_F(PersonTest, OnlyLosingOrWoundingTheHeadKillsAtOnce) {
  struct Case {
    const char* part;
    bool tearOff;  // else an open wound
    bool kills;
  };
  // Losing the chest or the navel kills just as losing the head does, but an open wound on the
  // chest does not. Each case gets a fresh person, as death and injuries would carry over.
  for (Case c : {Case{"Head", true, true}, Case{"Head", false, true}, Case{"Chest", true, true},
                 Case{"Navel", true, true}, Case{"Chest", false, false}, Case{"Front Upper Arm", true, false},
                 Case{"Back Thigh", true, false}}) {
    SCOPED_TRACE(std::string(c.part) + (c.tearOff ? " torn off" : " wounded"));
    Human* h = Spawn(0);
    Step();
    BodyPart* p = Part(h, c.part);
    if (c.tearOff) p->TearOff();
    else p->AddOpenWound(p->gameObject(), At(p));
    // Only one step passes between the injury and the check, so a death that comes later, for
    // instance from bleeding, does not count here.
    Step();
    EXPECT_EQ(h->IsDead, c.kills);
    scene.Destroy(h->gameObject());
    Step();
  }
}

TEST_F(PersonTest, AHardFlingIntoAWallWoundsBleedsAndBreaksBones) {
  GameObject* wall = scene.CreateObject("Wall");
  wall->SetLayer(Layers::kEnvironment);
  // The wall is 1 wide around x = 9, so its near face is at 8.5. It reaches from y = -1 to 11,
  // which leaves no gap at the ground.
  wall->transform()->SetPosition({9, 5, 0});
  wall->AddComponent<BoxCollider2D>()->SetSize({1, 12});
  // Broken bones are added up over both speeds and checked after the loop, so one fling may break
  // fewer than two. Impacts and blood loss are checked for each fling.
  int brokenBones = 0;
  for (float speed : {25.0f, 40.0f}) {
    SCOPED_TRACE(speed);
    Human* h = Spawn(-6);
    int hard = 0;
    for (BodyPart* p : h->GetComponentsInChildren<BodyPart>())
      p->GetComponent<LayerDisclosure>()->OnDisclose.Add([&](int level, Vec2) { hard += level >= 2; });
    Seconds(1.5f);
    Vec2 p = At(Part(h, "Chest")) + Vec2{0, 0.1f};
    Mouse(MA::Down, p);
    Step();
    // The loop ends on the first step at or past x = 5. At 40 units a second a step is 0.67, so
    // the release comes at 5.67 at the latest, still about 2.8 short of the wall.
    for (float v = 0; p.x < 5;) {  // speeding up within a tenth of a second, let go 3.5 from the wall
      v = std::min(speed, v + speed / 6);
      p += Vec2{v / 60, v * 0.05f / 60};
      Mouse(MA::Move, p);
      Step();
    }
    Mouse(MA::Up, p);
    Seconds(3);
    EXPECT_GE(hard, 5) << "grade 2 and 3 impacts";
    EXPECT_LT(h->CurrentBlood, h->initialAmountOfBlood() * 0.97f) << "bleeds";
    EXPECT_FALSE(h->IsDead);
    brokenBones += static_cast<int>(Names(h, &BodyPart::IsBroken).size());
    scene.Destroy(h->gameObject());
    Step();
  }
  EXPECT_GE(brokenBones, 2) << "breaks bones";
}
