// Blades that stick: the piercing test on a blade's tip (how fast, how head-on), the stuck
// blade passing through the rest of the person, its brake, and coming out again.
#include <algorithm>
#include <cmath>
#include <string>

#include "content/hazards.h"
#include "content/sounds.h"
#include "creatures/person_fixture.h"
#include "objects/audio.h"
#include "objects/penetrative.h"
#include "platform/audio/audio.h"
#include "platform/render/render.h"

using namespace ry;
using ry::testing::PersonTest;

namespace {

struct PenetrativeTest : PersonTest {
  GameObject* spearTemplate = content::MakeSpearTemplate(scene);

  // A spear at `at`, turned by `angle`, flying at `velocity` without gravity.
  Penetrative* Spear(Vec2 at, float angle, Vec2 velocity) {
    GameObject* go = scene.Instantiate(spearTemplate, {at.x, at.y, 0}, angle);
    auto* rb = go->GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetVelocity(velocity);
    return go->GetComponent<Penetrative>();
  }
  // A wall of flesh: a kinematic body tagged "Creature" whose face at x = 1 looks left.
  GameObject* FleshWall() {
    GameObject* wall = scene.CreateObject("Flesh");
    wall->SetTag("Creature");
    wall->transform()->SetPosition({2, 3, 0});
    wall->AddComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
    wall->AddComponent<BoxCollider2D>()->SetSize({2, 4});
    return wall;
  }
  // How many pairs of a collider of `person` (the blade's own left out: it may be stuck in
  // it) and one of `blade` ignore each other, and how many pairs there are.
  static std::pair<int, int> IgnoredPairs(Scene& s, GameObject* person, GameObject* blade) {
    auto theirs = blade->GetComponentsInChildren<Collider2D>();
    int ignored = 0, all = 0;
    for (Collider2D* x : person->GetComponentsInChildren<Collider2D>()) {
      if (std::find(theirs.begin(), theirs.end(), x) != theirs.end()) continue;
      for (Collider2D* y : theirs) {
        ++all;
        ignored += PhysicsWorld::Of(s).GetIgnoreCollision(x, y);
      }
    }
    return {ignored, all};
  }
  // Runs until the blade sticks (or `seconds` pass).
  bool UntilStuck(Penetrative* p, float seconds = 1) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !p->IsStuck(); ++i) Step();
    return p->IsStuck();
  }
};

}  // namespace

// The wall's face looks straight left: a spear flying right turned by `tilt` meets it at
// 180 - tilt degrees. Ten degrees off is the limit; past it, or too slow, it glances off.
TEST_F(PenetrativeTest, ASpearSticksOnlyPointFirstWithinTheAngleAndFastEnough) {
  struct Case { float tilt; float speed; bool sticks; };
  const Case cases[] = {{0, 6, true}, {9.95f, 6, true}, {-9.95f, 6, true}, {10.05f, 6, false}, {-10.05f, 6, false},
                        {30, 6, false}, {90, 6, false}, {0, 2.2f, false}, {0, 2.3f, true}};
  GameObject* wall = FleshWall();
  for (const Case& k : cases) {
    float a = k.tilt * kDeg2Rad;
    Penetrative* spear = Spear({-0.5f, 3}, k.tilt, Vec2{std::cos(a), std::sin(a)} * k.speed);
    // Held straight: the corner that strikes first would turn it a little before the test.
    spear->GetComponent<Rigidbody2D>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
    bool stuck = UntilStuck(spear);
    EXPECT_EQ(stuck, k.sticks) << "tilt " << k.tilt << ", speed " << k.speed;
    if (stuck) { EXPECT_EQ(spear->transform()->parent(), wall->transform()) << "it moves with what it pierced"; }
    scene.DestroyImmediate(spear->gameObject());
  }
}

TEST_F(PenetrativeTest, AMirroredSpearPiercesBackwardAndABladeWithoutABoxNever) {
  FleshWall();
  // Mirrored, the spear points left along its x axis: it pierces flying right only when turned round.
  Penetrative* mirrored = Spear({-0.5f, 3}, 180, {6, 0});
  mirrored->transform()->SetLocalScale({-1, 1, 1});
  EXPECT_NEAR(mirrored->Direction().x, 1, 1e-5f);
  EXPECT_TRUE(UntilStuck(mirrored));
  scene.DestroyImmediate(mirrored->gameObject());

  Penetrative* blunt = Spear({-0.5f, 3}, 0, {6, 0});
  scene.DestroyImmediate(blunt->GetComponent<BoxCollider2D>());
  EXPECT_FALSE(UntilStuck(blunt));
}

