// Saws tear off, hammers break, weights and the press crush: each acts from its own motion
// or pressure only, and a crushed part bursts into blood and gore that shrink away.
#include <cmath>
#include <string>
#include <vector>

#include "content/effects.h"
#include "content/hazards.h"
#include "creatures/person_fixture.h"
#include "objects/hammer.h"
#include "objects/on_pressure_destroyer.h"
#include "objects/penetrative.h"
#include "objects/press_cycle.h"
#include "objects/saw.h"

using namespace ry;
using ry::testing::PersonTest;

namespace {

struct HazardsTest : PersonTest {
  // Which body parts asked for their hand's item to be dropped, and whether they were
  // still attached then.
  struct Drop { std::string part; bool tornOffAlready; };
  std::vector<Drop> drops;

  HazardsTest() {
    OnPressureDestroyer::DropHeldItem = [this](GameObject* part) {
      drops.push_back({part->name(), part->GetComponent<BodyPart>()->IsTornOff});
    };
  }
  ~HazardsTest() override { OnPressureDestroyer::DropHeldItem.Uninstall(); }

  // A tool's cutting or striking area on a kinematic body of its own, moving at `velocity`.
  template <class Tool> Tool* Blade(Vec2 at, Vec2 velocity) {
    GameObject* go = scene.CreateObject("Tool");
    go->transform()->SetPosition({at.x, at.y, 0});
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetBodyType(BodyType::Kinematic);
    rb->SetVelocity(velocity);
    auto* area = go->AddComponent<BoxCollider2D>();
    area->SetSize({0.3f, 0.3f});
    area->SetTrigger(true);
    return go->AddComponent<Tool>();
  }
  int Garbage() const {
    int n = 0;
    for (GameObject* r : scene.roots())
      r->ForEachInHierarchy([&](GameObject* g) { n += g->activeInHierarchy() && g->layer() == Layers::kGarbage; });
    return n;
  }
  // A person lying on its back, legs along +x.
  Human* Lying(float x) {
    GameObject* p = scene.Instantiate(personTemplate, {x, 0.25f, 0}, -90);
    Human* h = p->GetComponent<Human>();
    Seconds(1.5f);
    return h;
  }
  GameObject* weightTemplate = nullptr;
  GameObject* Weight(Vec2 at) {
    if (!weightTemplate) weightTemplate = content::MakeWeightTemplate(scene);
    return scene.Instantiate(weightTemplate, {at.x, at.y, 0}, 0);
  }
};

}  // namespace

// The tool sweeps through the standing person's near arm; only its own speed counts, and a
// squared speed of exactly the threshold (3 x 3 + 1 x 1 = 10) is enough.
TEST_F(HazardsTest, ASawTearsOffAndAHammerBreaksFromTheirOwnSpeedFromTheThresholdOn) {
  struct Case { Vec2 velocity; bool acts; };
  for (Case k : {Case{{3, 1}, true}, Case{{2.9f, 1}, false}}) {
    for (bool saw : {true, false}) {
      Human* h = Spawn(0);
      Seconds(1);
      BodyPart* forearm = Part(h, "Front Forearm");
      Vec2 at = At(forearm);
      Vec2 from{at.x - 0.7f, at.y - 0.25f};
      Component* tool = saw ? static_cast<Component*>(Blade<Saw>(from, k.velocity))
                            : static_cast<Component*>(Blade<Hammer>(from, k.velocity));
      Seconds(0.5f);
      bool acted = false;
      for (BodyPart* p : h->GetComponentsInChildren<BodyPart>(true)) acted = acted || (saw ? p->IsTornOff : p->IsBroken);
      EXPECT_EQ(acted, k.acts) << (saw ? "saw" : "hammer") << " at " << k.velocity.x << ", " << k.velocity.y;
      scene.DestroyImmediate(tool->gameObject());
      scene.DestroyImmediate(h->gameObject());
    }
  }
}

