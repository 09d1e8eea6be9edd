// Body parts of a real person: blood, wounds, broken bones, tearing off, death.
#include "objects/layer_disclosure.h"
#include "person_fixture.h"

using namespace ry;
using ry::testing::PersonTest;

// Exercises a spawned person through its body parts and checks what the person makes of the
// change. Blood lives in the parts: a part's share follows from its sprite's area, the person's
// CurrentBlood is summed from them, and running out of it leads to death. Joints are the other
// route: bending one too far breaks the bone, while tearing a part off opens wounds and takes the
// lower parts out of ConnectedBodyParts. Checks made straight after a call cover what happens
// inside it; those after Step or Seconds cover what the following frames do.
TEST_F(PersonTest, BloodIsSharedBySpriteArea) {
  Human* h = Spawn(0);
  auto parts = h->GetComponentsInChildren<BodyPart>();
  ASSERT_EQ(parts.size(), 16u);
  float areas = 0, sum = 0;
  for (BodyPart* p : parts) {
    Vec2 s = p->GetComponentInChildren<SpriteRenderer>()->bounds().size();
    areas += s.x * s.y;
    // The sixteenth and the factor of 16 cancel, which leaves 5000 times the area: a sprite of 0.2
    // by 0.4 has area 0.08 and holds 400.
    EXPECT_NEAR(p->blood(), 5000.0f / 16 * s.x * s.y * 16, 1e-2f) << p->name();
    sum += p->initialAmountOfBlood();
  }
  EXPECT_NEAR(h->initialAmountOfBlood(), 5000.0f / 16 * 16 * areas, 0.1f);
  EXPECT_NEAR(sum, h->initialAmountOfBlood(), 0.1f);
  EXPECT_NE(h->initialAmountOfBlood(), 5000) << "the option is a density";
}

TEST_F(PersonTest, TwoOpenWoundsDrainFivePerSecondFromEveryPartOfTheGroup) {
  Human* h = Spawn(0);
  Step();
  BodyPart* thigh = Part(h, "Front Thigh");
  thigh->AddOpenWound(thigh->gameObject(), At(thigh));
  thigh->AddOpenWound(thigh->gameObject(), At(thigh));
  std::map<BodyPart*, float> before;
  // Read after both wounds are opened, so that only the steady drain is measured. Five per part
  // and second over 16 parts makes 80 in total, or 40 for each wound.
  for (BodyPart* p : h->GetComponentsInChildren<BodyPart>()) before[p] = p->blood();
  Seconds(1);
  for (auto& [p, b] : before) EXPECT_NEAR(b - p->blood(), 5.0f, 0.05f) << p->name() << ", whatever its size";
}

TEST_F(PersonTest, BleedingOutThroughAWoundKillsOnceAndStopsTheStreams) {
  OptionsPanel::BloodLossPerSecondFromOpenWound = 400;  // a quick bleed; the way is the same
  Human* h = Spawn(0);
  int died = 0, ended = 0;
  h->HasDied.push_back([&] { ++died; });
  Step();
  BodyPart* thigh = Part(h, "Front Thigh");
  thigh->OnBloodEnded.push_back([&] { ++ended; });
  thigh->AddOpenWound(thigh->gameObject(), At(thigh));
  EXPECT_FALSE(h->IsDead) << "a thigh is not vital";
  // Long enough to lose some blood and too short to lose the lot, so death must come from the sum
  // running out, not from the wound being opened.
  Seconds(0.25f);
  EXPECT_FALSE(h->IsDead) << "still bleeding";
  EXPECT_LT(h->CurrentBlood, h->initialAmountOfBlood());
  Seconds(3);
  EXPECT_TRUE(h->IsDead) << "bled out: " << h->CurrentBlood;
  EXPECT_LE(h->CurrentBlood, 0);
  EXPECT_FALSE(h->pose()->activeSelf()) << "the pose skeleton goes";
  EXPECT_GT(ended, 1) << "the blood group ran dry and says so every frame it still bleeds";
  h->Die();
  EXPECT_EQ(died, 1) << "raised once";
}

