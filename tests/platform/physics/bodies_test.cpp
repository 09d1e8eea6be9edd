// Bodies fall and rest, follow transforms moved by code, and rebuild their shapes on scale changes.
#include "physics_fixture.h"

using namespace ry;
using ry::testing::PhysicsTest;

// Runs small scenes through the physics step and checks that transforms, bodies and colliders
// agree. Tests build objects with the fixture's helpers, advance time with Run for a stretch of
// seconds or scene.Tick for one frame, then read back the transform, the Rigidbody2D or the
// world's own point query. Data flows both ways: simulation moves the transforms, and transforms
// moved or scaled by code must carry bodies and shapes along. Many tests turn gravity off so that
// the expected positions follow from simple sums.
TEST_F(PhysicsTest, CrateFallsAndRestsOnTheGround) {
  Ground();
  GameObject* crate = Box("Crate", {0, 3}, {1, 1});
  Run(3);
  auto* rb = crate->GetComponent<Rigidbody2D>();
  // The crate is 1 high, so its centre rests half of that above the ground's top at y = 0.
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.03f) << "the crate sits on the ground";
  EXPECT_LT(rb->velocity().Magnitude(), 0.05f);
  EXPECT_NEAR(mathf::DeltaAngle(0, crate->transform()->rotation()), 0, 1.0f);
}

TEST_F(PhysicsTest, VelocityGravityScaleAndAngularVelocityInDegrees) {
  GameObject* a = Box("A", {0, 10}, {1, 1});
  GameObject* floating = Box("Float", {5, 10}, {1, 1});
  auto* fb = floating->GetComponent<Rigidbody2D>();
  fb->SetGravityScale(0);
  // Drag would slow the spin and leave the box short of the quarter turn: 90 degrees a second for
  // one second gives 90.
  fb->SetAngularDrag(0);
  fb->SetAngularVelocity(90);
  Run(1);
  // No ground is made here, so the box is still in free fall: 9.81 times one second.
  EXPECT_NEAR(a->GetComponent<Rigidbody2D>()->velocity().y, -9.81f, 0.3f);
  EXPECT_NEAR(floating->transform()->position().y, 10, 1e-4f);
  EXPECT_NEAR(floating->transform()->rotation(), 90, 1.0f);
}

TEST_F(PhysicsTest, ConstraintsFreezeAxes) {
  GameObject* frozen = Box("Frozen", {0, 5}, {1, 1});
  GameObject* slider = Box("SlideY", {3, 5}, {1, 1});
  auto* fr = frozen->GetComponent<Rigidbody2D>();
  fr->SetConstraints(RigidbodyConstraints::FreezeAll);
  fr->SetAngularVelocity(100);
  auto* sr = slider->GetComponent<Rigidbody2D>();
  sr->SetConstraints(RigidbodyConstraints::FreezePositionX);
  // Set after the constraint, which must still hold x: unfrozen, half a second at 5 would take the
  // box from 3 to 5.5.
  sr->SetVelocity({5, 0});
  Run(0.5f);
  EXPECT_NEAR(frozen->transform()->position().y, 5, 1e-4f);
  EXPECT_NEAR(frozen->transform()->position().x, 0, 1e-4f);
  EXPECT_NEAR(slider->transform()->position().x, 3, 1e-4f);
  // Free fall covers about 0.5 * 9.81 * 0.25 = 1.2 in this time, which leaves y near 3.8.
  EXPECT_LT(slider->transform()->position().y, 4.5f) << "y still falls";
}

