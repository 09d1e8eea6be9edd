// Continuous collision: fast bodies stay out of floors and thin walls, and the shortened
// walk through the contacts changes nothing in what the world does.
#include <cmath>

#include "physics_fixture.h"
#include "platform/physics/sweep_candidates.h"

using namespace ry;
using ry::testing::PhysicsTest;

namespace {

// Records every collision that starts, by name, in the order the world reports them.
struct EnterLog : Component {
  RY_COMPONENT(EnterLog)
 public:
  std::vector<std::string>* log = nullptr;
  void OnCollisionEnter2D(const Collision2D& c) override { log->push_back(name() + ">" + c.otherObject->name()); }
};

// A crowded little world with every kind of contact the continuous phase meets: a walled
// bin, a heap of chains of hinged boxes falling into it (pairs of dynamic bodies by the
// hundred), boxes driven to an angle every step while they lie on a slope, a bullet fired
// through the heap, a box in the heap that turns into a bullet and is shot down through it
// (and turns back), and a kinematic paddle sweeping across.
struct Crowd {
  Scene scene;
  PhysicsWorld& world = PhysicsWorld::Of(scene);
  std::vector<Rigidbody2D*> bodies;
  std::vector<Rigidbody2D*> driven;
  Rigidbody2D* late = nullptr;
  int steps = 0;
  std::vector<std::string> enters;

  GameObject* Box(const std::string& name, Vec2 at, Vec2 size, bool dynamic, float angle = 0) {
    GameObject* go = scene.CreateObject(name);
    go->transform()->SetPositionAndRotation({at.x, at.y, 0}, angle);
    go->AddComponent<BoxCollider2D>()->SetSize(size);
    go->AddComponent<EnterLog>()->log = &enters;
    if (dynamic) bodies.push_back(go->AddComponent<Rigidbody2D>());
    else go->SetLayer(Layers::kEnvironment);
    return go;
  }

  explicit Crowd(bool narrow) {
    Time::Reset();
    world.narrowSweeps = narrow;
    Box("Floor", {0, -0.5f}, {30, 1}, false);
    Box("Left Wall", {-3.5f, 4}, {1, 8}, false);
    Box("Right Wall", {3.5f, 4}, {1, 8}, false);
    Box("Slope", {8, 0.5f}, {4, 0.2f}, false, 20);
    for (int chain = 0; chain < 12; ++chain) {
      Rigidbody2D* previous = nullptr;
      for (int link = 0; link < 4; ++link) {
        Vec2 at{-2.4f + 0.45f * static_cast<float>(chain % 10) + 0.02f * link, 1.0f + 0.5f * static_cast<float>(chain / 10 * 4 + link)};
        GameObject* go = Box("Link " + std::to_string(chain) + "." + std::to_string(link), at, {0.3f, 0.45f}, true);
        Rigidbody2D* rb = bodies.back();
        if (previous) {
          auto* hinge = go->AddComponent<HingeJoint2D>();
          hinge->SetConnectedBody(previous);
          hinge->SetAnchor({0, -0.25f});
        }
        previous = rb;
      }
    }
    for (int i = 0; i < 3; ++i) {
      Box("Driven " + std::to_string(i), {7.2f + 0.6f * i, 1.5f + 0.3f * i}, {0.4f, 0.1f}, true);
      driven.push_back(bodies.back());
    }
    Box("Bullet", {-2.8f, 6}, {0.1f, 0.1f}, true);
    bodies.back()->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    bodies.back()->SetVelocity({40, -60});
    late = Box("Late Bullet", {-0.3f, 4.5f}, {0.1f, 0.1f}, true)->GetComponent<Rigidbody2D>();
    Box("Paddle", {-2.5f, 3}, {0.8f, 0.1f}, true);
    bodies.back()->SetBodyType(BodyType::Kinematic);
    bodies.back()->SetVelocity({1.5f, 0});
    // Under a low roof, a bouncy ball thrown at the floor: its first sweep misses the roof,
    // but the bounce off the floor sends it up into the roof within the same step.
    Box("Roof", {12, 0.4f}, {3, 0.1f}, false);
    GameObject* ball = Box("Bouncer", {11, 0.2f}, {0.15f, 0.15f}, true);
    ball->GetComponent<Collider2D>()->SetBounciness(1);
    bodies.back()->SetVelocity({0.5f, -18});
  }

