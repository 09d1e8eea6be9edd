// Planks on the real physics world: built across bodies they weld to every one and gather
// them into one construction that moves as one; built across nothing (or scenery) they fall
// alone; welds break above their force with the plank's sound, never below.
#include "content/planks.h"
#include "creatures/person_fixture.h"
#include "objects/audio.h"
#include "objects/construction.h"
#include "objects/plank.h"
#include "platform/audio/audio.h"
#include "support/game_fixture.h"

using namespace ry;
using ry::testing::GameTest;

namespace {

// Each plank here is an instance of one template, which is given its break sound before the first
// copy is made, so the sound tests can tell a weld's crack from other playing clips.
struct PlankTest : GameTest {
  AudioDevice device{AudioOutput::Null};
  Audio* audio = nullptr;
  GameObject* plankTemplate = nullptr;
  // BreakSounds matches this clip by pointer, not by name or samples, so the template and the
  // counter must share this one object.
  std::shared_ptr<AudioClip> crack =
      AudioClip::FromSamples("wood_break", 1, AudioDevice::kSampleRate, std::vector<float>(22050, 0.5f));

  PlankTest() {
    AddTools();
    Ground();  // top at y = -4
    GameObject* go = scene.CreateObject("Audio");
    audio = go->AddComponent<Audio>();
    audio->_soundsMixer = &AudioMixerGroup::Sounds();
    audio->_ambientMixer = &AudioMixerGroup::Ambient();
    audio->_group = scene.CreateObject("Sounds", go->transform());
    plankTemplate = content::MakePlankTemplate(scene);
    plankTemplate->GetComponent<Plank>()->JointBreakSound = crack;
  }

  // A plank drawn from `from` to `to` as the build panel leaves it, then built.
  Plank* Draw(Vec2 from, Vec2 to, float forceToBreak = 10000) {
    // The plank's origin sits on its starting end, not its middle. Turning it by the angle of `d`
    // about that point and shifting the boxes by half the length makes it reach `to`: from (-3,
    // -3.1) to (3, -3.1) gives length 6, angle 0 and offset 3, so the boxes span local x from 0 to
    // 6.
    GameObject* go = scene.Instantiate(plankTemplate, {from.x, from.y, 0}, 0);
    Vec2 d = to - from;
    go->transform()->SetRotation(std::atan2(d.y, d.x) * kRad2Deg);
    // Both boxes, the solid one and the trigger, get the same shape, because Build swaps which of
    // them is enabled.
    for (BoxCollider2D* c : go->GetComponents<BoxCollider2D>()) {
      c->SetSize({d.Magnitude(), content::kPlankThickness});
      c->SetOffset({d.Magnitude() * 0.5f, 0});
    }
    Plank* p = go->GetComponent<Plank>();
    // Set before Build, because the welds already exist when Build returns; the tests read
    // weldCount with no step in between.
    p->ForceToBreakJoint = forceToBreak;
    p->Build(from, to);
    return p;
  }
  // Counts the sources held at this moment, not the breaks so far, so callers compare a count from
  // before with one from after.
  int BreakSounds() const {
    int n = 0;
    for (AudioSource* s : audio->sounds())
      if (s->clip() == crack) ++n;
    return n;
  }
  void Frames(int n) {
    // The audio device is advanced by a sixtieth of a second with each step, keeping sound in pace
    // with the game; 30 frames are half a second.
    for (int i = 0; i < n; ++i) {
      Step();
      device.Update(1.0f / 60.0f);
    }
  }
};

}  // namespace

