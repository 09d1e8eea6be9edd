// Blood drops and stains: the per-drop chance, the surface that takes the stain, and the
// streams stopping when their body part has run dry.
#include "content/effects.h"
#include "creatures/person_fixture.h"
#include "objects/blood.h"
#include "objects/splatter.h"
#include "platform/particles/particle_system.h"
#include "platform/render/render.h"

using namespace ry;
using ry::testing::GameTest;
using ry::testing::PersonTest;

namespace {

// Gives each test a floor, centred at y = -3 and 1 thick so its top is at y = -2.5, and a stain
// template whose "Splat" tag is what Stains counts. The options are static and outlive a test, so
// they are put back to their defaults both before and after it.
struct BloodTest : GameTest {
  GameObject* stain = nullptr;
  GameObject* floor = nullptr;

  BloodTest() {
    OptionsPanel::RestoreDefaultValues();
    stain = scene.CreateTemplate("Stain");
    stain->SetTag("Splat");
    stain->AddComponent<SpriteRenderer>(Sprites::Square());
    floor = scene.CreateObject("Floor");
    floor->transform()->SetPosition({0, -3, 0});
    floor->AddComponent<BoxCollider2D>()->SetSize({20, 1});
  }
  ~BloodTest() override { OptionsPanel::RestoreDefaultValues(); }

  // An emitter 2 units above the floor, pointing down, that throws `drops` drops at once.
  ParticleSystem* Emitter(int drops) {
    // The emitter is configured on a template, and the copy placed in the scene is the one
    // returned.
    GameObject* t = scene.CreateTemplate("Drops");
    t->transform()->SetLocalRotation(-90);
    auto* ps = t->AddComponent<ParticleSystem>();
    ps->looping = false;
    // With no steady rate and no looping, the single burst is the only source, so the number of
    // drops is exactly `drops` and tests can compare stain counts with it.
    ps->rateOverTime = 0;
    ps->duration = 0.1f;
    ps->bursts = {{0, drops}};
    ps->coneAngle = 20;
    ps->startSpeed = {1, 2};
    // Five seconds outlasts the 90 steps the tests wait, so a drop does not expire on its way
    // down.
    ps->startLifetime = {5, 5};
    ps->collisionEnabled = true;
    t->AddComponent<Blood>()->_splats = {stain};
    GameObject* go = scene.Instantiate(t, {0, -0.5f, 0}, -90);
    return go->GetComponent<ParticleSystem>();
  }
  // Counts direct children only, so stains on an object parented to `on` are left out; the
  // splatter's mask is also a child but lacks the tag.
  int Stains(GameObject* on) const {
    int n = 0;
    for (Transform* c : on->transform()->children()) n += c->gameObject()->CompareTag("Splat");
    return n;
  }
};

}  // namespace

TEST_F(BloodTest, AtChanceZeroNoDropStainsAtAHundredEveryDropDoes) {
  content::AddSplatter(floor, 0, 20, 1);
  struct Case { float chance; int stains; };
  for (Case k : {Case{0, 0}, Case{100, 12}}) {
    OptionsPanel::StainFromPerDropChance = k.chance;
    // Stains of the earlier round stay on the floor, so each round is judged by the difference.
    int before = Stains(floor);
    Emitter(12);
    Steps(90);
    EXPECT_EQ(Stains(floor) - before, k.stains) << "chance " << k.chance;
  }
  // Each stain lies where its drop struck: on the floor's top, at the stain depth.
  for (Transform* c : floor->transform()->children()) {
    if (!c->gameObject()->CompareTag("Splat")) continue;
    EXPECT_NEAR(c->position().y, -2.5f, 0.01f);
    EXPECT_FLOAT_EQ(c->position().z, -5.0f);
    EXPECT_EQ(c->gameObject()->GetComponent<SpriteRenderer>()->maskInteraction,
              SpriteMaskInteraction::VisibleInsideMask);
  }
}

TEST_F(BloodTest, PastTheMostStainsTheOldestGoAsNewOnesCome) {
  Splatter* floorSplatter = content::AddSplatter(floor, 0, 20, 1);
  const int extra = 500;
  GameObject* first = nullptr;
  GameObject* last = nullptr;
  for (int i = 0; i < Splatter::kMostStains + extra; ++i) {
    // Spreads the stains over x from -9 to just under 9, inside the floor's -10 to 10, starting
    // over every 1000: i = 500 lands at x = 0.
    GameObject* s = floorSplatter->AddSplat(stain, {-9.0f + 18.0f * (i % 1000) / 1000, -2.5f});
    if (!first) first = s;
    last = s;
  }
  // A Ref turns false once its object is gone, which the raw pointers could not show.
  Ref<GameObject> firstRef(first), lastRef(last);
  Step();
  EXPECT_EQ(Stains(floor), Splatter::kMostStains) << "no more than the most lie about";
  EXPECT_FALSE(firstRef) << "the oldest went";
  EXPECT_TRUE(lastRef) << "the newest stays";
}

