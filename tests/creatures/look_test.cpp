// How people look: five in a row differ in skin, hair and face; a torn-off arm shows meat
// and bone at both ends of its shoulder.
#include <set>
#include <tuple>

#include "creatures/random_look.h"
#include "person_fixture.h"
#include "platform/render/render.h"

using namespace ry;
using ry::testing::PersonTest;

namespace {
// What a player tells people apart by: skin tone, hair style, hair colour, face.
std::tuple<size_t, size_t, size_t, size_t> LookOf(Human* h) {
  const RandomLook::Choice& c = h->GetComponent<RandomLook>()->choice();
  return {c.skinTone, c.hairStyle, c.hairColor, c.face};
}

std::vector<SpriteRenderer*> TornEnds(GameObject* part) {
  std::vector<SpriteRenderer*> out;
  for (Transform* t : part->transform()->children())
    if (t->gameObject()->name() == BodyPart::kTornEndName) out.push_back(t->gameObject()->GetComponent<SpriteRenderer>());
  return out;
}
}  // namespace

TEST_F(PersonTest, FivePeopleInARowLookDifferentAndTheirSkinFollowsTheTone) {
  std::set<std::tuple<size_t, size_t, size_t, size_t>> looks;
  std::set<size_t> tones, styles;
  for (int i = 0; i < 5; ++i) {
    Human* h = Spawn(-4.0f + 2 * static_cast<float>(i));
    looks.insert(LookOf(h));
    tones.insert(std::get<0>(LookOf(h)));
    styles.insert(std::get<1>(LookOf(h)));
    const RandomLookDef& d = h->GetComponent<RandomLook>()->definition();
    const Color tone = d._skinTones[h->GetComponent<RandomLook>()->choice().skinTone];
    EXPECT_EQ(Part(h, "Head")->GetComponent<SpriteRenderer>()->color, tone) << "the head wears the chosen tone";
    Color far = Part(h, "Back Hand")->GetComponent<SpriteRenderer>()->color;
    EXPECT_NEAR(far.r, tone.r * d._farShade, 1e-5f) << "the far side a shade darker";
  }
  EXPECT_EQ(looks.size(), 5u) << "no two alike";
  EXPECT_GE(tones.size(), 2u);
  EXPECT_GE(styles.size(), 2u);
}

TEST_F(PersonTest, ATornShoulderShowsMeatAndBoneOnTheArmAndOnTheChest) {
  Human* h = Spawn(0);
  Seconds(0.5f);
  BodyPart* arm = Part(h, "Front Upper Arm");
  BodyPart* chest = Part(h, "Chest");
  arm->TearOff();
  auto onArm = TornEnds(arm->gameObject());
  auto onChest = TornEnds(chest->gameObject());
  ASSERT_EQ(onArm.size(), 1u);
  ASSERT_EQ(onChest.size(), 1u);
  const int armSkin = arm->GetComponent<SpriteRenderer>()->sortingOrder;
  const int chestSkin = chest->GetComponent<SpriteRenderer>()->sortingOrder;
  EXPECT_GT(onArm[0]->sortingOrder, armSkin + 40) << "over the sleeve";
  EXPECT_GT(onChest[0]->sortingOrder, chestSkin + 40) << "over the shirt";
  EXPECT_NEAR(Vec2::Distance(onArm[0]->transform()->position().xy(), onChest[0]->transform()->position().xy()), 0,
              1e-3f)
      << "both on the joint";
  arm->TearOff();
  EXPECT_EQ(TornEnds(arm->gameObject()).size(), 1u) << "a second tear-off adds nothing";

  // The far arm's socket stays behind the body.
  BodyPart* farArm = Part(h, "Back Upper Arm");
  farArm->TearOff();
  for (SpriteRenderer* r : TornEnds(chest->gameObject()))
    if (r != onChest[0]) { EXPECT_LT(r->sortingOrder, chestSkin); }
}

// The option that mirrors new objects at random turns new people either way too; off, they
// all face right.
TEST_F(PersonTest, WithRandomFlipOnNewPeopleFaceEitherWay) {
  int left = 0;
  for (int i = 0; i < 12; ++i) Spawn(-11.0f + 2 * static_cast<float>(i));
  Step();
  for (Human* h : scene.FindAll<Human>()) left += h->IsTurnedToLeft ? 1 : 0;
  EXPECT_EQ(left, 0);
  OptionsPanel::RandomFlipOnSpawn = true;
  for (int i = 0; i < 12; ++i) Spawn(-11.0f + 2 * static_cast<float>(i), 4);
  Step();
  left = 0;
  for (Human* h : scene.FindAll<Human>()) left += h->IsTurnedToLeft ? 1 : 0;
  EXPECT_GT(left, 0);
  EXPECT_LT(left, 12);
}