TEST_F(PlankTest, APlankAcrossTwoCratesWeldsBothIntoOneConstructionThatMovesAsOne) {
  GameObject* left = Crate({-2, -3.5f}, {1, 1}, "Left Crate");
  GameObject* right = Crate({2, -3.5f}, {1, 1}, "Right Crate");
  Steps(2);
  // The crates span y from -4 to -3, so this line runs just inside their tops and overhangs each
  // by half a unit.
  Plank* plank = Draw({-3, -3.1f}, {3, -3.1f});

  EXPECT_EQ(plank->weldCount(), 2);
  GameObject* group = Construction::Of(left);
  ASSERT_NE(group, nullptr) << "the left crate is in a construction";
  EXPECT_EQ(group->name(), "Construction");
  EXPECT_EQ(Construction::Of(right), group) << "one construction for everything welded together";
  EXPECT_EQ(plank->transform()->parent(), group->transform());
  EXPECT_EQ(group->transform()->childCount(), 3);
  auto counts = Plank::WeldCounts(scene);
  EXPECT_EQ(counts[group], 2) << "the dump's welds";
  EXPECT_EQ(plank->GetComponent<Rigidbody2D>()->bodyType(), BodyType::Dynamic);

  // Haul the left crate away: the bridge and the right crate come along.
  Vec2 apart = right->transform()->position().xy() - left->transform()->position().xy();
  float rightX = right->transform()->position().x;
  for (int i = 0; i < 30; ++i) {
    // The velocity is set again every frame, since the load dragging on the crate would otherwise
    // slow it. At 3 units a second for half a second it goes about 1.5 units, which leaves slack
    // over the 0.8 asked of the right crate.
    left->GetComponent<Rigidbody2D>()->SetVelocity({-3, 1});
    Frames(1);
  }
  EXPECT_LT(right->transform()->position().x, rightX - 0.8f) << "pulled along by the plank";
  Vec2 now = right->transform()->position().xy() - left->transform()->position().xy();
  // Lengths are compared rather than the vectors, so the construction may tilt while it is hauled.
  EXPECT_NEAR(now.Magnitude(), apart.Magnitude(), 0.05f) << "welded: the crates keep their distance";
  EXPECT_EQ(plank->weldCount(), 2) << "welds of the default strength hold";
}

TEST_F(PlankTest, APlankAcrossEmptySpaceOrSceneryFallsAlone) {
  GameObject* wall = scene.CreateObject("Wall");  // scenery: a collider without a body
  wall->SetLayer(Layers::kEnvironment);
  wall->transform()->SetPosition({0, 0, 0});
  wall->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
  struct Case {
    const char* what;
    Vec2 from, to;
  } cases[] = {{"empty space", {-3, 2}, {-1, 2}}, {"through scenery", {-1, 0}, {1, 0}}};
  for (const Case& c : cases) {
    Plank* plank = Draw(c.from, c.to);
    // A Ref can be tested after the frames have run, so a plank destroyed meanwhile fails the
    // assertion below instead of being read through a stale pointer.
    Ref<GameObject> go = plank->gameObject();
    Frames(30);
    ASSERT_TRUE(go) << c.what;
    EXPECT_EQ(plank->weldCount(), 0) << c.what;
    EXPECT_EQ(go->transform()->parent(), nullptr) << c.what << ": no construction";
    EXPECT_EQ(go->GetComponent<Rigidbody2D>()->bodyType(), BodyType::Dynamic) << c.what;
    // Wrapping one side in a string compares the text, not two char pointers. The fall is checked
    // only in empty space, as the other plank starts out overlapping the wall.
    if (c.what == std::string("empty space")) {
      EXPECT_LT(go->transform()->position().y, c.from.y - 0.5f) << c.what << ": falls";
    }
    auto boxes = go->GetComponents<BoxCollider2D>();
    // Relies on component order: the template's first box is the solid one, its second the
    // trigger.
    EXPECT_TRUE(boxes[0]->enabled() && !boxes[1]->enabled()) << c.what << ": solid now, the trigger off";
  }
}

TEST_F(PlankTest, APlankStartedInsideABodyWeldsToIt) {
  GameObject* crate = Crate({0, -3.5f});
  Steps(2);
  Plank* plank = Draw({0, -3.5f}, {2.5f, -3.5f});
  EXPECT_EQ(plank->weldCount(), 1) << "the ray starts inside the crate and never reports it; the plank welds anyway";
  EXPECT_EQ(Construction::Of(crate), Construction::Of(plank->gameObject()));
}

TEST_F(PlankTest, PlanksJoiningTwoConstructionsMergeThem) {
  GameObject* a = Crate({-3, -3.5f});
  GameObject* b = Crate({3, -3.5f});
  GameObject* c = Crate({0, -3.5f});
  Steps(2);
  Draw({-3.8f, -3.2f}, {-2.2f, -3.2f});  // a alone
  Draw({2.2f, -3.2f}, {3.8f, -3.2f});    // b alone
  ASSERT_NE(Construction::Of(a), Construction::Of(b));
  // Half a unit below the first two planks, and long enough to cross all three crates; c has been
  // in no construction until now.
  Draw({-3.6f, -3.7f}, {3.6f, -3.7f});   // across a, c and b
  Steps(1);
  GameObject* group = Construction::Of(a);
  EXPECT_EQ(Construction::Of(b), group);
  EXPECT_EQ(Construction::Of(c), group);
  EXPECT_EQ(group->transform()->childCount(), 6) << "three crates and three planks";
  int constructions = 0;
  // Objects already marked for destruction may still be listed among the roots, so they are not
  // counted.
  for (GameObject* r : scene.roots())
    if (r->name() == "Construction" && !r->isDestroying()) ++constructions;
  EXPECT_EQ(constructions, 1) << "the emptied one is gone";
}