// The plate has a collider but no splatter of its own; its top at y = -0.9 lies between the
// emitter at -0.5 and the floor, so it catches the drops. Chance 100 rules out luck as the reason
// for no stains.
TEST_F(BloodTest, ADropOnAnObjectWhoseSplatterSitsOnItsParentLeavesNothing) {
  content::AddSplatter(floor, 0, 20, 1);
  GameObject* plate = scene.CreateObject("Plate", floor->transform());
  plate->transform()->SetPosition({0, -1, 0});
  plate->AddComponent<BoxCollider2D>()->SetSize({4, 0.2f});
  OptionsPanel::StainFromPerDropChance = 100;
  Emitter(10);
  Steps(90);
  EXPECT_EQ(Stains(floor), 0);
  EXPECT_EQ(Stains(plate), 0);
}

TEST_F(BloodTest, TheSplatterMasksItsSurfaceWithItsSpriteOrTheScaledSquare) {
  const Sprite* art = Sprites::Solid("test_plate", 20, 10, 255, 255, 255);
  GameObject* drawn = scene.CreateObject("Drawn");
  drawn->transform()->SetRotation(30);
  drawn->AddComponent<SpriteRenderer>(art);
  Splatter* a = content::AddSplatter(drawn, 7);
  // The floor has no sprite to mask with, so the square is scaled to the 20 by 1 passed here.
  // Centred on x = 0 it ends at 10, hence 9.5 is covered and 10.5 is not.
  Splatter* b = content::AddSplatter(floor, -3, 20, 1);
  EXPECT_EQ(a->mask()->sprite, art);
  EXPECT_EQ(a->mask()->gameObject()->name(), "Mask");
  EXPECT_EQ(a->mask()->transform()->parent(), drawn->transform());
  EXPECT_NEAR(a->mask()->transform()->rotation(), 30, 1e-3f);
  EXPECT_EQ(drawn->GetComponent<SortingGroup>()->sortingOrder, 7);
  EXPECT_EQ(b->mask()->sprite, Sprites::Square());
  EXPECT_EQ(b->mask()->transform()->localScale(), (Vec3{20, 1, 1}));
  EXPECT_TRUE(b->mask()->Covers({9.5f, -3}));
  EXPECT_FALSE(b->mask()->Covers({10.5f, -3}));
}

TEST_F(BloodTest, AStainFollowsItsSurface) {
  GameObject* crate = Crate({0, 5});
  crate->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Splatter* s = content::AddSplatter(crate, 0, 1, 1);
  GameObject* splat = s->AddSplat(stain, {0.2f, 5.3f});
  // No step runs between the move and the check, so the stain must be carried by its parent
  // transform: 0.2 + 3 = 3.2.
  crate->transform()->SetPosition({3, 5, 0});
  EXPECT_NEAR(splat->transform()->position().x, 3.2f, 1e-4f);
}

TEST_F(PersonTest, WhenABodyPartRunsOutOfBloodAllItsStreamsStop) {
  Human* h = Spawn(0);
  Step();
  BodyPart* arm = Part(h, "Front Forearm");
  arm->AddOpenWound(arm->gameObject(), At(arm));
  // A second wound on the same part gives it a second stream, so the test can tell stopping all
  // streams from stopping just one.
  arm->AddOpenWound(arm->gameObject(), At(arm) + Vec2{0, -0.1f});
  Step();
  std::vector<Blood*> streams = arm->GetComponentsInChildren<Blood>();
  ASSERT_EQ(streams.size(), 2u);
  for (Blood* b : streams) {
    EXPECT_EQ(b->bodyPart(), arm);
    EXPECT_TRUE(b->particleSystem()->isEmitting());
  }
  OptionsPanel::BloodLossPerSecondFromOpenWound = 1e6f;  // the wounds drain the person dry in one frame
  Step();
  for (Blood* b : streams) EXPECT_FALSE(b->particleSystem()->isEmitting());
}

TEST_F(PersonTest, ABleedingPersonStainsTheGround) {
  content::AddSplatter(ground, 0, 60, 2);
  OptionsPanel::StainFromPerDropChance = 100;
  Human* h = Spawn(0);
  Step();
  BodyPart* arm = Part(h, "Front Forearm");
  arm->AddOpenWound(arm->gameObject(), At(arm));
  Seconds(3);
  // Searches the whole scene rather than the ground's children, so stains on other surfaces count
  // as well.
  EXPECT_GT(scene.FindAllWithTag("Splat").size(), 5u);
  EXPECT_LT(h->CurrentBlood, h->initialAmountOfBlood());
}