TEST_F(PenetrativeTest, AThrownSpearSticksInTheChestBleedsItAndPassesThroughThePerson) {
  Human* h = Spawn(0);
  Seconds(1);
  BodyPart* chest = Part(h, "Chest");
  Vec2 c = At(chest);
  Penetrative* spear = Spear({c.x - 1.6f, c.y + 0.05f}, 0, {12, 0});
  ASSERT_TRUE(UntilStuck(spear));
  EXPECT_EQ(spear->penetratedHuman(), h);
  EXPECT_EQ(spear->penetratedBodyPart(), chest);
  EXPECT_GE(chest->openWoundsCount(), 1);
  EXPECT_EQ(spear->transform()->parent(), chest->transform());
  auto [ignored, pairs] = IgnoredPairs(scene, h->gameObject(), spear->gameObject());
  EXPECT_EQ(ignored, pairs) << "it passes through every part of the person";
  // It goes in and stays: drawn just under the chest's skin, its head inside.
  int skin = chest->GetComponentInChildren<SpriteRenderer>()->sortingOrder;
  EXPECT_EQ(spear->GetComponent<SortingGroup>()->sortingOrder, skin - 10);
  for (int i = 0; i < 60; ++i) {
    Step();
  }
  ASSERT_TRUE(spear->IsStuck());
  float t = spear->sliderJoint()->jointTranslation();
  EXPECT_LT(t, -0.03f) << "sunk in";
  EXPECT_GE(t, -spear->GetComponent<BoxCollider2D>()->size().x);
  Seconds(2);
  EXPECT_LT(h->CurrentBlood, h->initialAmountOfBlood()) << "it bleeds";
}

TEST_F(PenetrativeTest, TheBrakeGripsHarderAtItsRateUpToItsMaximum) {
  GameObject* wall = FleshWall();
  (void)wall;
  Penetrative* spear = Spear({-0.5f, 3}, 0, {6, 0});
  ASSERT_TRUE(UntilStuck(spear));
  int64_t stuckAt = scene.physicsStepCount();
  float previous = spear->sliderJoint()->motor().maxMotorTorque;
  EXPECT_FLOAT_EQ(previous, spear->SliderJointMotorStartTorque + 0) << "it enters at the start force";
  for (int i = 0; i < 40; ++i) {
    Step();
    float steps = static_cast<float>(scene.physicsStepCount() - stuckAt);
    float expected = std::min(spear->SliderJointMotorStartTorque +
                                  spear->SliderJointMotorMaxTorqueChangeSpeed * Time::fixedDeltaTime() * steps,
                              spear->SliderJointMotorMaxTorque);
    JointMotor2D m = spear->sliderJoint()->motor();
    ASSERT_NEAR(m.maxMotorTorque, expected, 1e-3f) << "after " << steps << " steps";
    ASSERT_EQ(m.motorSpeed, 0) << "a brake, not a drive";
  }
  EXPECT_FLOAT_EQ(spear->sliderJoint()->motor().maxMotorTorque, spear->SliderJointMotorMaxTorque);
}

// Pulled back out past its entry the spear lets go: its own draw order, the top of the scene,
// and it collides with the person again.
TEST_F(PenetrativeTest, PulledBackPastItsEntryTheSpearComesFreeAndCollidesAgain) {
  Human* h = Spawn(0);
  Seconds(1);
  Vec2 c = At(Part(h, "Chest"));
  Penetrative* spear = Spear({c.x - 1.6f, c.y + 0.05f}, 0, {12, 0});
  ASSERT_TRUE(UntilStuck(spear));
  int initialOrder = spearTemplate->GetComponent<SortingGroup>()->sortingOrder;
  auto* rb = spear->GetComponent<Rigidbody2D>();
  for (int i = 0; i < 60 && spear->IsStuck(); ++i) {
    rb->AddForce(spear->Direction() * -400.0f);
    Step();
  }
  ASSERT_FALSE(spear->IsStuck());
  EXPECT_EQ(spear->sliderJoint(), nullptr);
  EXPECT_EQ(spear->penetratedHuman(), nullptr);
  EXPECT_EQ(spear->transform()->parent(), nullptr);
  EXPECT_EQ(spear->GetComponent<SortingGroup>()->sortingOrder, initialOrder);
  EXPECT_EQ(IgnoredPairs(scene, h->gameObject(), spear->gameObject()).first, 0);
  Step();
  EXPECT_EQ(spear->GetComponent<SliderJoint2D>(), nullptr) << "the joint is gone";
  // Laid across the person's legs it now rests on them instead of falling through.
  Vec2 hips = At(h->hips());
  rb->SetGravityScale(1);
  rb->SetVelocity({0, 0});
  rb->SetPosition({hips.x, hips.y + 1.2f});
  rb->SetRotation(90);
  bool touched = false;
  for (int i = 0; i < 60 && !touched; ++i) {
    Step();
    for (Collider2D* mine : spear->GetComponentsInChildren<Collider2D>())
      for (Collider2D* theirs : h->GetComponentsInChildren<Collider2D>()) touched = touched || mine->IsTouching(theirs);
  }
  EXPECT_TRUE(touched);
}