TEST_F(HazardsTest, APersonFallingOntoARestingSawOrHammerIsNotHurt) {
  for (bool saw : {true, false}) {
    GameObject* stand = scene.CreateObject("Stand");
    stand->transform()->SetPosition({0, 0.3f, 0});
    stand->AddComponent<BoxCollider2D>()->SetSize({1, 0.6f});
    Component* tool = saw ? static_cast<Component*>(Blade<Saw>({0, 0.75f}, {0, 0}))
                          : static_cast<Component*>(Blade<Hammer>({0, 0.75f}, {0, 0}));
    Human* h = Spawn(0, 4);  // falls from above, through the tool's area, onto the stand
    Seconds(2);
    for (BodyPart* p : h->GetComponentsInChildren<BodyPart>(true)) {
      EXPECT_FALSE(p->IsTornOff) << p->name();
      EXPECT_FALSE(p->IsBroken) << p->name();
    }
    scene.DestroyImmediate(tool->gameObject());
    scene.DestroyImmediate(stand);
    scene.DestroyImmediate(h->gameObject());
  }
}

TEST_F(HazardsTest, AHammerNeverBreaksABoneThatCannotBreak) {
  Human* h = Spawn(0);
  Seconds(1);
  Vec2 at = At(Part(h, "Chest"));
  Blade<Hammer>({at.x - 0.8f, at.y}, {8, 0});
  Seconds(0.5f);
  EXPECT_FALSE(Part(h, "Chest")->IsBroken);
}

// A block pressed onto the far end of a lying person's shin touches it but never covers its
// middle: no pressure builds, nothing bursts.
TEST_F(HazardsTest, ACrusherTouchingAPartWithoutCoveringItsCentreNeverBurstsIt) {
  Human* h = Lying(0);
  BodyPart* shin = Part(h, "Front Shin");
  auto* destroyer = shin->GetComponent<OnPressureDestroyer>();
  Bounds2D b = shin->GetComponentInChildren<Collider2D>()->bounds();
  GameObject* block = scene.CreateObject("Block");
  block->SetLayer(Layers::kHeavy);
  block->transform()->SetPosition({b.max.x - 0.03f, b.max.y + 0.06f, 0});
  auto* rb = block->AddComponent<Rigidbody2D>();
  rb->SetBodyType(BodyType::Kinematic);
  rb->SetVelocity({0, -0.5f});
  block->AddComponent<BoxCollider2D>()->SetSize({0.08f, 0.1f});
  bool touched = false;
  float most = 0;
  for (int i = 0; i < 180; ++i) {
    Step();
    if (destroyer->collisionCollider()) {
      touched = true;
      rb->SetVelocity({0, 0});  // it stays pressed where it is
    }
    most = std::max(most, destroyer->pressure());
  }
  EXPECT_TRUE(touched) << "it did press on the shin";
  EXPECT_EQ(most, 0);
  EXPECT_FALSE(shin->IsTornOff);
  EXPECT_TRUE(shin->gameObject()->activeSelf());
}

// Pressure builds while the crusher covers the part's middle and drains at the same rate
// once it is lifted; when the crusher leaves it gets its own collision mode back.
TEST_F(HazardsTest, LiftingTheCrusherLetsThePressureDrainAndRestoresItsCollisionMode) {
  Human* h = Lying(0);
  BodyPart* shin = Part(h, "Front Shin");
  OnPressureDestroyerDef def = shin->GetComponent<OnPressureDestroyer>()->definition();
  def._pressureCountBeforeExplode = 1e6f;  // never bursts here
  scene.DestroyImmediate(shin->GetComponent<OnPressureDestroyer>());
  auto* destroyer = shin->gameObject()->AddComponent<OnPressureDestroyer>(def);
  Vec2 s = At(shin);
  GameObject* w = Weight({s.x, s.y + 1});
  auto* rb = w->GetComponent<Rigidbody2D>();
  rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  for (int i = 0; i < 120 && destroyer->pressure() < 0.5f; ++i) Step();
  ASSERT_GE(destroyer->pressure(), 0.5f) << "the weight sank into the shin";
  EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Discrete) << "while it crushes";
  float before = destroyer->pressure();
  rb->SetBodyType(BodyType::Kinematic);
  rb->SetPosition({s.x, s.y + 3});
  rb->SetVelocity({0, 0});
  Seconds(0.05f);
  EXPECT_LT(destroyer->pressure(), before);
  Seconds(1);
  EXPECT_EQ(destroyer->pressure(), 0);
  EXPECT_EQ(destroyer->collisionCollider(), nullptr);
  EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Continuous);
}