// A person's parts remember their body, joint and bone, and the person its blood sum,
// between frames: whatever goes or changes under them is followed from the next frame on.
TEST_F(PersonTest, PartsAndBloodFollowWhatIsDestroyedOrSetUnderThem) {
  Human* h = Spawn(-2);
  Human* other = Spawn(2);
  Seconds(0.5f);

  BodyPart* hand = Part(h, "Front Hand");
  const float handBlood = hand->blood();
  const float before = h->CurrentBlood;
  hand->SetBlood(0);  // as a saved person is brought back
  Step();
  EXPECT_NEAR(h->CurrentBlood, before - handBlood, 0.01f);
  h->CurrentBlood = 1;  // written from outside: the sum is taken again
  Step();
  EXPECT_NEAR(h->CurrentBlood, before - handBlood, 0.01f);

  BodyPart* otherHand = Part(other, "Back Hand");
  const float otherBefore = other->CurrentBlood, otherHandBlood = otherHand->blood();
  scene.Destroy(otherHand->gameObject());
  Step();
  Step();
  EXPECT_NEAR(other->CurrentBlood, otherBefore - otherHandBlood, 0.01f) << "a part gone takes its blood with it";

  // A bone of the pose skeleton and a part's own body destroyed: the parts go on without
  // them (the sanitizer build sees any use of either after it is gone).
  BodyPart* forearm = Part(h, "Back Forearm");
  scene.Destroy(forearm->reference());
  // Taken from the other arm, so that the lost bone and the lost body are each met by a different
  // part.
  scene.Destroy(Part(h, "Front Forearm")->rigidBody());
  Seconds(1);
  EXPECT_FALSE(h->IsDead);
  EXPECT_GT(At(Part(h, "Head")).y, At(Part(h, "Hips")).y + 0.4f) << "still standing";
  EXPECT_GT(At(Part(other, "Head")).y, At(Part(other, "Hips")).y + 0.4f) << "still standing";
}

namespace {
// Holds a shin at a chosen bend against its thigh (both bodies kinematic).
struct BendTest : PersonTest {
  Human* h = nullptr;
  BodyPart* shin = nullptr;
  BodyPart* thigh = nullptr;
  // The person is put at height 3 with kinematic bodies, which gravity and joints cannot move, and
  // with the pose no longer copied. The shin's angle is then whatever Bend sets.
  BendTest() {
    h = Spawn(0, 3);
    Step();
    shin = Part(h, "Front Shin");
    thigh = Part(h, "Front Thigh");
    for (BodyPart* p : h->GetComponentsInChildren<BodyPart>()) {
      p->CopyPoseReferenceRotation = false;
      p->rigidBody()->SetBodyType(BodyType::Kinematic);
    }
  }
  // The angle is measured from the thigh, so calls replace each other and do not add up. Two
  // frames are run because a single one may hold no physics step.
  void Bend(float degrees) {
    float t = thigh->rigidBody()->rotation();
    shin->rigidBody()->SetRotation(t + degrees);
    Steps(2);
  }
};
}  // namespace

TEST_F(BendTest, BreaksOnlyWhenBentMoreThanFortyFiveDegreesBeyondItsLimit) {
  // The knee's limits are -150..0: bending forward by 45 is on the edge.
  Bend(44.9f);
  EXPECT_FALSE(shin->IsBroken);
  Bend(45.5f);
  EXPECT_TRUE(shin->IsBroken);
  JointAngleLimits2D l = shin->hingeJoint()->limits();
  // The built limits move out by 45 on each side: -150 - 45 = -195 and 0 + 45 = 45.
  EXPECT_FLOAT_EQ(l.min, -195);
  EXPECT_FLOAT_EQ(l.max, 45) << "widened from the limits it was built with";
}

TEST_F(BendTest, AFlipGivesTheBonesASecondOfGrace) {
  h->Flip();
  EXPECT_TRUE(h->IsTurnedToLeft);
  JointAngleLimits2D l = shin->hingeJoint()->limits();
  // Mirroring swaps and negates the pair: -150..0 becomes 0..150.
  EXPECT_FLOAT_EQ(l.min, 0);
  EXPECT_FLOAT_EQ(l.max, 150) << "the knee's limits mirrored";
  Step();
  Bend(-50);  // beyond the mirrored lower limit by 50
  EXPECT_FALSE(shin->IsBroken) << "within a second of the flip";
  // Nothing moves the kinematic shin meanwhile, so the same bend of -50 is still there when the
  // second runs out, and 50 is more than the 45 allowed.
  Seconds(1.1f);
  EXPECT_TRUE(shin->IsBroken);
}

TEST_F(PersonTest, TearingOffAnUpperArmTakesItsForearmAndHandAlong) {
  Human* h = Spawn(0);
  Step();
  BodyPart* arm = Part(h, "Front Upper Arm");
  BodyPart* chest = Part(h, "Chest");
  float before = 0, armBlood = 0;
  // Summed by hand and not read from CurrentBlood, which is brought up to date in a frame; no
  // frame runs between here and the second sum.
  for (auto& p : h->ConnectedBodyParts) before += p->blood();
  for (const char* n : {"Front Upper Arm", "Front Forearm", "Front Hand"}) armBlood += Part(h, n)->blood();
  arm->TearOff();
  EXPECT_TRUE(arm->IsTornOff && arm->DisconnectedFromHead);
  EXPECT_TRUE(Part(h, "Front Forearm")->DisconnectedFromHead);
  EXPECT_TRUE(Part(h, "Front Hand")->DisconnectedFromHead);
  EXPECT_EQ(arm->transform()->parent(), h->transform()) << "moved under the person's root";
  EXPECT_EQ(Part(h, "Front Hand")->transform()->root(), h->transform()) << "still carrying its lower parts";
  EXPECT_EQ(arm->openWoundsCount(), 1);
  EXPECT_EQ(chest->openWoundsCount(), 1) << "a wound on each side of the joint";
  float after = 0;
  for (auto& p : h->ConnectedBodyParts) after += p->blood();
  EXPECT_NEAR(after, before - armBlood, 1.0f) << "the torn-off parts no longer count";
  // 16 parts less the upper arm, forearm and hand.
  EXPECT_EQ(h->ConnectedBodyParts.size(), 13u);
  EXPECT_FALSE(h->IsDead) << "losing an arm bleeds, it does not kill at once";
}

