// Continuous collision: fast bodies stay out of floors and thin walls, and the shortened
// walk through the contacts changes nothing in what the world does.
#include <cmath>

#include "physics_fixture.h"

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
// through the heap, and a kinematic paddle sweeping across.
struct Crowd {
  Scene scene;
  PhysicsWorld& world = PhysicsWorld::Of(scene);
  std::vector<Rigidbody2D*> bodies;
  std::vector<Rigidbody2D*> driven;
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
