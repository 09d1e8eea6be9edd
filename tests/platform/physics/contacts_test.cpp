// Collision and trigger events after the step, with what they report; filtered pairs.
#include <set>

#include "physics_fixture.h"

using namespace ry;
using ry::testing::PhysicsTest;

namespace {
// Lets bodies meet, part or pass through each other and checks which events arrive and what they
// say. Listener is put on either side of a pair and stores the events it is sent, so a test can
// run the scene first and look at them afterwards. The filter tests need no events: they tell from
// an object's height whether the ground held it. The last test leaves the scene out and runs
// IdPairSet, the table behind ignored pairs, against a std::set.
struct Listener : Component {
  RY_COMPONENT(Listener)
 public:
  std::vector<Collision2D> enters, exits;
  std::vector<Collider2D*> triggers;
  bool worldWasStepping = false;
  // The collision is copied, so it can be read after the call. IsLocked is true while Box2D is
  // inside a step, when bodies can't be created or destroyed.
  void OnCollisionEnter2D(const Collision2D& c) override {
    enters.push_back(c);
    // Changing the world from an event must be allowed: it arrives after the step.
    worldWasStepping = PhysicsWorld::Of(scene()).world().IsLocked();
  }
  void OnCollisionExit2D(const Collision2D& c) override { exits.push_back(c); }
  void OnTriggerEnter2D(Collider2D* other) override { triggers.push_back(other); }
};
}  // namespace

TEST_F(PhysicsTest, CollisionEnterReportsTheOtherSideAndExitFollows) {
  GameObject* ground = Ground();
  GameObject* ball = Ball("Ball", {1, 2}, 0.5f);
  auto* onBall = ball->AddComponent<Listener>();
  auto* onGround = ground->AddComponent<Listener>();
  Run(1);
  // The ball lands after about 0.55 s and lies there for the rest of the second; staying in
  // contact must not count as entering again.
  ASSERT_EQ(onBall->enters.size(), 1u);
  const Collision2D& c = onBall->enters[0];
  EXPECT_EQ(c.other, ground->GetComponent<Collider2D>());
  EXPECT_EQ(c.otherBody, nullptr) << "static scenery has no rigid body";
  EXPECT_EQ(c.otherObject, ground);
  EXPECT_EQ(c.self, ball->GetComponent<Collider2D>());
  EXPECT_EQ(c.selfBody, ball->GetComponent<Rigidbody2D>());
  ASSERT_GE(c.contactCount(), 1);
  EXPECT_NEAR(c.GetContact().point.x, 1, 0.05f);
  EXPECT_NEAR(c.GetContact().point.y, 0, 0.05f);
  EXPECT_NEAR(c.GetContact().normal.y, 1, 1e-3f) << "normal points from the ground toward the ball";
  // Fell 1.5 units: about sqrt(2 g h) = 5.4 units per second downward, relative to the ground.
  EXPECT_NEAR(c.relativeVelocity.y, -5.4f, 0.4f);
  EXPECT_FALSE(onBall->worldWasStepping);
  ASSERT_EQ(onGround->enters.size(), 1u);
  EXPECT_EQ(onGround->enters[0].otherBody, ball->GetComponent<Rigidbody2D>());
  // Each side gets the normal pointing toward itself, so the ground sees the opposite sign.
  EXPECT_NEAR(onGround->enters[0].GetContact().normal.y, -1, 1e-3f);

  ball->GetComponent<Rigidbody2D>()->SetVelocity({0, 8});
  // After 0.2 s the ball is about 1.4 units up and still in the air, so it can't have landed a
  // second time.
  Run(0.2f);
  ASSERT_EQ(onBall->exits.size(), 1u);
  EXPECT_EQ(onBall->exits[0].other, ground->GetComponent<Collider2D>());
}

TEST_F(PhysicsTest, DestroyingAToucherEndsTheContact) {
  GameObject* ground = Ground();
  auto* onGround = ground->AddComponent<Listener>();
  // The crate's underside starts 0.1 above the ground, so it is touching well before the half
  // second is over.
  GameObject* crate = Box("Crate", {0, 0.6f}, {1, 1});
  Run(0.5f);
  ASSERT_EQ(onGround->enters.size(), 1u);
  scene.Destroy(crate);
  Run(0.1f);
  // The side that remains must still hear of the end, though the other collider was destroyed and
  // did not move away.
  EXPECT_EQ(onGround->exits.size(), 1u);
}

