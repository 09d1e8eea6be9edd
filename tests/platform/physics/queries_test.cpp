// Ray casts, point and area queries, closest points.
#include "physics_fixture.h"

using namespace ry;
using ry::testing::PhysicsTest;

TEST_F(PhysicsTest, RaycastFindsNearestFirstAndHonoursLayers) {
  GameObject* near = Box("Near", {2, 0}, {1, 1}, false);
  GameObject* far = Box("Far", {5, 0}, {1, 1}, false);
  GameObject* hidden = Box("Hidden", {1, 0}, {0.2f, 0.2f}, false);
  hidden->SetLayer(Layers::kIgnoreRaycast);
  RaycastHit2D hit = world.Raycast({0, 0}, {1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, near->GetComponent<Collider2D>());
  EXPECT_NEAR(hit.point.x, 1.5f, 1e-3f);
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
  auto all = world.RaycastAll({0, 0}, {1, 0}, 10);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].collider, far->GetComponent<Collider2D>());
  EXPECT_FALSE(world.Raycast({0, 0}, {1, 0}, 1.0f)) << "the distance limits the ray";
  EXPECT_FALSE(world.Raycast({0, 0}, {-1, 0}));
  EXPECT_EQ(world.RaycastAll({0, 0}, {1, 0}, 10, Layers::kAll).size(), 3u);
  EXPECT_FALSE(world.Raycast({2, 0}, {0, -1}, 0.2f)) << "a ray does not report the collider it starts in";
}