// The full weight dropped on the legs bursts a leg: the hand's item is asked to drop before
// the part goes, the part is torn off and hidden, blood, gore and a pop take its place, what
// hung below it falls free, and the gore shrinks away with the debris cleanup.
TEST_F(HazardsTest, AWeightDroppedOnALegBurstsItIntoGoreThatShrinksAway) {
  Human* h = Lying(0);
  Vec2 s = At(Part(h, "Front Shin"));
  int garbageBefore = Garbage();
  GameObject* w = Weight({s.x, s.y + 1.5f});
  auto* rb = w->GetComponent<Rigidbody2D>();
  rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  for (int i = 0; i < 180 && drops.empty(); ++i) Step();
  ASSERT_FALSE(drops.empty()) << "a leg burst";
  BodyPart* burst = Part(h, drops.front().part);
  EXPECT_FALSE(drops.front().tornOffAlready) << "the item goes first";
  EXPECT_TRUE(burst->IsTornOff);
  EXPECT_FALSE(burst->gameObject()->activeSelf());
  EXPECT_NE(burst->name().find("Thigh") + burst->name().find("Shin") + burst->name().find("Foot"),
            3 * std::string::npos) << burst->name();
  for (BodyPart* p : h->GetComponentsInChildren<BodyPart>(true))
    if (p != burst && !p->GetComponent<OnPressureDestroyer>()->HasBurst()) {
      EXPECT_TRUE(p->gameObject()->activeInHierarchy()) << p->name() << " escaped the burst of " << burst->name();
    }
  EXPECT_GE(Garbage() - garbageBefore, 2) << "a certain and a possible piece of gore";
  // Lifted off every part it pressed on (the burst one included), the weight has its own mode back.
  rb->SetBodyType(BodyType::Kinematic);
  rb->SetPosition({s.x, s.y + 4});
  rb->SetVelocity({0, 0});
  Steps(2);
  EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Continuous) << "the weight's own mode is back";
  Seconds(OptionsPanel::GarbageRemovingDelay + OptionsPanel::GarbageRemovingDuration + 1);
  EXPECT_EQ(Garbage(), garbageBefore) << "the gore has shrunk away";
}

// The press keeps cycling: down, rest, up, rest, again and again, also with a crate under it.
TEST_F(HazardsTest, ThePressRamGoesDownAndUpAgainCycleAfterCycle) {
  GameObject* tmpl = content::MakeHydraulicPressTemplate(scene);
  GameObject* press = scene.Instantiate(tmpl, {0, 1.6f, 0}, 0);
  auto* cycle = press->GetComponent<PressCycle>();
  Transform* ram = nullptr;
  for (Transform* c : press->transform()->children())
    if (c->gameObject()->name() == "Ram") ram = c;
  ASSERT_NE(ram, nullptr);
  float top = ram->position().y;
  GameObject* crate = scene.CreateObject("Crate");
  crate->transform()->SetPosition({0.5f, 0.6f, 0});
  crate->AddComponent<Rigidbody2D>();
  crate->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
  float cycleSeconds = 2 * (cycle->strokeSeconds() + cycle->RestSeconds);
  for (int n = 0; n < 3; ++n) {
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < static_cast<int>(cycleSeconds * 60); ++i) {
      Step();
      float y = ram->position().y - press->transform()->position().y;
      lowest = std::min(lowest, y);
      highest = std::max(highest, y);
    }
    EXPECT_LT(lowest, top - press->transform()->position().y - 1.5f) << "cycle " << n << " went down";
    EXPECT_NEAR(highest, top - 1.6f, 0.1f) << "cycle " << n << " came back up";
  }
}

