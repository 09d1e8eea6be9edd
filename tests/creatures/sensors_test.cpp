// Contact sensors: touching, touching another person, lying flat on a gentle slope.
#include "person_fixture.h"

using namespace ry;
using ry::testing::PersonTest;

namespace {
struct SlopeTest : PersonTest {
  GameObject* Slope(float degrees, Vec2 at) {
    GameObject* s = scene.CreateObject("Slope");
    s->SetLayer(Layers::kEnvironment);
    s->transform()->SetPositionAndRotation({at.x, at.y, 0}, degrees);
    auto* box = s->AddComponent<BoxCollider2D>();
    box->SetSize({4, 0.5f});
    box->SetFriction(1);
    return s;
  }
  // A slippery round sensor: nothing but the sensor turns it.
  RotateToSurface* Foot(Vec2 at) {
    GameObject* f = scene.CreateObject("Foot");
    f->transform()->SetPosition({at.x, at.y, 0});
    f->AddComponent<Rigidbody2D>()->SetAngularDrag(5);
    auto* c = f->AddComponent<CircleCollider2D>();
    c->SetRadius(0.05f);
    c->SetFriction(0);
    return f->AddComponent<RotateToSurface>();
  }
};
}  // namespace

TEST_F(SlopeTest, AFootLiesFlatOnAGentleSlopeButNotOnASteepOne) {
  Slope(30, {-5, 2});
  Slope(50, {5, 2});
  RotateToSurface* gentle = Foot({-5, 2.35f});
  RotateToSurface* steep = Foot({5, 2.45f});
  Seconds(0.5f);
  EXPECT_TRUE(gentle->IsTouchingSomething);
  EXPECT_NEAR(mathf::DeltaAngle(gentle->transform()->rotation(), 30), 0, 2) << "turned to the surface";
  EXPECT_TRUE(steep->IsTouchingSomething);
  EXPECT_NEAR(mathf::DeltaAngle(steep->transform()->rotation(), 0), 0, 2) << "a surface at 45 degrees or more is left alone";
}

TEST_F(PersonTest, SensorsReportOtherPeopleAndNothingOnceDead) {
  Human* a = Spawn(0);
  Human* b = Spawn(0.25f, 3.2f);  // drops onto the first
  bool touchingPerson = false;
  for (int i = 0; i < 90; ++i) {
    Step();
    for (RotateToSurface* r : {b->frontFoot(), b->backFoot(), b->frontHand(), b->backHand(), a->frontHand(), a->backHand()})
      touchingPerson = touchingPerson || r->IsTouchingOtherHuman;
  }
  EXPECT_TRUE(touchingPerson) << "falling onto another person is felt";
  a->Die();
  Seconds(0.1f);
  for (RotateToSurface* s : {a->frontFoot(), a->backFoot(), a->frontHand(), a->backHand()})
    EXPECT_FALSE(s->IsTouchingSomething) << "a dead person's sensors report nothing";
}