TEST_F(PhysicsTest, MoveRotationReachesTheAngleWithinAStep) {
  GameObject* a = Box("A", {0, 5}, {1, 1});
  auto* rb = a->GetComponent<Rigidbody2D>();
  rb->SetGravityScale(0);
  // Asks for the turn from inside the fixed update, so the request is made anew for every physics
  // step.
  struct Turn : Component {
    RY_COMPONENT(Turn)
   public:
    float target = 0;
    void FixedUpdate() override { GetComponent<Rigidbody2D>()->MoveRotation(target); }
  };
  auto* turn = a->AddComponent<Turn>();
  turn->target = 60;
  scene.Tick(0.02f);
  EXPECT_NEAR(rb->rotation(), 60, 0.01f);
  // 60 degrees in 0.02 seconds is 3000 degrees a second.
  EXPECT_NEAR(rb->angularVelocity(), 3000, 1) << "it keeps the turning speed that got it there";
  turn->target = 140;
  scene.Tick(0.02f);
  turn->target = -140;  // the shorter way round, across 180
  scene.Tick(0.02f);
  EXPECT_NEAR(mathf::DeltaAngle(rb->rotation(), -140), 0, 0.01f);
  // Going from 140 to -140 the short way is +80, which ends at 220. That is the same direction as
  // -140 but a different number, which is why the check above compares through DeltaAngle.
  EXPECT_NEAR(a->transform()->rotation(), 220, 0.01f);
}

TEST_F(PhysicsTest, MovedParentCarriesItsChildBodies) {
  GameObject* root = scene.CreateObject("Person");
  GameObject* hips = Box("Hips", {0, 2}, {0.5f, 0.5f}, true, root->transform());
  // Box takes world positions even under a parent: the chest starts at y = 3, not 2 + 3, and so
  // ends at 4 once the root has moved up by 1.
  GameObject* chest = Box("Chest", {0, 3}, {0.5f, 0.5f}, true, hips->transform());
  for (auto* g : {hips, chest}) g->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  scene.Tick(1.0f / 60);
  root->transform()->SetPosition({10, 1, 0});
  Run(0.1f);
  EXPECT_NEAR(hips->GetComponent<Rigidbody2D>()->position().x, 10, 1e-3f);
  // The chest lies below another body as well as below the root, and the move must reach it just
  // once; counted through both, it would end near 20.
  EXPECT_NEAR(chest->GetComponent<Rigidbody2D>()->position().x, 10, 1e-3f);
  EXPECT_NEAR(chest->GetComponent<Rigidbody2D>()->position().y, 4, 1e-3f);
  EXPECT_NEAR(chest->transform()->position().y, 4, 1e-3f);
}

// Bodies deep below objects without physics, some put there after they were made: moving the
// top carries every one of them.
TEST_F(PhysicsTest, MovedHierarchyCarriesBodiesBelowObjectsWithoutPhysics) {
  GameObject* root = scene.CreateObject("Root");
  GameObject* plain = scene.CreateObject("Plain", root->transform());
  GameObject* plainer = scene.CreateObject("Plainer", plain->transform());
  GameObject* deep = Box("Deep", {0, 2}, {0.5f, 0.5f}, true, plainer->transform());
  GameObject* loose = Box("Loose", {3, 2}, {0.5f, 0.5f}, true);
  GameObject* holder = scene.CreateObject("Holder", root->transform());
  scene.Tick(1.0f / 60);
  // By now both bodies have been through a tick, so whatever is known about the bodies below the
  // root has to take in one that arrives afterwards.
  loose->transform()->SetParent(holder->transform(), true);  // a body that joins later
  for (auto* g : {deep, loose}) g->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  scene.Tick(1.0f / 60);
  root->transform()->SetPosition({10, 0, 0});
  Run(0.1f);
  EXPECT_NEAR(deep->GetComponent<Rigidbody2D>()->position().x, 10, 1e-3f);
  // It stood at x = 3 when it joined, so moving the root by 10 brings it to 13.
  EXPECT_NEAR(loose->GetComponent<Rigidbody2D>()->position().x, 13, 1e-3f);
  EXPECT_TRUE(world.OverlapPoint({13, 2})) << "the collider went along";
}