// The circular saw's blade spins on its motor: a person dropped onto it loses a part, though
// the saw itself stands still (its teeth move).
TEST_F(HazardsTest, ASpinningCircularSawCutsAPersonDroppedOntoIt) {
  GameObject* tmpl = content::MakeCircularSawTemplate(scene);
  GameObject* saw = scene.Instantiate(tmpl, {0, 0.72f, 0}, 0);
  Seconds(0.5f);
  auto* blade = saw->GetComponentInChildren<Saw>();
  ASSERT_NE(blade, nullptr);
  EXPECT_LT(blade->GetComponent<Rigidbody2D>()->velocity().SqrMagnitude(), 0.1f) << "the blade stays on its stand";
  EXPECT_GE(blade->OwnSqrSpeed(), blade->VelocitySqrMagnitudeToTearOff) << "its teeth are fast enough";
  Human* h = Spawn(0.1f, 3);
  bool cut = false;
  for (int i = 0; i < 120 && !cut; ++i) {
    Step();
    for (BodyPart* p : h->GetComponentsInChildren<BodyPart>(true)) cut = cut || p->IsTornOff;
  }
  EXPECT_TRUE(cut);
}

// A person lying in the press is crushed within a stroke.
TEST_F(HazardsTest, ThePressCrushesAPersonLyingInIt) {
  GameObject* tmpl = content::MakeHydraulicPressTemplate(scene);
  scene.Instantiate(tmpl, {0, 1.6f, 0}, 0);
  Human* h = Lying(-0.6f);
  auto* cycle = tmpl->GetComponent<PressCycle>();
  float stroke = cycle->RestSeconds + cycle->strokeSeconds() + 0.5f;
  for (int i = 0; i < static_cast<int>(stroke * 60) && drops.empty(); ++i) Step();
  ASSERT_FALSE(drops.empty()) << "something burst under the ram";
  EXPECT_FALSE(Part(h, drops.front().part)->gameObject()->activeSelf());
}

// A spear stuck in a shin that bursts falls out instead of vanishing with it.
TEST_F(HazardsTest, ABladeStuckInABurstingPartFallsOut) {
  Human* h = Lying(0);
  BodyPart* front = Part(h, "Front Shin");
  // Thrown straight into the shins' upper side (the two lie one over the other).
  Bounds2D b = front->GetComponentInChildren<Collider2D>()->bounds();
  Vec2 n = front->transform()->right();
  if (n.y < 0) n = n * -1.0f;
  Vec2 from = b.center() + n * 1.1f;
  float angle = std::atan2(-n.y, -n.x) * kRad2Deg;
  GameObject* spear = scene.Instantiate(content::MakeSpearTemplate(scene), {from.x, from.y, 0}, angle);
  spear->GetComponent<Rigidbody2D>()->SetVelocity(n * -8.0f);
  auto* blade = spear->GetComponent<Penetrative>();
  for (int i = 0; i < 30 && !blade->IsStuck(); ++i) Step();
  ASSERT_TRUE(blade->IsStuck());
  BodyPart* shin = blade->penetratedBodyPart();
  ASSERT_NE(shin, nullptr);
  EXPECT_NE(shin->name().find("Shin"), std::string::npos) << shin->name();
  // A block laid over the shin's middle bursts it at once (its limit is below nothing).
  OnPressureDestroyerDef def = shin->GetComponent<OnPressureDestroyer>()->definition();
  def._pressureCountBeforeExplode = -1;
  scene.DestroyImmediate(shin->GetComponent<OnPressureDestroyer>());
  shin->gameObject()->AddComponent<OnPressureDestroyer>(def);
  Bounds2D sb = shin->GetComponentInChildren<Collider2D>()->bounds();
  GameObject* block = scene.CreateObject("Block");
  block->SetLayer(Layers::kHeavy);
  block->transform()->SetPosition({sb.center().x, sb.center().y, 0});
  block->AddComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
  auto* box = block->AddComponent<BoxCollider2D>();
  box->SetSize({0.7f, 0.7f});
  // It passes the spear's shaft by, so that only the burst can free the spear.
  for (Collider2D* c : spear->GetComponentsInChildren<Collider2D>()) PhysicsWorld::Of(scene).IgnoreCollision(box, c);
  for (int i = 0; i < 10 && shin->gameObject()->activeSelf(); ++i) Step();
  ASSERT_FALSE(shin->gameObject()->activeSelf()) << "the shin burst";
  EXPECT_FALSE(blade->IsStuck());
  EXPECT_TRUE(spear->activeInHierarchy()) << "the spear is not lost with the shin";
  EXPECT_EQ(spear->transform()->parent(), nullptr);
}