TEST_F(PersonTest, TearingOffTheHeadKillsAfterTheWoundsAreOpened) {
  Human* h = Spawn(0);
  Step();
  BodyPart* head = Part(h, "Head");
  head->TearOff();
  // No frame has run since TearOff, so both the death and the wounds come from within that call.
  EXPECT_TRUE(h->IsDead);
  EXPECT_EQ(head->openWoundsCount(), 1);
  EXPECT_EQ(Part(h, "Chest")->openWoundsCount(), 1) << "both wounds are opened, dead or not";
}

TEST_F(PersonTest, AJointThatBreaksUnderForceTearsThePartOff) {
  Human* h = Spawn(0);
  Seconds(1);
  BodyPart* hand = Part(h, "Back Hand");
  hand->hingeJoint()->SetBreakForce(0.01f);  // anything breaks it
  Steps(2);
  EXPECT_TRUE(hand->IsTornOff);
  EXPECT_EQ(hand->hingeJoint(), nullptr) << "the engine removed the broken joint";
}

TEST_F(PersonTest, ACopyOfALivePersonStartsWithoutTheOriginalsSubscribers) {
  Human* h = Spawn(0);
  Step();
  int died = 0, bled = 0;
  // Counted before the test adds its own handler, so this is the number a copy should start with.
  size_t own = h->HasDied.size();  // its own hands listen
  h->HasDied.push_back([&] { ++died; });
  Part(h, "Chest")->OnBloodEnded.push_back([&] { ++bled; });
  Human* copy = scene.Instantiate(h->gameObject(), {3, 1, 0}, 0)->GetComponent<Human>();
  ASSERT_NE(copy, h);
  EXPECT_EQ(copy->HasDied.size(), own) << "only the copy's own hands listen";
  OptionsPanel::BloodLossPerSecondFromOpenWound = 1e5;  // the copy bleeds dry at once
  BodyPart* copyChest = nullptr;
  for (BodyPart* p : copy->GetComponentsInChildren<BodyPart>())
    if (p->name() == "Chest") copyChest = p;
  ASSERT_NE(copyChest, nullptr);
  EXPECT_TRUE(copyChest->OnBloodEnded.empty());
  copyChest->AddOpenWound(copyChest->gameObject(), At(copyChest));
  Steps(3);
  EXPECT_TRUE(copy->IsDead);
  EXPECT_EQ(died, 0) << "the copy's death is its own";
  EXPECT_EQ(bled, 0) << "so is its blood running out";
  // Shows that the counter does work: the zero above means the copy never called it, not that the
  // handler was lost.
  h->Die();
  EXPECT_EQ(died, 1);
}

TEST_F(PersonTest, AGradeTwoHitMakesThePartGoLimpAndItRecoversOnTheGround) {
  Human* h = Spawn(0);
  Seconds(2);
  BodyPart* thigh = Part(h, "Front Thigh");
  BodyPart* chest = Part(h, "Chest");
  // The pose strength is scaled by the share of blood left: at 90 percent of its blood a part
  // follows with 0.9 of PoseInfluence.
  float target = h->PoseInfluence * thigh->blood() / thigh->initialAmountOfBlood();
  ASSERT_NEAR(thigh->Influence, target, 0.01f) << "standing, it follows the pose";
  float blood = chest->blood();
  // Raises the hit event by hand with grade 2; the checks before the next Seconds see what its
  // handlers do at once.
  thigh->GetComponent<LayerDisclosure>()->OnDisclose.Raise(2, At(thigh));
  EXPECT_EQ(thigh->Influence, 0) << "limp at once";
  EXPECT_NEAR(chest->Influence, target, 0.02f) << "only the part that was hit";
  EXPECT_LT(chest->blood(), blood) << "a hit costs blood from the whole blood group";
  Seconds(0.25f);
  EXPECT_NEAR(thigh->Influence, 0.25f, 0.03f) << "climbs back at one per second";
  // Three quarters of a second have now passed since the hit, and the climb must have ended at the
  // target and not run past it.
  Seconds(0.5f);
  EXPECT_NEAR(thigh->Influence, target, 0.01f) << "back to the pose strength its blood allows";
  EXPECT_FALSE(h->IsDead);
}
