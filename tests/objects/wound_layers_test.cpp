// Wound layers: impacts graded against the part's toughness, wound masks inside the meat
// layer while the part's allowance lasts, and every impact announced.
#include <cmath>
#include <utility>
#include <vector>

#include "creatures/person_fixture.h"
#include "objects/layer_disclosure.h"
#include "platform/render/render.h"

using namespace ry;
using ry::testing::GameTest;
using ry::testing::PersonTest;

namespace {

struct WoundLayersTest : GameTest {
  GameObject* maskTemplate = nullptr;
  GameObject* floor = nullptr;
  std::vector<std::pair<int, Vec2>> heard;

  WoundLayersTest() {
    OptionsPanel::RestoreDefaultValues();
    maskTemplate = scene.CreateTemplate("Wound Mask");
    maskTemplate->AddComponent<SpriteMask>(Sprites::Square());
    floor = scene.CreateObject("Floor");
    floor->transform()->SetPosition({0, -10, 0});
    floor->AddComponent<BoxCollider2D>()->SetSize({4, 1});
    Steps(2);  // a physics step puts the floor in the world
  }
  ~WoundLayersTest() override { OptionsPanel::RestoreDefaultValues(); }

  // A part with a meat layer under it, created with the options as they are now.
  LayerDisclosure* Part(bool foot = false) {
    GameObject* t = scene.CreateTemplate("Part");
    t->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    t->AddComponent<BoxCollider2D>();
    auto* d = t->AddComponent<LayerDisclosure>();
    d->IsFoot = foot;
    d->_discloseMask = maskTemplate;
    GameObject* meat = scene.CreateObject("Meat", t->transform());
    d->_layers = {nullptr, meat->AddComponent<SpriteRenderer>(Sprites::Square()), nullptr};
    GameObject* go = scene.Instantiate(t, {0, 0, 0}, 0);
    auto* live = go->GetComponent<LayerDisclosure>();
    live->OnDisclose.Add([this](int level, Vec2 p) { heard.emplace_back(level, p); });
    return live;
  }
  // The part strikes the floor moving at a squared speed of `sqrSpeed`.
  void Strike(LayerDisclosure* d, float sqrSpeed) {
    auto* rb = d->GetComponent<Rigidbody2D>();
    rb->SetVelocity({0, -std::sqrt(sqrSpeed)});
    Collision2D c;
    c.self = d->GetComponent<Collider2D>();
    c.selfBody = rb;
    c.other = floor->GetComponent<Collider2D>();
    c.otherObject = floor;
    c.contacts.push_back({{0.5f, -9.0f}, {0, 1}, 0});
    d->OnCollisionEnter2D(c);
  }
  static int Masks(LayerDisclosure* d) { return d->_layers[1]->transform()->childCount(); }
};

}  // namespace

TEST_F(WoundLayersTest, ImpactsGradeAgainstTheToughnessAFootTenTimesTougher) {
  struct Case { float sqrSpeed; bool foot; int level; };
  const Case cases[] = {{100.5f, false, 3}, {60, false, 2}, {40, false, 1}, {20, false, 0},
                        {1005, true, 3},    {600, true, 2},  {400, true, 1}, {200, true, 0}, {100.5f, true, 0}};
  for (const Case& k : cases) {
    heard.clear();
    LayerDisclosure* d = Part(k.foot);
    Strike(d, k.sqrSpeed);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, k.level) << k.sqrSpeed << (k.foot ? " foot" : "");
    // The point of impact is on the floor's outline, nearest the contact.
    EXPECT_NEAR(heard[0].second.x, 0.5f, 1e-4f);
    EXPECT_NEAR(heard[0].second.y, -9.5f, 1e-4f);
    EXPECT_EQ(Masks(d), k.level >= 2 ? 1 : 0);
  }
}

TEST_F(WoundLayersTest, ExactThresholdsFallToTheLowerGrade) {
  EXPECT_EQ(LayerDisclosure::Grade(100, 100), 2);
  EXPECT_EQ(LayerDisclosure::Grade(50, 100), 1);
  EXPECT_EQ(LayerDisclosure::Grade(100.0f / 3, 100), 0);
  EXPECT_EQ(LayerDisclosure::Grade(std::nextafter(100.0f, 200.0f), 100), 3);
}

TEST_F(WoundLayersTest, TheToughnessOptionIsReadWhenThePartIsCreated) {
  OptionsPanel::BodyPartsToughness = 10;
  LayerDisclosure* d = Part();
  OptionsPanel::BodyPartsToughness = 100;
  Strike(d, 20);
  EXPECT_EQ(heard.back().first, 3);
}