TEST_F(PenetrativeTest, AStuckSpearIgnoresASecondPersonUntilItIsOut) {
  Human* first = Spawn(0);
  Human* second = Spawn(0.9f);
  Seconds(1);
  Vec2 c = At(Part(first, "Chest"));
  Penetrative* spear = Spear({c.x - 1.6f, c.y + 0.05f}, 0, {12, 0});
  ASSERT_TRUE(UntilStuck(spear));
  Seconds(1);
  EXPECT_EQ(spear->penetratedHuman(), first);
  for (BodyPart* p : second->GetComponentsInChildren<BodyPart>()) EXPECT_EQ(p->openWoundsCount(), 0) << p->name();
}

TEST_F(PenetrativeTest, AThrowingKnifeSticksAtASlantTheSpearWouldGlanceAt) {
  GameObject* wall = FleshWall();
  GameObject* knifeTemplate = content::MakeThrowingKnifeTemplate(scene);
  for (float tilt : {0.0f, 14.0f}) {
    float a = tilt * kDeg2Rad;
    GameObject* go = scene.Instantiate(knifeTemplate, {0, 3, 0}, tilt);
    auto* rb = go->GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
    rb->SetVelocity(Vec2{std::cos(a), std::sin(a)} * 6.0f);
    auto* knife = go->GetComponent<Penetrative>();
    EXPECT_TRUE(UntilStuck(knife)) << "tilt " << tilt;
    EXPECT_EQ(go->transform()->parent(), wall->transform());
    scene.DestroyImmediate(go);
  }
}

namespace {

// People facing either way, with a spear or a throwing knife thrown point first at their
// chests from the side they face.
struct ThrownBladeTest : PenetrativeTest {
  GameObject* knifeTemplate = content::MakeThrowingKnifeTemplate(scene);

  // A person standing at x 0 for a second, facing left when `left`.
  Human* Standing(bool left) {
    Human* h = Spawn(0);
    if (left) h->Flip();
    Seconds(1);
    return h;
  }
  // `blade` thrown level at the chest of `h` from 1.6 in front of it, without gravity.
  Penetrative* ThrowAtChest(GameObject* blade, Human* h, float speed = 12) {
    Vec2 c = At(Part(h, "Chest"));
    float side = h->IsTurnedToLeft ? -1.0f : 1.0f;
    GameObject* go = scene.Instantiate(blade, {c.x + side * 1.6f, c.y + 0.05f, 0}, h->IsTurnedToLeft ? 0.0f : 180.0f);
    auto* rb = go->GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetVelocity({-side * speed, 0});
    return go->GetComponent<Penetrative>();
  }
  static int Wounds(Human* h) {
    int n = 0;
    for (BodyPart* p : h->GetComponentsInChildren<BodyPart>(true)) n += p->openWoundsCount();
    return n;
  }
  // Frames of the next `seconds` in which `blade` was not stuck.
  int FramesOut(Penetrative* blade, float seconds) {
    int out = 0;
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      Step();
      out += !blade->IsStuck();
    }
    return out;
  }
};

}  // namespace

// One strike, one wound: the blade's own cut must not open a second wound where it pierces,
// and a person facing left keeps it as one facing right does.
TEST_F(ThrownBladeTest, ABladeThrownAtAPersonFacingEitherWayStaysInWithOneWound) {
  for (bool left : {false, true}) {
    for (GameObject* blade : {spearTemplate, knifeTemplate}) {
      std::string what = blade->name() + (left ? " at a person facing left" : " at a person facing right");
      Human* h = Standing(left);
      Penetrative* p = ThrowAtChest(blade, h);
      ASSERT_TRUE(UntilStuck(p)) << what;
      EXPECT_EQ(p->penetratedBodyPart(), Part(h, "Chest")) << what;
      EXPECT_EQ(FramesOut(p, 1), 0) << what << ": it fell out";
      EXPECT_EQ(Wounds(h), 1) << what;
      scene.Destroy(p->gameObject());
      scene.Destroy(h->gameObject());
      Step();
    }
  }
}