TEST_F(PhysicsTest, TriggerEnterReachesBothSides) {
  GameObject* zone = Box("Zone", {0, 0}, {2, 2}, false);
  zone->GetComponent<BoxCollider2D>()->SetTrigger(true);
  auto* onZone = zone->AddComponent<Listener>();
  GameObject* ball = Ball("Ball", {0, 3}, 0.25f);
  auto* onBall = ball->AddComponent<Listener>();
  Run(1);
  ASSERT_EQ(onZone->triggers.size(), 1u);
  EXPECT_EQ(onZone->triggers[0], ball->GetComponent<Collider2D>());
  ASSERT_EQ(onBall->triggers.size(), 1u);
  EXPECT_EQ(onBall->triggers[0], zone->GetComponent<Collider2D>());
  EXPECT_TRUE(onBall->enters.empty()) << "a trigger does not collide";
  // Free fall from 3 for one second ends near -1.9, so the zone has not held the ball up.
  EXPECT_LT(ball->transform()->position().y, -1.5f);
}

TEST_F(PhysicsTest, IgnoredPairsPassThroughEachOther) {
  GameObject* ground = Ground();
  GameObject* ghost = Box("Ghost", {0, 2}, {1, 1});
  GameObject* solid = Box("Solid", {3, 2}, {1, 1});
  world.IgnoreCollision(ghost->GetComponent<Collider2D>(), ground->GetComponent<Collider2D>());
  // Asked with the two colliders swapped: the order in a pair doesn't matter.
  EXPECT_TRUE(world.GetIgnoreCollision(ground->GetComponent<Collider2D>(), ghost->GetComponent<Collider2D>()));
  Run(1.5f);
  EXPECT_LT(ghost->transform()->position().y, -1);
  EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.03f);

  // Ignoring a pair that already touches separates them; undoing it makes them collide again.
  world.IgnoreCollision(solid->GetComponent<Collider2D>(), ground->GetComponent<Collider2D>());
  Run(0.3f);
  // It rested at 0.5, and 0.3 s of free fall takes it about 0.44 down.
  EXPECT_LT(solid->transform()->position().y, 0.3f);
  world.IgnoreCollision(solid->GetComponent<Collider2D>(), ground->GetComponent<Collider2D>(), false);
  // The solid box is by now partly inside the ground, so a new one, ignored and restored before it
  // lands, shows that undoing works.
  GameObject* fresh = Box("Fresh", {6, 2}, {1, 1});
  world.IgnoreCollision(fresh->GetComponent<Collider2D>(), ground->GetComponent<Collider2D>());
  world.IgnoreCollision(fresh->GetComponent<Collider2D>(), ground->GetComponent<Collider2D>(), false);
  Run(1.5f);
  EXPECT_NEAR(fresh->transform()->position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, LayerMatrixFiltersCollisions) {
  Ground();
  Layers::Define(12, "Debris");
  GameObject* debris = Box("Debris", {0, 2}, {0.5f, 0.5f});
  debris->SetLayer(12);
  // The layers are given in one order here and asked for in the other below.
  world.IgnoreLayerCollision(12, Layers::kEnvironment);
  EXPECT_TRUE(world.GetIgnoreLayerCollision(Layers::kEnvironment, 12));
  Run(1.5f);
  EXPECT_LT(debris->transform()->position().y, -1);
}

// The ignored pairs' table against a plain set: thousands of pairs in, many taken out and put
// back while it grows, every answer the same.
TEST(IdPairSetTest, AgreesWithASetThroughGrowthAndRemoval) {
  IdPairSet set;
  std::set<IdPairSet::Pair> model;
  uint64_t seed = 12345;
  // A small generator with a fixed seed, so each run tests the same sequence. The low bits of such
  // a generator repeat quickly, so only the upper 31 are used.
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return seed >> 33;
  };
  for (int round = 0; round < 20000; ++round) {
    IdPairSet::Pair p{1 + next() % 300, 1 + next() % 300};
    // The smaller id goes first, so that (5, 2) and (2, 5) are one entry in both sets. The two ids
    // may also be equal.
    if (p.first > p.second) std::swap(p.first, p.second);
    bool in = model.count(p) > 0;
    if (next() % 3 == 0) {
      // erase tells whether the pair was there, and insert whether it is new, so both answers are
      // checked against the model before it changes.
      EXPECT_EQ(set.erase(p), in);
      model.erase(p);
    } else {
      EXPECT_EQ(set.insert(p), !in);
      model.insert(p);
    }
    ASSERT_EQ(set.size(), model.size());
  }
  // Goes through all 45150 ordered pairs, so pairs never inserted must be reported as absent too.
  for (uint64_t a = 1; a <= 300; ++a)
    for (uint64_t b = a; b <= 300; ++b) ASSERT_EQ(set.count({a, b}), model.count({a, b}) > 0) << a << "," << b;
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.count({1, 2}));
  // A cleared set must be usable again and take the pair as new.
  EXPECT_TRUE(set.insert({1, 2}));
}
