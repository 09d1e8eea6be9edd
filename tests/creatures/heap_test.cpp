// A heap of people between two walls: it comes to rest on the floor, and the shortened
// walk through the contacts in each physics step leaves it exactly as the full walk does;
// so it does for people standing apart, whose feet give the walk an impact every step.
#include <cmath>

#include "person_fixture.h"

using namespace ry;
using ry::testing::PersonTest;

namespace {

struct Heap : PersonTest {
  void TestBody() override {}
  std::vector<Human*> people;
  std::vector<Rigidbody2D*> bodies;

  // A heap between two walls, or (apart) people standing side by side along the floor.
  explicit Heap(bool narrowSweeps, bool apart = false) {
    PhysicsWorld::Of(scene).narrowSweeps = narrowSweeps;
    if (apart) {
      for (int i = 0; i < 6; ++i) people.push_back(Spawn(-4.0f + 1.5f * static_cast<float>(i)));
      Collect();
      return;
    }
    for (float x : {-1.6f, 1.6f}) {
      GameObject* wall = scene.CreateObject("Wall");
      wall->SetLayer(Layers::kEnvironment);
      wall->transform()->SetPosition({x, 3, 0});
      wall->AddComponent<BoxCollider2D>()->SetSize({0.4f, 8});
    }
    // Two columns of people dropped onto each other, a little offset so they tumble.
    for (int i = 0; i < 8; ++i)
      people.push_back(Spawn(-0.5f + static_cast<float>(i % 2) + 0.1f * static_cast<float>(i / 2),
                             1.0f + 1.6f * static_cast<float>(i / 2)));
    Collect();
  }
  void Collect() {
    for (Human* h : people)
      for (Rigidbody2D* rb : h->GetComponentsInChildren<Rigidbody2D>()) bodies.push_back(rb);
  }
  std::vector<float> Placements() const {
    std::vector<float> out;
    for (Rigidbody2D* rb : bodies) {
      b2Body* b = rb->body();
      out.insert(out.end(), {b->GetPosition().x, b->GetPosition().y, b->GetAngle()});
    }
    return out;
  }
  float MeanSpeed() const {
    float sum = 0;
    for (Rigidbody2D* rb : bodies) sum += rb->velocity().Magnitude();
    return sum / static_cast<float>(bodies.size());
  }
};

}  // namespace

TEST(HeapOfPeople, ComesToRestOnTheFloorAndTheShortenedWalkChangesNothing) {
  std::vector<float> full;
  {
    Heap heap(false);
    heap.Seconds(3);
    full = heap.Placements();
  }
  Heap heap(true);
  heap.Seconds(3);
  EXPECT_EQ(heap.Placements(), full) << "every body part in the same place, bit for bit";
  heap.Seconds(3);
  EXPECT_LT(heap.MeanSpeed(), 0.3f) << "the heap has settled";
  for (Rigidbody2D* rb : heap.bodies) {
    Vec2 p = rb->transform()->position().xy();
    EXPECT_GT(p.y, -0.05f) << rb->name() << " stays above the floor";
    EXPECT_LT(std::fabs(p.x), 1.4f) << rb->name() << " stays between the walls";
  }
  for (Human* h : heap.people) EXPECT_FALSE(h->IsDead);
}

// People standing apart press their feet into the floor every step, and the continuous phase
// takes those impacts from a short list in the same order as from the whole one.
TEST(PeopleStandingApart, TheShortenedWalkChangesNothing) {
  std::vector<float> full;
  {
    Heap row(false, true);
    row.Seconds(2);
    full = row.Placements();
  }
  Heap row(true, true);
  row.Seconds(2);
  EXPECT_EQ(row.Placements(), full) << "every body part in the same place, bit for bit";
  EXPECT_GT(PhysicsWorld::Of(row.scene).sweeps().broughtBack(), 100u) << "the feet's impacts came from the short list";
  for (Human* h : row.people) EXPECT_FALSE(h->IsDead);
}