// Turning round mirrors the person with the blade in it: the blade stays where it was in the
// chest, as deep, pointing in, and stays stuck; turning back brings it back.
TEST_F(ThrownBladeTest, ABladeStuckInAPersonTurnsRoundWithItAndStaysIn) {
  for (bool left : {false, true}) {
    Human* h = Standing(left);
    BodyPart* chest = Part(h, "Chest");
    Penetrative* spear = ThrowAtChest(spearTemplate, h);
    ASSERT_TRUE(UntilStuck(spear));
    Seconds(0.2f);
    ASSERT_TRUE(spear->IsStuck());
    for (int turn = 0; turn < 2; ++turn) {
      std::string what = std::string(left ? "facing left" : "facing right") + ", turn " + std::to_string(turn + 1);
      Vec3 local = chest->transform()->InverseTransformPoint(spear->transform()->position());
      float depth = spear->sliderJoint()->jointTranslation();
      h->Flip();
      Step();
      ASSERT_TRUE(spear->IsStuck()) << what;
      EXPECT_EQ(spear->transform()->parent(), chest->transform()) << what;
      Vec3 now = chest->transform()->InverseTransformPoint(spear->transform()->position());
      EXPECT_LT(Vec2::Distance(local.xy(), now.xy()), 0.05f) << what << ": it moved in the chest";
      EXPECT_NEAR(std::fabs(spear->sliderJoint()->jointTranslation()), std::fabs(depth), 0.05f) << what;
      auto inHead = spear->GetComponent<BoxCollider2D>()->OverlapCollider();
      EXPECT_NE(std::find(inHead.begin(), inHead.end(), chest->GetComponent<Collider2D>()), inHead.end())
          << what << ": its head is in the chest";
      EXPECT_EQ(FramesOut(spear, 0.5f), 0) << what << ": thrown out";
    }
    EXPECT_EQ(Wounds(h), 1);
    // What a turn put it into it passes through only while it is in it.
    Collider2D* floor = ground->GetComponent<Collider2D>();
    for (Collider2D* mine : spear->GetComponentsInChildren<Collider2D>()) {
      auto over = mine->OverlapCollider();
      if (std::find(over.begin(), over.end(), floor) == over.end()) {
        EXPECT_FALSE(PhysicsWorld::Of(scene).GetIgnoreCollision(mine, floor)) << mine->name();
      }
    }
    spear->Release();
    for (Collider2D* mine : spear->GetComponentsInChildren<Collider2D>())
      EXPECT_FALSE(PhysicsWorld::Of(scene).GetIgnoreCollision(mine, floor)) << "out, it meets the ground again";
    scene.Destroy(spear->gameObject());
    scene.Destroy(h->gameObject());
    Step();
  }
}

// Every wound a blade opens is heard where it opens: a spear going in point first stabs once
// (and is not heard coming out while it stays), one striking side on cuts.
TEST_F(ThrownBladeTest, EveryWoundABladeOpensIsHeard) {
  static bool withSounds = false;
  if (!withSounds) content::LoadAssets(content::AssetFolder(), true);
  withSounds = true;
  AudioDevice device{AudioOutput::Null};
  content::AddAudio(scene);
  GameObject* spear = content::MakeSpearTemplate(scene);
  auto heard = [](const std::string& clip) {
    int n = 0;
    for (AudioSource* a : Audio::Instance->sounds()) n += a->gameObject()->name().rfind(clip, 0) == 0;
    return n;
  };
  for (bool sideOn : {false, true}) {
    Human* h = Standing(false);
    Penetrative* p = ThrowAtChest(spear, h);
    if (sideOn) {  // upright, its head level with the chest
      Vec3 at = p->transform()->position();
      p->transform()->SetPositionAndRotation({at.x, at.y - 0.72f, 0}, 90);
    }
    int wounds = 0, sounds = 0, pulls = 0;
    for (int i = 0; i < 30; ++i) {
      Step();
      device.Update(1.0f / 60.0f);
      if (Wounds(h) > wounds) {
        wounds = Wounds(h);
        sounds = heard("blade_");
      }
      pulls += heard("blade_pull");
    }
    EXPECT_EQ(p->IsStuck(), !sideOn);
    EXPECT_GE(wounds, 1) << (sideOn ? "side on" : "point first");
    EXPECT_GE(sounds, wounds) << (sideOn ? "side on" : "point first");
    EXPECT_EQ(pulls, 0);
    scene.Destroy(p->gameObject());
    scene.Destroy(h->gameObject());
    Step();
  }
}
