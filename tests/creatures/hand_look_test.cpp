// People holding sticks, drawn in a real window: one standing with its stick hanging from
// its hand, one caught the moment its arm has aimed its stick at a point ahead. The picture
// is kept as people_holding.png in the test's folder for a look.
#include "hold_look_fixture.h"

using namespace ry;
using ry::testing::CountingItem;
using ry::testing::HoldLookTest;
using ry::testing::HoldTest;
using MA = ScriptEvent::MouseAction;

namespace {
// A stick drawn as a dark bar in its own sorting group, as the catalogue's items are.
CountingItem* DrawnStick(HoldTest& t, Vec2 at) {
  CountingItem* stick = t.Stick(at);
  stick->gameObject()->AddComponent<SortingGroup>(0);
  auto* r = stick->gameObject()->AddComponent<SpriteRenderer>(Sprites::Square());
  r->drawMode = SpriteDrawMode::Sliced;
  r->size = {HoldTest::kStickLength, 0.08f};
  r->color = {0.25f, 0.25f, 0.3f, 1};
  return stick;
}
}  // namespace

TEST_F(HoldLookTest, PeopleHoldSticksInTheirHandsAndOneAimsItsStick) {
  std::string error;
  if (!OpenWindow(&error)) GTEST_SKIP() << "no display: " << error;
  Human* standing = Spawn(-1.2f);
  Human* aiming = Spawn(1.2f);
  aiming->Flip();
  Seconds(1.5f);
  CountingItem* hanging = DrawnStick(*this, {-1, 3});
  CountingItem* aimed = DrawnStick(*this, {1, 3});
  Give(FrontHand(standing), hanging);
  Give(FrontHand(aiming), aimed);
  Seconds(1);
  Vec2 goal = FrontArm(aiming)->transform()->position().xy() + Vec2{-1.5f, 0.6f};
  Mouse(MA::Move, goal);
  Step();
  FrontArm(aiming)->Aim();
  for (int i = 0; i < 60 && aimed->uses == 0; ++i) Step();
  ASSERT_EQ(aimed->uses, 1);
  Save("people_holding.png");
  EXPECT_LT((GripOf(hanging) - HoldPointOf(FrontHand(standing))).Magnitude(), 0.03f);
  // Just used: the item's stab has started to turn it in the hand.
  EXPECT_LT((GripOf(aimed) - HoldPointOf(FrontHand(aiming))).Magnitude(), 0.06f);
}