  void Step() {
    for (size_t i = 0; i < driven.size(); ++i) driven[i]->MoveRotation(20.0f + 15.0f * static_cast<float>(i));
    if (++steps == 90) {
      late->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
      late->SetVelocity({5, -90});
    }
    if (steps == 140) late->SetCollisionDetectionMode(CollisionDetectionMode::Discrete);
    world.FixedStep();  // one step, whatever the shared clock says
  }

  // The world's contact list holds every contact once, from its head to its end.
  bool ListIsWhole() {
    b2World& w = world.world();
    int n = 0;
    for (b2Contact* c = w.GetContactList(); c && n <= w.GetContactCount(); c = c->GetNext()) ++n;
    return n == w.GetContactCount();
  }
};

}  // namespace

// The shortened walk must decide every impact as the full one does: the same bodies in the
// same places, bit for bit, and the same collisions reported in the same order.
TEST(Sweeps, TheShortenedWalkLeavesEveryStepAsTheFullWalkDoes) {
  Crowd full(false), narrow(true);
  size_t mostContacts = 0;
  for (int step = 0; step < 200; ++step) {
    full.Step();
    narrow.Step();
    ASSERT_TRUE(narrow.ListIsWhole()) << "step " << step;
    ASSERT_EQ(full.world.world().GetContactCount(), narrow.world.world().GetContactCount()) << "step " << step;
    mostContacts = std::max(mostContacts, static_cast<size_t>(narrow.world.world().GetContactCount()));
    for (size_t i = 0; i < full.bodies.size(); ++i) {
      b2Body* a = full.bodies[i]->body();
      b2Body* b = narrow.bodies[i]->body();
      ASSERT_EQ(a->GetPosition().x, b->GetPosition().x) << full.bodies[i]->name() << " at step " << step;
      ASSERT_EQ(a->GetPosition().y, b->GetPosition().y) << full.bodies[i]->name() << " at step " << step;
      ASSERT_EQ(a->GetAngle(), b->GetAngle()) << full.bodies[i]->name() << " at step " << step;
    }
  }
  EXPECT_EQ(full.enters, narrow.enters);
  EXPECT_GT(mostContacts, 100u) << "the heap is crowded enough to have pairs to leave out";
}

// A body thrown hard, without continuous collision of its own, against the floor and
// against thin static walls: the sweeps against scenery keep it on the near side.
TEST_F(PhysicsTest, ABodyThrownHardStopsAtTheFloorAndAtAThinWall) {
  struct Case {
    const char* what;
    Vec2 size;
    Vec2 velocity;
  };
  for (Case c : {Case{"small box down at the floor", {0.2f, 0.2f}, {0, -150}},
                 Case{"thin stick down at the floor", {0.6f, 0.05f}, {5, -120}},
                 Case{"small box sideways at a thin wall", {0.2f, 0.2f}, {150, 0}},
                 Case{"small box slanting at a thin wall", {0.15f, 0.15f}, {120, -30}}}) {
    SCOPED_TRACE(c.what);
    scene.Clear();
    Ground();
    GameObject* wall = Box("Plank", {3, 2}, {0.04f, 4}, false);
    wall->SetLayer(Layers::kEnvironment);
    GameObject* thrown = Box("Thrown", {0, 2}, c.size);
    auto* rb = thrown->GetComponent<Rigidbody2D>();
    ASSERT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Discrete);
    rb->SetVelocity(c.velocity);
    float lowest = 1e9f, farthest = -1e9f;
    for (int i = 0; i < 60; ++i) {
      scene.Tick(1.0f / 60.0f);
      Vec2 p = thrown->transform()->position().xy();
      lowest = std::min(lowest, p.y);
      farthest = std::max(farthest, p.x);
    }
    EXPECT_GT(lowest, 0.0f) << "it never passes the floor's top";
    EXPECT_LT(farthest, 3.0f) << "it never passes the wall";
  }
}

