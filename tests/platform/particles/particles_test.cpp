// Particle emitters: emission, lifetime, colour over life, and hits on the physics world.
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"

using namespace ry;

namespace {
// Runs particle emitters in a small scene at 60 frames a second and compares counts, positions,
// drawn quads and reported hits with values worked out by hand. ParticlesTest builds each emitter
// inactive, configures it and then wakes it, and Frames moves the scene on. HitCounter sits on the
// emitter's own object, where it receives the collision calls and asks the ParticleSystem for the
// details. It gathers the hits of all frames, so a test can sort them by the object hit once the
// drops are gone.
struct HitCounter : Component {
  RY_COMPONENT(HitCounter)
 public:
  std::vector<ParticleCollisionEvent> events;  // reused buffer
  std::vector<std::pair<GameObject*, ParticleCollisionEvent>> all;
  int calls = 0;
  // GetCollisionEvents fills the same buffer on each call, so the hits are copied into the full
  // list together with the object they belong to.
  void OnParticleCollision(GameObject* other) override {
    ++calls;
    GetComponent<ParticleSystem>()->GetCollisionEvents(other, events);
    for (auto& e : events) all.emplace_back(other, e);
  }
};

struct ParticlesTest : ::testing::Test {
  void SetUp() override {
    // Time and Random are shared by the whole process, and one test below ends with the time scale
    // at 0.
    Time::Reset();
    Random::Seed(1);
  }
  Scene scene;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(1.0f / 60);
  }
  // Set up like a template: configured before it comes alive.
  template <class F> ParticleSystem* Emitter(Vec2 at, float angle, F configure) {
    GameObject* go = scene.CreateObject("Blood");
    // Inactive before the component is added, so that settings such as playOnAwake are in place
    // when the emitter wakes at SetActive(true).
    go->SetActive(false);
    go->transform()->SetPositionAndRotation({at.x, at.y, 0}, angle);
    auto* ps = go->AddComponent<ParticleSystem>();
    configure(*ps);
    go->SetActive(true);
    return ps;
  }
};
}  // namespace

TEST_F(ParticlesTest, EmitsAtItsRateAndParticlesExpire) {
  ParticleSystem* ps = Emitter({0, 0}, 0, [](ParticleSystem& p) {
    p.rateOverTime = 30;
    p.startLifetime = {0.5f, 0.5f};
    p.gravityModifier = 0;
  });
  Frames(60);
  // 30 per second x 0.5 s of life = 15 alive at once; the margin of 1 allows for births and deaths
  // falling on frame edges.
  EXPECT_NEAR(ps->particleCount(), 15, 1) << "half a second of particles at 30 per second";
  auto* r = ps->GetComponent<SpriteRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->worldQuads.size(), static_cast<size_t>(ps->particleCount())) << "each particle is drawn";
  ps->Stop();
  EXPECT_TRUE(ps->isPlaying()) << "particles in flight finish their flight";
  // 31 frames are about 0.517 s, just over the 0.5 s that the youngest particle can still live.
  Frames(31);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticlesTest, FlyAlongTheRightAxisUnderGravityAndFadeOverLife) {
  ParticleSystem* ps = Emitter({0, 0}, 90, [](ParticleSystem& p) {
    p.playOnAwake = false;
    p.coneAngle = 0;
    p.startSpeed = {10, 10};
    p.startLifetime = {2, 2};
    p.colorOverLifetime = {{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};
  });
  ps->Emit(1);
  Frames(60);
  ASSERT_EQ(ps->particleCount(), 1);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.position.x, 0, 1e-3f);
  // After 1 s: 10 x 1 - 0.5 x 9.81 x 1 = 5.095. The margin covers the error of moving in steps of
  // 1/60 s.
  EXPECT_NEAR(p.position.y, 10 - 0.5f * 9.81f, 0.2f) << "thrown straight up, pulled back by gravity";
  // One second of a two second life is halfway, so alpha has gone from 1 to 0.5.
  EXPECT_NEAR(ps->GetComponent<SpriteRenderer>()->worldQuads[0].color.a, 0.5f, 0.02f);
  Time::SetTimeScale(0);
  // A copy, because p refers to the live particle and would change along with it.
  Vec2 before = p.position;
  Frames(10);
  EXPECT_EQ(ps->particles()[0].position, before) << "nothing moves while time is stopped";
}

