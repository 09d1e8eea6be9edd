// People in a crowd on the real physics world: put down shoulder to shoulder, or pushed over
// by one flung into them, every person ends up standing upright or lying on the ground,
// never hanging at a lean on a neighbour.
#include <cmath>

#include "person_fixture.h"

using namespace ry;
using ry::testing::PersonTest;

namespace {

// Upright (hips to head within 15 degrees of vertical, head above hips) or lying (head and
// hips within 0.4 of the ground, which is at 0); "" when so, else what it is doing.
std::string Settled(Human* h) {
  if (h->IsDead) return "";
  const Vec2 head = PersonTest::At(PersonTest::Part(h, "Head")), hips = PersonTest::At(PersonTest::Part(h, "Hips"));
  const float lean = Vec2::Angle({0, 1}, head - hips);
  if ((lean < 15 && head.y > hips.y) || (head.y < 0.4f && hips.y < 0.4f)) return "";
  char what[120];
  std::snprintf(what, sizeof what, "leans %.0f degrees, hips at (%.2f, %.2f), head %.2f high", lean, hips.x, hips.y, head.y);
  return what;
}

struct Crowd : PersonTest {
  std::vector<Human*> people;
  // 25 people placed 0.25 apart along the ground, one every `frames` frames, as taps do.
  void Row(int frames) {
    for (int i = 0; i < 25; ++i) {
      people.push_back(Spawn(-3 + 0.25f * static_cast<float>(i), 1.2f));
      Steps(frames);
    }
  }
  void ExpectEveryoneUprightOrLying() {
    for (size_t i = 0; i < people.size(); ++i) {
      std::string what = Settled(people[i]);
      EXPECT_TRUE(what.empty()) << "person " << i << " " << what;
    }
  }
};

}  // namespace

TEST_F(Crowd, PutDownShoulderToShoulderEveryoneStandsUprightAfterTenSeconds) {
  Row(20);
  Seconds(10);
  ExpectEveryoneUprightOrLying();
  for (Human* h : people) EXPECT_LE(h->peoplePassedThrough().size(), 2u) << "only its neighbours pass through it";
}

// One person thrown into the row knocks some over: ten seconds later those stand again or
// lie on the ground, and nobody is propped up on a neighbour.
TEST_F(Crowd, ARowPushedByAFlungPersonStandsOrLiesAfterTenSeconds) {
  Row(4);
  Seconds(2);
  Human* flung = Spawn(6.5f, 1.2f);
  Step();
  for (Rigidbody2D* rb : flung->GetComponentsInChildren<Rigidbody2D>()) rb->SetVelocity({-12, 1});
  people.push_back(flung);
  Seconds(10);
  ExpectEveryoneUprightOrLying();
  EXPECT_LT(At(Part(flung, "Hips")).x, 4) << "the flung person reached the row";
}

// Two people put down overlapping pass through each other, and collide again once apart.
TEST_F(PersonTest, PeoplePutDownOverlappingPassThroughEachOtherUntilTheyComeApart) {
  Human* a = Spawn(0);
  Step();
  Human* b = Spawn(0.2f);
  Step();
  ASSERT_EQ(b->peoplePassedThrough(), std::vector<Human*>{a});
  EXPECT_TRUE(a->peoplePassedThrough().empty()) << "only the newcomer keeps the pair";
  b->transform()->SetPosition({3, 1, 0});
  Steps(2);
  EXPECT_TRUE(b->peoplePassedThrough().empty()) << "apart, they collide again";
  Human* c = Spawn(6);
  Step();
  EXPECT_TRUE(c->peoplePassedThrough().empty()) << "put down in the clear, nothing changes";
}