namespace {

// A bare Box2D world whose listener drives the shortened walk the way the game's world
// does, and writes down every call the step makes to it: which contact, in which order.
// Two of them built alike, one walking the whole list, must write the same log.
struct BareWorld : b2ContactListener {
  b2World world{{0, -10}};
  SweepCandidates sweeps;
  bool narrow;
  std::vector<b2Body*> bodies;
  std::vector<std::string> log;

  explicit BareWorld(bool narrowWalk) : narrow(narrowWalk) {
    world.SetContactListener(this);
    world.SetAllowSleeping(false);
  }

  std::string Pair(b2Contact* c) const {
    return std::to_string(c->GetFixtureA()->GetBody()->GetUserData().pointer) + "-" +
           std::to_string(c->GetFixtureB()->GetBody()->GetUserData().pointer);
  }
  int outOfOrder = 0;  // reports after which the walk would have met its contacts out of order
  void Updated(b2Contact* c) {
    if (!narrow || !sweeps.narrowed()) return;
    sweeps.NarrowToHits(c, world);
    outOfOrder += !sweeps.InOrder(world);
  }
  void BeginContact(b2Contact* c) override {
    log.push_back("begin " + Pair(c));
    Updated(c);
  }
  void EndContact(b2Contact* c) override {
    log.push_back("end " + Pair(c));
    Updated(c);
  }
  void PreSolve(b2Contact* c, const b2Manifold*) override {
    log.push_back("pre " + Pair(c));
    Updated(c);
  }
  void PostSolve(b2Contact* c, const b2ContactImpulse*) override {
    log.push_back("post " + Pair(c));
    if (!narrow) return;
    if (!sweeps.narrowed()) sweeps.Narrow(world);
    else sweeps.Moved(c, world);
    outOfOrder += !sweeps.InOrder(world);
  }

  b2Body* Add(b2BodyType type, b2Vec2 at, b2Vec2 half, float restitution = 0, bool circle = false, float density = 1) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    def.userData.pointer = bodies.size() + 1;
    b2Body* b = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(half.x, half.y);
    b2CircleShape ball;
    ball.m_radius = half.x;
    b2FixtureDef fd;
    fd.shape = circle ? static_cast<const b2Shape*>(&ball) : &box;
    fd.density = density;
    fd.restitution = restitution;
    b->CreateFixture(&fd);
    bodies.push_back(b);
    return b;
  }
  void Step() {
    log.push_back("step");
    world.Step(1.0f / 60.0f, 8, 3);
    if (narrow) sweeps.Restore(world);
  }
  int ListLength() {
    int n = 0;
    for (b2Contact* c = world.GetContactList(); c && n <= world.GetContactCount(); c = c->GetNext()) ++n;
    return n;
  }
};

using Build = void (*)(BareWorld&);

// A floor of tiles with a row of identical boxes on it side by side, each astride two tiles
// and under a far heavier box, as a person's weight presses its feet: while they touch the
// floor every one of them gives the continuous phase two impacts each step, many at exactly
// the same time (the boxes stand where the same rounding applies to each of them). Beside
// them a box falls through a stack of one-sided ledges from their open side: the sweep finds
// each ledge in its way, but it makes no contact and tells no one.
void RowOnTheFloor(BareWorld& w) {
  b2Body* floor = w.Add(b2_staticBody, {24, -0.5f}, {24, 0.5f});
  for (int i = 0; i < 64; ++i) {
    b2PolygonShape tile;
    tile.SetAsBox(0.375f, 0.05f, {-24 + 0.375f + 0.75f * i, 0.45f}, 0);
    floor->CreateFixture(&tile, 0);
  }
  for (int i = 0; i < 20; ++i) {
    w.Add(b2_dynamicBody, {16.5f + 0.75f * i, 0.3f}, {0.3f, 0.3f});
    w.Add(b2_dynamicBody, {16.5f + 0.75f * i, 0.9f}, {0.3f, 0.3f}, 0, false, 1000);
  }
  b2Body* ledges = w.Add(b2_staticBody, {10, 0}, {0.01f, 0.01f});
  for (int i = 0; i < 12; ++i) {
    b2EdgeShape ledge;
    float y = 2.0f + 0.7f * i;
    ledge.SetOneSided({-3, y}, {-1, y}, {1, y}, {3, y});  // solid from below only
    ledges->CreateFixture(&ledge, 0);
  }
  w.Add(b2_dynamicBody, {10, 11}, {0.2f, 0.2f})->SetLinearVelocity({0, -25});
}