TEST_F(ParticlesTest, ReportsHitsOnTheBodyTheyLandOn) {
  GameObject* ground = scene.CreateObject("Ground");
  // The box is 1 high and centred at -0.5, which puts its top at y = 0, where the hits are
  // expected.
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider2D>()->SetSize({20, 1});
  GameObject* crate = scene.CreateObject("Crate");
  crate->transform()->SetPosition({3, 0.5f, 0});
  crate->AddComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
  crate->AddComponent<BoxCollider2D>();
  GameObject* zone = scene.CreateObject("Zone");  // a trigger the drops fall through
  zone->transform()->SetPosition({-3, 1, 0});
  zone->AddComponent<BoxCollider2D>()->SetTrigger(true);

  ParticleSystem* ps = Emitter({0, 3}, -90, [](ParticleSystem& p) {
    p.playOnAwake = false;
    p.collisionEnabled = true;
    p.coneAngle = 0;
    p.startSpeed = {0, 0};
    p.startLifetime = {5, 5};
  });
  auto* counter = ps->gameObject()->AddComponent<HitCounter>();
  ps->Emit(3);  // straight down onto the ground
  // Drops already in the air must stay where they are when the emitter moves; otherwise the three
  // groups would land in one place.
  ps->transform()->SetPosition({3, 3, 0});
  ps->Emit(2);  // onto the crate
  ps->transform()->SetPosition({-3, 3, 0});
  ps->Emit(1);  // through the trigger onto the ground
  // A fall of 3 units takes about 0.78 s, well within these 1.5 s. With a life of 5 s, only
  // landing can have removed the drops.
  Frames(90);

  EXPECT_EQ(ps->particleCount(), 0) << "drops die where they land";
  int onGround = 0, onCrate = 0;
  for (auto& [obj, e] : counter->all) {
    if (obj == ground) {
      ++onGround;
      EXPECT_NEAR(e.intersection.y, 0, 1e-3f);
      EXPECT_NEAR(e.normal.y, 1, 1e-3f);
      EXPECT_LT(e.velocity.y, 0);
      EXPECT_EQ(e.collider, ground->GetComponent<Collider2D>());
    } else if (obj == crate) {
      ++onCrate;
      EXPECT_NEAR(e.intersection.y, 1, 1e-3f);
      EXPECT_NEAR(e.intersection.x, 3, 1e-3f);
    } else {
      ADD_FAILURE() << "hit " << obj->name();
    }
  }
  // The first 3 and the one that fell through the trigger.
  EXPECT_EQ(onGround, 4);
  EXPECT_EQ(onCrate, 2);
  EXPECT_LE(counter->calls, 3) << "one call per object hit in a frame, not one per drop";
}

// Drawn along their motion, drops read as liquid: a fast one is a streak pointing where it
// flies, capped in length, and one at rest is round.
TEST_F(ParticlesTest, StretchedParticlesPointAlongTheirMotion) {
  ParticleSystem* ps = Emitter({0, 0}, 0, [](ParticleSystem& p) {
    p.playOnAwake = false;
    p.coneAngle = 0;
    p.gravityModifier = 0;
    p.startSize = {0.1f, 0.1f};
    p.startSpeed = {2, 2};
    p.velocityStretch = 0.5f;
    p.maxStretch = 3;
  });
  ps->Emit(1);
  Frames(1);
  auto& quad = ps->GetComponent<SpriteRenderer>()->worldQuads.at(0);
  EXPECT_NEAR(quad.size.x, 0.2f, 1e-4f) << "1 + 0.5 x 2 times as long";
  EXPECT_NEAR(quad.size.y, 0.1f, 1e-4f);
  EXPECT_NEAR(quad.rotation, 0, 1e-3f) << "along +x, where it flies";
  // Removes the slow particle, so that quad 0 below is the fast one.
  ps->Clear();
  ps->startSpeed = {40, 40};
  ps->transform()->SetRotation(90);
  ps->Emit(1);
  Frames(1);
  auto& fast = ps->GetComponent<SpriteRenderer>()->worldQuads.at(0);
  // Uncapped it would be 1 + 0.5 x 40 = 21 times as long; maxStretch 3 makes it 0.1 x 3 = 0.3.
  EXPECT_NEAR(fast.size.x, 0.3f, 1e-4f) << "never longer than maxStretch";
  EXPECT_NEAR(fast.rotation, 90, 1e-2f);
}
