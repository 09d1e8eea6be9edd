// Blades that stick: the piercing test on a blade's tip (how fast, how head-on), the stuck
// blade passing through the rest of the person, its brake, and coming out again.
#include <algorithm>
#include <cmath>

#include "content/hazards.h"
#include "creatures/person_fixture.h"
#include "objects/penetrative.h"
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