TEST_F(WoundLayersTest, TheEleventhHardImpactIsAnnouncedWithoutAMask) {
  LayerDisclosure* d = Part();
  for (int i = 0; i < 10; ++i) Strike(d, 150);
  EXPECT_EQ(Masks(d), 10);
  Strike(d, 150);
  EXPECT_EQ(Masks(d), 10);
  ASSERT_EQ(heard.size(), 11u);
  EXPECT_EQ(heard.back().first, 3);
  // The masks sit where the impacts were, inside the meat layer.
  Transform* mask = d->_layers[1]->transform()->GetChild(0);
  EXPECT_NEAR(mask->position().x, 0.5f, 1e-4f);
  EXPECT_NEAR(mask->position().y, -9.5f, 1e-4f);
}

TEST_F(WoundLayersTest, WithALimitOfZeroNoMaskEverShows) {
  OptionsPanel::MaxImpactStainsPerObject = 0;
  LayerDisclosure* d = Part();
  for (float s : {150.0f, 80.0f, 40.0f, 10.0f}) Strike(d, s);
  EXPECT_EQ(Masks(d), 0);
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0].first, 3);
  EXPECT_EQ(heard[3].first, 0);
}

TEST_F(WoundLayersTest, AStillPartStruckByAFastBodyGradesByTheStriker) {
  LayerDisclosure* d = Part();
  GameObject* rock = Crate({3, 3});
  rock->GetComponent<Rigidbody2D>()->SetVelocity({-11, 0});  // 121 > 100
  Collision2D c;
  c.self = d->GetComponent<Collider2D>();
  c.selfBody = d->GetComponent<Rigidbody2D>();
  c.other = rock->GetComponent<Collider2D>();
  c.otherBody = rock->GetComponent<Rigidbody2D>();
  c.otherObject = rock;
  c.contacts.push_back({{0.5f, 0}, {1, 0}, 0});
  d->OnCollisionEnter2D(c);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first, 3);
}

// On the real physics world: contacts are reported after the step has stopped the part,
// yet a part falling onto the floor grades by the speed it landed with.
TEST_F(WoundLayersTest, APartFallingOntoTheFloorGradesByItsOwnSpeed) {
  LayerDisclosure* d = Part();
  d->GetComponent<Rigidbody2D>()->SetGravityScale(1);
  d->transform()->SetPosition({0, -4.5f, 0});  // 4.5 units to fall: about 88 squared at landing
  for (int i = 0; i < 120 && heard.empty(); ++i) Step();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0].first, 2);
  EXPECT_NEAR(heard[0].second.y, -9.5f, 0.05f);
}

// A person's parts carry the layers: three hidden renderers over the skin, each in a
// sorting group of its own, and the body part listening for hits.
TEST_F(PersonTest, EveryBodyPartHasHiddenLayersAndListensForHits) {
  Human* h = Spawn(0);
  Step();
  for (const char* name : content::kPersonParts) {
    BodyPart* part = Part(h, name);
    auto* d = part->GetComponent<LayerDisclosure>();
    ASSERT_TRUE(d) << name;
    EXPECT_EQ(d->OnDisclose.size(), 1u) << name;
    bool foot = std::string(name).find("Foot") != std::string::npos;
    EXPECT_FLOAT_EQ(d->_toughness, foot ? 1000.0f : 100.0f) << name;
    int skin = part->GetComponent<SpriteRenderer>()->sortingOrder;
    ASSERT_EQ(d->_layers.size(), 3u);
    for (int j = 0; j < 3; ++j) {
      SpriteRenderer* r = d->_layers[static_cast<size_t>(j)].get();
      ASSERT_TRUE(r) << name;
      EXPECT_EQ(r->maskInteraction, SpriteMaskInteraction::VisibleInsideMask);
      EXPECT_EQ(r->sortingOrder, skin + 10 * (j + 1));
      EXPECT_EQ(r->GetComponent<SortingGroup>()->sortingOrder, skin + 10 * (j + 1));
      EXPECT_EQ(r->transform()->parent(), part->transform()) << "moves with its part";
    }
  }
}

TEST_F(PersonTest, AHardHitCostsBloodAndBurstsBlood) {
  Human* h = Spawn(0);
  Step();
  BodyPart* chest = Part(h, "Chest");
  float before = chest->blood();
  size_t roots = scene.roots().size();
  chest->GetComponent<LayerDisclosure>()->OnDisclose.Raise(2, At(chest));
  EXPECT_LT(chest->blood(), before);
  EXPECT_EQ(scene.roots().size(), roots + 1) << "a blood burst at the top of the scene";
}