// A bouncy ball between two plates barely wider apart than the ball: dozens of impacts on the
// same two contacts within a step, past the number Box2D allows one contact.
void BallBetweenPlates(BareWorld& w) {
  RowOnTheFloor(w);
  w.Add(b2_staticBody, {50, 10}, {3, 0.05f});
  w.Add(b2_staticBody, {50, 10.2f}, {3, 0.05f});
  b2Body* ball = w.Add(b2_dynamicBody, {50, 10.1f}, {0.04f, 0.04f}, 1.0f, true);
  ball->SetLinearVelocity({3, 120});
  ball->SetGravityScale(0);
}

// A bullet fired along a field of posts and loose boxes: every impact moves it into the
// reach of posts it had no contact with, so contacts are made in the middle of the phase.
void BulletThroughPosts(BareWorld& w) {
  RowOnTheFloor(w);
  for (int i = 0; i < 30; ++i) w.Add(i % 3 ? b2_staticBody : b2_dynamicBody, {5.0f + 1.0f * i, 3.0f + 0.2f * (i % 4)}, {0.05f, 0.6f});
  b2Body* bullet = w.Add(b2_dynamicBody, {3, 3.4f}, {0.05f, 0.05f}, 0.6f);
  bullet->SetBullet(true);
  bullet->SetLinearVelocity({110, 4});
  b2Body* kicked = w.Add(b2_kinematicBody, {10, 1.2f}, {0.6f, 0.08f});
  kicked->SetLinearVelocity({8, -1});
}

}  // namespace

// Box2D's own record of each step, call by call, is the same when the continuous phase picks
// its impacts from the shortened list: the same impacts, in the same order, on the same
// contacts; and every body ends the same, bit for bit.
TEST(Sweeps, ImpactsComeInTheSameOrderAsFromTheWholeList) {
  struct Case {
    const char* what;
    Build build;
  } cases[] = {{"equal times on a row of boxes", RowOnTheFloor},
               {"a contact past its impacts' limit", BallBetweenPlates},
               {"contacts made during the phase", BulletThroughPosts}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BareWorld full(false), narrow(true);
    c.build(full);
    c.build(narrow);
    for (int step = 0; step < 150; ++step) {
      full.Step();
      narrow.Step();
      ASSERT_EQ(narrow.ListLength(), narrow.world.GetContactCount()) << "step " << step;
      for (size_t i = 0; i < full.bodies.size(); ++i) {
        const b2Body* a = full.bodies[i];
        const b2Body* b = narrow.bodies[i];
        ASSERT_TRUE(a->GetPosition() == b->GetPosition() && a->GetAngle() == b->GetAngle() &&
                    a->GetLinearVelocity() == b->GetLinearVelocity())
            << "body " << i + 1 << " at step " << step;
      }
    }
    ASSERT_EQ(full.log.size(), narrow.log.size());
    for (size_t i = 0; i < full.log.size(); ++i) ASSERT_EQ(full.log[i], narrow.log[i]) << "call " << i;
    EXPECT_EQ(narrow.outOfOrder, 0) << "equal times would go to the wrong contact";
    EXPECT_GT(narrow.sweeps.broughtBack(), 100u) << "the walk ran on a short list";
  }
}
