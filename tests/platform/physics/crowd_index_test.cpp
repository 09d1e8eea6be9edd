// The crowd's grid on a bare Box2D world: short rays see what Box2D's own ray sees while bodies
// move, jump out of the grid and back, switch off, go and come, and a body moving inside its
// cells is not filed again.
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/crowd_index.h"

using ry::CrowdIndex;

namespace {

struct NearestInGrid {
  const CrowdIndex* index;
  b2Fixture* hit = nullptr;
  float fraction = 1;
  float RayCastCallback(const b2RayCastInput& input, int32 id) {
    const CrowdIndex::Candidate& c = index->candidate(id);
    if (!c.body->IsEnabled()) return input.maxFraction;
    b2RayCastOutput out;
    if (!c.RayCast(&out, input)) return input.maxFraction;
    hit = index->fixture(id);
    fraction = out.fraction;
    return out.fraction;
  }
};

struct NearestInWorld : b2RayCastCallback {
  b2Fixture* hit = nullptr;
  float fraction = 2;
  float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float t) override {
    if (t < fraction) hit = f, fraction = t;
    return t;
  }
};

struct CrowdIndexTest : ::testing::Test {
  b2World world{{0, -10}};
  CrowdIndex index;
  int compared = 0, hits = 0;

  b2Body* Add(b2BodyType type, b2Vec2 at, float half, bool ball = false, float halfHeight = 0) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    def.angle = 0.3f * at.x;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(half, halfHeight > 0 ? halfHeight : half * 0.7f);
    b2CircleShape circle;
    circle.m_radius = half;
    index.Add(body->CreateFixture(ball ? static_cast<const b2Shape*>(&circle) : &box, 1.0f));
    return body;
  }
  void Destroy(b2Body* body) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) index.Remove(f);
    world.DestroyBody(body);
  }
  void Step() {
    world.Step(1.0f / 60.0f, 8, 3);
    index.NoteMoved();
  }
  // Short rays over the whole scene, some crossing from one cell into the next.
  void CompareRays(const char* when) {
    for (float x = -8; x <= 8; x += 0.23f)
      for (float y = -0.4f; y <= 4.0f; y += 0.45f) {
        b2RayCastInput input{{x, y}, {x + 0.2f, y - 0.6f}, 1.0f};
        ASSERT_TRUE(CrowdIndex::Serves(input.p1, input.p2));
        NearestInGrid grid{&index};
        index.RayCast(&grid, input);
        NearestInWorld whole;
        world.RayCast(&whole, input.p1, input.p2);
        ASSERT_EQ(grid.hit, whole.hit) << when << ": ray from " << x << ", " << y;
        if (grid.hit) {
          EXPECT_FLOAT_EQ(grid.fraction, whole.fraction) << when;
        }
        ++compared;
        hits += grid.hit != nullptr;
      }
  }
};

TEST_F(CrowdIndexTest, ShortRaysSeeWhatTheWholeWorldSees) {
  Add(b2_staticBody, {0, -0.5f}, 9, false, 0.5f);  // the ground, its top at y = 0
  std::vector<b2Body*> bodies;
  for (int i = 0; i < 24; ++i)
    bodies.push_back(Add(b2_dynamicBody, {-6.0f + 0.5f * static_cast<float>(i), 1.0f + static_cast<float>(i % 4)},
                         0.2f + 0.05f * static_cast<float>(i % 3), i % 5 == 0));
  for (int step = 0; step < 150; ++step) {
    if (step == 20) bodies[3]->SetTransform({1e9f, 0}, 0);  // out of any grid
    if (step == 40) bodies[3]->SetTransform({2.2f, 3.0f}, 0);  // and back
    if (step == 30) bodies[5]->SetEnabled(false);
    if (step == 60) bodies[5]->SetEnabled(true);
    if (step == 50) bodies[7]->SetTransform({-2.0f, 0.4f}, 1.0f);  // across cells by code
    if (step == 70) {  // a heap comes: the grid grows, and one cell holds many
      for (int i = 0; i < 60; ++i)
        bodies.push_back(Add(b2_dynamicBody, {-7.0f + 0.23f * static_cast<float>(i), 4.5f + 0.3f * static_cast<float>(i % 2)}, 0.1f));
      for (int i = 0; i < 25; ++i)
        bodies.push_back(Add(b2_dynamicBody, {2.1f + 0.19f * static_cast<float>(i % 5), 2.1f + 0.19f * static_cast<float>(i / 5)}, 0.08f, true));
    }
    if (step == 100) {  // and mostly goes: it shrinks, and the new come in the places of the gone
      for (int i = 0; i < 95; ++i) Destroy(bodies[bodies.size() - 1 - static_cast<size_t>(i)]);
      bodies.resize(bodies.size() - 95);
      for (int i = 0; i < 5; ++i) bodies.push_back(Add(b2_dynamicBody, {3.0f + 0.6f * static_cast<float>(i), 2.0f}, 0.25f));
    }
    Step();
    CompareRays(step < 70 ? "falling" : step < 100 ? "with the heap" : "after the heap");
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(index.size(), 1u + bodies.size());
  EXPECT_GE(index.rebuilds(), 3) << "the grid grew and shrank";
  EXPECT_GT(hits, compared / 4) << "most rays met something";
}

TEST_F(CrowdIndexTest, ABodyMovingInsideItsCellsIsNotFiledAgain) {
  std::vector<b2Body*> slow;
  for (int i = 0; i < 12; ++i) {
    b2Body* b = Add(b2_kinematicBody, {-6.0f + static_cast<float>(i) + 0.5f, 1.5f}, 0.2f);
    b->SetLinearVelocity({0.1f, 0});  // 10 cm in the second: never out of its cell
    b->SetAngularVelocity(0.5f);
    slow.push_back(b);
  }
  Step();
  CompareRays("first");
  const long filed = index.refiled();
  for (int step = 0; step < 60; ++step) {
    Step();
    CompareRays("moving");
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(index.refiled(), filed);
  EXPECT_GT(hits, 60 * 8) << "the moving boxes were met where they are now";
  // One jump across cells is filed again at once.
  slow[0]->SetTransform({4.3f, 3.2f}, 0);
  index.NoteMoved();
  CompareRays("jumped");
  EXPECT_EQ(index.refiled(), filed + 1);
}

}  // namespace
