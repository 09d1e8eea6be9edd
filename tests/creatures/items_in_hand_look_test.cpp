// People holding the catalogue's items, drawn in a real window: a knife and an axe hanging
// from their hands, and a pistol its holder has just aimed ahead and fired. Kept as
// items_in_hand.png in the test's folder for a look.
#include "content/dump.h"
#include "content/items.h"
#include "hold_look_fixture.h"
#include "objects/weapon.h"

using namespace ry;
using ry::testing::HoldLookTest;

using MA = ScriptEvent::MouseAction;

TEST_F(HoldLookTest, PeopleHoldTheCataloguesItemsInTheirHandsAndOneFiresItsPistol) {
  std::string error;
  if (!OpenWindow(&error)) GTEST_SKIP() << "no display: " << error;
  Human* a = Spawn(-2.2f);
  Human* b = Spawn(0);
  Human* c = Spawn(2.2f);
  c->Flip();
  Seconds(1.5f);
  auto give = [&](Human* h, GameObject* tmpl) {
    Item* item = scene.Instantiate(tmpl, {0, 4, 0}, 0)->GetComponent<Item>();
    Give(FrontHand(h), item);
    return item;
  };
  Item* knife = give(a, content::MakeKnifeTemplate(scene));
  Item* axe = give(b, content::MakeAxeTemplate(scene));
  auto* pistol = static_cast<Weapon*>(give(c, content::MakePistolTemplate(scene)));
  Seconds(2);
  Mouse(MA::Move, FrontArm(c)->transform()->position().xy() + Vec2{-2.0f, 0.4f});
  Step();
  FrontArm(c)->Aim();
  for (int i = 0; i < 60 && FrontArm(c)->isAiming(); ++i) Step();
  Steps(2);
  Save("items_in_hand.png");
  EXPECT_EQ(pistol->shotsFired(), 1) << "one aim, one shot";
  Seconds(0.25f);  // the recoil's jolt on the pistol's hinge has passed
  for (auto [h, item] : {std::pair<Human*, Item*>{a, knife}, {b, axe}, {c, pistol}}) {
    SCOPED_TRACE(item->name());
    EXPECT_LT((GripOf(item) - HoldPointOf(FrontHand(h))).Magnitude(), 0.03f) << "held by its grip";
    EXPECT_EQ(item->creature(), h);
  }
  nlohmann::json people = content::DumpScene(scene)["people"];
  EXPECT_EQ(people[0]["holding"]["front"], "Knife");
  EXPECT_EQ(people[2]["holding"]["front"], "Pistol");
}