TEST_F(PhysicsTest, ScaleAndMirrorRebuildTheShapes) {
  GameObject* root = scene.CreateObject("Root");
  GameObject* a = Box("Offset", {0, 0}, {1, 1}, true, root->transform());
  a->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  auto* box = a->GetComponent<BoxCollider2D>();
  box->SetOffset({1, 0});
  scene.Tick(1.0f / 60);
  EXPECT_NEAR(box->bounds().center().x, 1, 1e-3f);
  // The offset of 1 times -2 puts the centre at -2, while the size takes the scale without its
  // sign: 1 * 2 = 2. The box then spans x from -3 to -1 and y from -1 to 1, which holds the first
  // point queried below and not the second.
  root->transform()->SetLocalScale({-2, 2, 1});
  scene.Tick(0.02f);
  Bounds2D b = box->bounds();
  EXPECT_NEAR(b.center().x, -2, 1e-3f) << "mirrored to the other side, twice as far";
  EXPECT_NEAR(b.size().x, 2, 1e-3f);
  EXPECT_TRUE(world.OverlapPoint({-2.5f, 0.5f}));
  EXPECT_FALSE(world.OverlapPoint({1, 0}));
}

TEST_F(PhysicsTest, DisabledColliderAndInactiveBodyLeaveTheWorld) {
  Ground();
  GameObject* crate = Box("Crate", {0, 2}, {1, 1});
  crate->GetComponent<BoxCollider2D>()->SetEnabled(false);
  GameObject* parked = Box("Parked", {5, 0.5f}, {1, 1});
  parked->SetActive(false);
  Run(1);
  // With its collider it would rest at 0.5; without, a second of free fall takes it from 2 to
  // about -2.9.
  EXPECT_LT(crate->transform()->position().y, -0.5f) << "falls through without its collider";
  EXPECT_EQ(world.OverlapPoint({5, 0.5f}), nullptr);
  parked->SetActive(true);
  // No tick comes between, so activating an object must put its collider back into the world at
  // once.
  EXPECT_NE(world.OverlapPoint({5, 0.5f}), nullptr);
}

TEST_F(PhysicsTest, ClonedBodyStartsInPlaceAtRest) {
  Ground();
  GameObject* tmpl = scene.CreateTemplate("Crate");
  tmpl->AddComponent<Rigidbody2D>()->SetMass(3);
  tmpl->AddComponent<BoxCollider2D>();
  GameObject* a = scene.Instantiate(tmpl, {2, 3, 0}, 0);
  GameObject* b = scene.Instantiate(tmpl, {-2, 3, 0}, 45);
  Run(2);
  EXPECT_NEAR(a->transform()->position().y, 0.5f, 0.03f);
  EXPECT_NEAR(a->GetComponent<Rigidbody2D>()->mass(), 3, 1e-4f);
  // Dropped at 45 degrees, it lands on a corner and may not lie flat yet. Its centre is 0.5 high
  // when flat and about 0.71 on the corner, so 1.0 covers both.
  EXPECT_LT(b->transform()->position().y, 1.0f);
  EXPECT_EQ(world.OverlapPoint({0, 5}), nullptr) << "the template is not in the world";
}

// A body given its own rotational inertia keeps it through a shape rebuild and in its
// copies, turns that much harder under the same torque, and gets the colliders' back on reset.
TEST_F(PhysicsTest, ASetInertiaLastsThroughRebuildsAndClonesUntilReset) {
  GameObject* tmpl = scene.CreateTemplate("Wheel");
  auto* t = tmpl->AddComponent<Rigidbody2D>();
  t->SetGravityScale(0);
  t->SetAngularDrag(0);
  // Set before the collider is added, so adding a shape must not replace it either.
  t->SetInertia(2);
  tmpl->AddComponent<BoxCollider2D>();
  GameObject* heavy = scene.Instantiate(tmpl, {0, 5, 0}, 0);
  GameObject* light = Box("Light", {4, 5}, {1, 1});
  auto* h = heavy->GetComponent<Rigidbody2D>();
  auto* l = light->GetComponent<Rigidbody2D>();
  l->SetGravityScale(0);
  // Drag is off on both bodies, so that it cannot upset the ratio of their spins further down.
  l->SetAngularDrag(0);
  scene.Tick(0.02f);
  EXPECT_NEAR(h->inertia(), 2, 1e-4f) << "the copy has the template's";
  // The inertia that comes from the colliders alone, kept as the measure for the ratio and for the
  // reset.
  const float own = l->inertia();
  EXPECT_NEAR(h->mass(), l->mass(), 1e-4f) << "its weight is its colliders'";
  heavy->transform()->SetLocalScale({-2, 2, 1});
  scene.Tick(0.02f);
  EXPECT_NEAR(h->inertia(), 2, 1e-4f) << "mirrored and grown, it keeps it";
  // Back to the light box's size, so that the two differ only in the inertia that was set, and the
  // reset below can be held against the same figure.
  heavy->transform()->SetLocalScale({1, 1, 1});
  h->AddTorque(1, ForceMode2D::Impulse);
  l->AddTorque(1, ForceMode2D::Impulse);
  scene.Tick(0.02f);
  // Equal impulses give spins in inverse proportion to inertia: (1 / 2) / (1 / own) = own / 2. If
  // own were 1/6, the heavy one would turn at a twelfth of the speed.
  EXPECT_NEAR(h->angularVelocity() / l->angularVelocity(), own / 2, 1e-3f);
  h->ResetInertia();
  EXPECT_NEAR(h->inertia(), own, 1e-5f);
}