TEST_F(PlankTest, AWeldBreaksAboveItsForceWithTheSoundAndHoldsBelowIt) {
  // A plank of 2.7 kg hangs off a kinematic block: its weld carries its weight, about 26 N.
  struct Case {
    float force;
    // The two forces lie on either side of the 26 N load: 10 must give way, 200 must hold.
    bool breaks;
  } cases[] = {{10, true}, {200, false}};
  for (const Case& c : cases) {
    // The first block stays in the scene, so the second stands 8 units away; the first plank
    // reaches only to x = -0.9, the second starts at 3.7.
    GameObject* block = Crate({c.breaks ? -4.0f : 4.0f, 2});
    block->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
    Steps(1);
    float x = block->transform()->position().x;
    Plank* plank = Draw({x - 0.3f, 2}, {x + 3.1f, 2}, c.force);
    ASSERT_EQ(plank->weldCount(), 1);
    int before = BreakSounds();
    Frames(30);
    EXPECT_EQ(plank->weldCount(), c.breaks ? 0 : 1) << "break force " << c.force;
    EXPECT_EQ(BreakSounds() - before, c.breaks ? 1 : 0) << "break force " << c.force;
    EXPECT_EQ(plank->transform()->parent() == nullptr, c.breaks) << "a broken plank leaves its construction";
    if (c.breaks) {
      // Half a second of free fall is about 1.2 units, taking the plank from height 2 to roughly
      // 0.8.
      EXPECT_LT(plank->transform()->position().y, 1.0f) << "and falls";
      for (AudioSource* s : audio->sounds())
        if (s->clip() == crack) {
          // The far end lies 3.1 units from the block, so a sound placed there would fail.
          EXPECT_LT(Vec2::Distance(s->transform()->position().xy(), {x, 2}), 1.5f) << "heard where the plank broke off";
        }
    }
  }
}

namespace {
// Built on the person fixture for Spawn and Part, so Draw is not available and the test shapes its
// plank by hand.
struct PlankThroughPersonTest : ry::testing::PersonTest {
  GameObject* plankTemplate = content::MakePlankTemplate(scene);
};
}  // namespace

TEST_F(PlankThroughPersonTest, APlankThroughAPersonWeldsTheLimbsItCrossesAndTakesThePersonIntoTheConstruction) {
  Human* person = Spawn(0);
  GameObject* crate = scene.CreateObject("Crate");
  crate->transform()->SetPosition({2, 1.5f, 0});  // a tall one, up to the person's chest and above
  crate->AddComponent<Rigidbody2D>();
  crate->AddComponent<BoxCollider2D>()->SetSize({1, 3});
  Seconds(0.5f);
  // Read only after the half second of settling, so the plank goes through the chest where it
  // really stands.
  float y = Part(person, "Chest")->transform()->position().y;
  GameObject* go = scene.Instantiate(plankTemplate, {-1, y, 0}, 0);
  for (BoxCollider2D* c : go->GetComponents<BoxCollider2D>()) {
    // Half of 3.5 is the offset 1.75, so the plank runs from x = -1 to 2.5, the crate's far face.
    c->SetSize({3.5f, content::kPlankThickness});
    c->SetOffset({1.75f, 0});
  }
  Plank* plank = go->GetComponent<Plank>();
  plank->Build({-1, y}, {2.5f, y});
  // A lower bound, because how many limbs the line crosses depends on the pose.
  EXPECT_GE(plank->weldCount(), 2) << "a limb or two, and the crate";
  GameObject* group = Construction::Of(person->gameObject());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Construction::Of(crate), group);
  EXPECT_EQ(person->transform()->parent(), group->transform()) << "the whole person, not a limb of it";
  Seconds(2);
  EXPECT_FALSE(person->IsDead) << "held up by the plank, unharmed";
  for (BodyPart* p : person->GetComponentsInChildren<BodyPart>(true))
    EXPECT_FALSE(p->IsTornOff) << p->name();
}