TEST_F(PhysicsTest, ZeroDirectionRayReportsWhatContainsThePoint) {
  GameObject* k = Box("Kinematic", {0, 0}, {1, 1});
  k->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
  RaycastHit2D hit = world.Raycast({0.2f, 0.2f}, {0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.rigidbody, k->GetComponent<Rigidbody2D>());
  EXPECT_FALSE(world.Raycast({3, 3}, {0, 0}));
}

TEST_F(PhysicsTest, OverlapQueriesAndClosestPoints) {
  GameObject* crate = Box("Crate", {0, 0}, {1, 1});
  GameObject* ball = Ball("Ball", {3, 0}, 0.5f);
  auto* box = crate->GetComponent<BoxCollider2D>();
  EXPECT_EQ(world.OverlapPoint({0.4f, 0.4f}), box);
  EXPECT_EQ(world.OverlapPoint({0.6f, 0}), nullptr);
  EXPECT_EQ(world.OverlapCircleAll({0.7f, 0}, 0.25f).size(), 1u);
  EXPECT_EQ(world.OverlapCircleAll({1.5f, 0}, 0.25f).size(), 0u);
  EXPECT_EQ(world.OverlapCircleAll({1.5f, 0}, 1.05f).size(), 2u);
  EXPECT_EQ(world.OverlapAreaAll({-1, -1}, {4, 1}).size(), 2u);
  EXPECT_EQ(world.OverlapAreaAll({1, -1}, {2, 1}).size(), 0u);
  Vec2 cp = box->ClosestPoint({2, 0.25f});
  EXPECT_NEAR(cp.x, 0.5f, 1e-3f);
  EXPECT_NEAR(cp.y, 0.25f, 1e-3f);
  Vec2 inside = box->ClosestPoint({0.1f, 0.1f});
  EXPECT_NEAR(inside.x, 0.1f, 1e-5f) << "a point inside is its own closest point";
  Vec2 onBall = ball->GetComponent<CircleCollider2D>()->ClosestPoint({3, 2});
  EXPECT_NEAR(onBall.y, 0.5f, 1e-3f);
  Bounds2D b = box->bounds();
  EXPECT_NEAR(b.min.x, -0.5f, 1e-3f);
  EXPECT_NEAR(b.max.y, 0.5f, 1e-3f);
}

TEST_F(PhysicsTest, OverlapColliderFromAFreshSeeker) {
  GameObject* crate = Box("Crate", {0, 0}, {1, 1});
  GameObject* sensor = Box("Sensor", {0.8f, 0}, {0.5f, 0.5f}, false);
  sensor->GetComponent<BoxCollider2D>()->SetTrigger(true);
  GameObject* seeker = scene.CreateObject("Seeker");
  seeker->transform()->SetPosition({0.7f, 0, 0});
  auto* circle = seeker->AddComponent<CircleCollider2D>();
  circle->SetTrigger(true);
  circle->SetRadius(0.25f);
  auto found = circle->OverlapCollider();
  ASSERT_EQ(found.size(), 1u) << "triggers are left out by default";
  EXPECT_EQ(found[0], crate->GetComponent<Collider2D>());
  ContactFilter2D withTriggers;
  withTriggers.useTriggers = true;
  EXPECT_EQ(circle->OverlapCollider(withTriggers).size(), 2u);
}

// A drop at the top of its arc casts a step of a few micrometres, as the ray's direction
// and length both; a far origin loses any short ray to float precision. Neither may reach
// Box2D as a ray of no length (its assert ends the game), and a short ray that is long
// enough to cast still finds the face it reaches.
TEST_F(PhysicsTest, ShortRaysNeverAbortAndReportOnlyWhatTheyReach) {
  GameObject* box = Box("Box", {1, 0}, {1, 1}, false);  // left face at x = 0.5
  Box("Far Box", {1e8f, 0}, {1, 1}, false);
  auto* collider = box->GetComponent<Collider2D>();
  struct Row {
    float length;
    bool reachesAFaceItStartsNextTo;  // long enough for Box2D to cast
  };
  for (Row row : {Row{1e-7f, false}, Row{1e-6f, true}, Row{1e-5f, true}}) {
    const float len = row.length;
    SCOPED_TRACE(len);
    struct Ray {
      const char* what;
      Vec2 origin;
    };
    for (Ray ray : {Ray{"in empty space", {-5, 0}}, Ray{"from inside the box", {1, 0}},
                    Ray{"far from the origin", {1e8f - 8, 0}}, Ray{"inside the far box", {1e8f, 0}}}) {
      SCOPED_TRACE(ray.what);
      EXPECT_FALSE(world.Raycast(ray.origin, {1, 0}, len));
      EXPECT_FALSE(world.Raycast(ray.origin, {len, 0}, len)) << "the step as direction and length";
      EXPECT_TRUE(world.RaycastAll(ray.origin, {len, 0}, len).empty());
      EXPECT_TRUE(world.RaycastAll(ray.origin, {0, -len}, len).empty());
    }
    // Starting a quarter of its length before the face, pointing at it.
    Vec2 origin{0.5f - len / 4, 0.25f};
    RaycastHit2D hit = world.Raycast(origin, {len, 0}, len);
    if (row.reachesAFaceItStartsNextTo) {
      ASSERT_TRUE(hit);
      EXPECT_EQ(hit.collider, collider);
      EXPECT_NEAR(hit.point.x, 0.5f, 1e-6f);
      EXPECT_EQ(world.RaycastAll(origin, {1, 0}, len).size(), 1u);
    } else if (hit) {
      EXPECT_LE(hit.distance, len) << "whatever it reports lies on the ray";
    }
  }
  EXPECT_TRUE(world.Raycast({-5, 0.25f}, {1e-7f, 0}, PhysicsWorld::kInfinity)) << "a tiny direction is still a direction";
}

// A ray that looks past people and debris (a person's balance ray) walks a tree of its own,
// and a short ray that sees them (a foot feeling for the ground) looks in a grid of them; both
// must see exactly what a ray through the whole world sees, while crates fall and tumble, are
// moved by code, switched off, deleted, and change layer into and out of the crowd, and while
// a heap of debris comes and goes (the grid grows, shrinks and hands out the places of the gone).
TEST_F(PhysicsTest, RaysPastPeopleAndDebrisSeeWhatTheWholeWorldShows) {
  Ground();
  std::vector<GameObject*> crates, debris;
  for (int i = 0; i < 12; ++i) {
    GameObject* c = Box("Crate", {-6.0f + i, 2.0f + 0.7f * static_cast<float>(i % 3)}, {0.6f, 0.6f});
    c->transform()->SetRotation(17.0f * static_cast<float>(i));
    if (i % 4 == 1) c->SetLayer(Layers::kCreature);
    if (i % 4 == 2) c->SetLayer(Layers::kGarbage);
    crates.push_back(c);
  }
  const uint32_t pastCrowd = Layers::kDefaultRaycast & ~Layers::Bit(Layers::kCreature) & ~Layers::Bit(Layers::kGarbage);
  int compared = 0, hitCrates = 0, shortHitCrowd = 0, shortHitDebris = 0;
  auto compareRay = [&](int frame, Vec2 from, Vec2 dir, float length, uint32_t mask) {
    RaycastHit2D fast = world.Raycast(from, dir, length, mask);
    RaycastHit2D reference;
    for (const RaycastHit2D& h : world.RaycastAll(from, dir, length, mask)) {
      reference = h;
      break;
    }
    EXPECT_EQ(fast.collider, reference.collider) << "frame " << frame << ", ray from " << from.x << ", " << from.y;
    if (!fast || fast.collider != reference.collider) return fast;
    EXPECT_NEAR(fast.point.x, reference.point.x, 1e-4f);
    EXPECT_NEAR(fast.point.y, reference.point.y, 1e-4f);
    EXPECT_NEAR(fast.normal.y, reference.normal.y, 1e-4f);
    EXPECT_EQ(fast.rigidbody, reference.rigidbody);
    return fast;
  };
  auto compareRays = [&](int frame) {
    for (float x = -7; x <= 7; x += 0.25f) {
      RaycastHit2D fast = compareRay(frame, {x, 4}, {0.1f, -1}, 6, pastCrowd);
      if (!fast) continue;
      ++compared;
      if (fast.collider->gameObject()->name() == "Crate") ++hitCrates;
    }
    // Short rays through the crowd, some crossing from one cell of the grid into the next.
    for (float x = -7; x <= 7; x += 0.25f)
      for (float y : {0.2f, 0.9f, 1.6f, 2.3f, 3.0f}) {
        RaycastHit2D fast = compareRay(frame, {x, y}, {0.3f, -1}, 0.7f, Layers::kDefaultRaycast);
        if (fast && (Layers::Bit(fast.collider->gameObject()->layer()) & SceneryIndex::kCrowdLayers)) ++shortHitCrowd;
        if (fast && fast.collider->gameObject()->name() == "Debris") ++shortHitDebris;
      }
  };
  for (int frame = 0; frame < 150; ++frame) {
    if (frame == 20) crates[0]->transform()->SetPosition({3.3f, 1.0f, 0});      // moved by code
    if (frame == 30) crates[3]->GetComponent<Rigidbody2D>()->SetPosition({-3.5f, 0.5f});
    if (frame == 40) crates[4]->GetComponent<Rigidbody2D>()->SetEnabled(false);  // body off, then on
    if (frame == 70) crates[4]->GetComponent<Rigidbody2D>()->SetEnabled(true);
    if (frame == 45) crates[3]->SetActive(false);                                // object off, then on
    if (frame == 80) crates[3]->SetActive(true);
    if (frame == 50) scene.Destroy(crates[8]);                                   // deleted
    if (frame == 60) crates[5]->SetLayer(Layers::kDefault);                      // out of the crowd
    if (frame == 60) crates[7]->SetLayer(Layers::kGarbage);                      // into it
    if (frame == 90) crates[11]->GetComponent<BoxCollider2D>()->SetSize({1.5f, 0.3f});
    if (frame == 95)
      for (int i = 0; i < 40; ++i) {
        GameObject* d = Box("Debris", {-5.0f + 0.25f * static_cast<float>(i), 3.5f + 0.4f * static_cast<float>(i % 3)}, {0.2f, 0.2f});
        d->SetLayer(i % 2 ? Layers::kGarbage : Layers::kCreature);
        debris.push_back(d);
      }
    if (frame == 115)
      for (size_t i = 0; i < debris.size(); ++i)
        if (i % 8 != 0) scene.Destroy(debris[i]);
    if (frame == 120)
      for (int i = 0; i < 6; ++i) Box("Debris", {1.0f + 0.5f * static_cast<float>(i), 2.5f}, {0.3f, 0.15f})->SetLayer(Layers::kGarbage);
    if (frame == 125) debris[0]->transform()->SetPosition({2.6f, 0.6f, 0});  // a jump across many cells
    if (frame == 130) debris[8]->GetComponent<Rigidbody2D>()->SetEnabled(false);  // off for good
    scene.Tick(1.0f / 60.0f);
    compareRays(frame);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(compared, 150 * 20) << "most rays hit something";
  EXPECT_GT(hitCrates, 150) << "crates were hit, not only the ground";
  EXPECT_GT(shortHitCrowd, 150) << "short rays met the crowd's crates";
  EXPECT_GT(shortHitDebris, 50) << "short rays met the debris";
}