// Nested bodies tumbling down a hinge chain, one of them under a mirrored parent, each with a
// plain child hung off to the side: after every frame each object stands where its body is
// and the plain children ride along, read before and after their parents are.
TEST_F(PhysicsTest, NestedBodiesAndWhatHangsBelowThemFollowEveryStep) {
  Ground();
  GameObject* root = scene.CreateObject("Person");
  root->transform()->SetLocalScale({-1, 1, 1});  // faces left
  GameObject* a = Box("A", {0, 3}, {0.4f, 1}, true, root->transform());
  GameObject* b = Box("B", {0.3f, 4}, {0.4f, 1}, true, a->transform());
  GameObject* c = Box("C", {0.6f, 5}, {0.4f, 1}, true, b->transform());
  a->GetComponent<Rigidbody2D>()->SetAngularVelocity(200);
  c->GetComponent<Rigidbody2D>()->SetAngularVelocity(-300);
  // The two lists run in step: hung[i] is the plain child of parts[i].
  std::vector<GameObject*> parts{a, b, c}, hung;
  for (GameObject* p : parts) {
    hung.push_back(scene.CreateObject("Hung", p->transform()));
    hung.back()->transform()->SetLocalPosition({0.5f, 0.25f, 0});
  }
  for (int frame = 0; frame < 90; ++frame) {
    scene.Tick(1.0f / 60);
    // Reads the deepest body first, then the top, then the middle. A world position must not
    // depend on whether its parents were asked for earlier in the frame.
    for (int k : {2, 0, 1}) {  // a child read before its parent, too
      auto i = static_cast<size_t>(k);
      Rigidbody2D* rb = parts[i]->GetComponent<Rigidbody2D>();
      Vec3 p = parts[i]->transform()->position();
      EXPECT_NEAR(p.x, rb->position().x, 1e-5f) << parts[i]->name() << " frame " << frame;
      EXPECT_NEAR(p.y, rb->position().y, 1e-5f) << parts[i]->name() << " frame " << frame;
      // Spinning bodies can pass a full turn, so angles are compared by their difference around
      // the circle.
      EXPECT_NEAR(mathf::DeltaAngle(parts[i]->transform()->rotation(), rb->rotation()), 0, 1e-3f);
      Vec3 h = hung[i]->transform()->position();
      // The child sits at local x = 0.5, but the root's scale of -1 flips that side. The body's
      // own frame has no mirroring, so the same spot is -0.5 there.
      Vec2 expected = rb->GetRelativePoint({-0.5f, 0.25f});  // mirrored under the root
      EXPECT_NEAR(h.x, expected.x, 1e-4f) << frame;
      EXPECT_NEAR(h.y, expected.y, 1e-4f) << frame;
    }
  }
  // Guards the loop above: had the bodies hung still at their starting places, its comparisons
  // would have shown little.
  EXPECT_LT(c->transform()->position().y, 4.5f) << "it fell";
}
