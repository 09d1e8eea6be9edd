// Contact sensors: touching, touching another person, lying flat on a gentle slope.
#include <cmath>

#include "person_fixture.h"

using namespace ry;
using ry::testing::PersonTest;

namespace {
struct SlopeTest : PersonTest {
  // A wide board turned by `degrees` whose top surface passes through (x, 0).
  void Slope(float degrees, float x) {
    GameObject* s = scene.CreateObject("Slope");
    s->SetLayer(Layers::kEnvironment);
    float r = degrees * kDeg2Rad;
    s->transform()->SetPositionAndRotation({x + 0.25f * std::sin(r), -0.25f * std::cos(r), 0}, degrees);
    auto* box = s->AddComponent<BoxCollider2D>();
    box->SetSize({6, 0.5f});
    box->SetFriction(1);
  }
};
}  // namespace

// The real person's feet: their pivots sit at the ankles, above the soles, and the sensor's
// ray must still reach the surface below to lay the foot flat on it.
TEST_F(SlopeTest, ARealPersonsFeetLieFlatOnGentleAndSteepSlopes) {
  for (float degrees : {10.0f, 40.0f, -40.0f}) {
    SCOPED_TRACE(degrees);
    ground->SetActive(false);
    float x = degrees * 0.5f;
    Slope(degrees, x);
    Human* h = Spawn(x, 1.0f + std::fabs(std::tan(degrees * kDeg2Rad)) * 0.3f);
    int touching = 0, flat = 0;
    for (int i = 0; i < 30; ++i) {  // half a second: landing, before a steep slope topples it
      Step();
      for (RotateToSurface* foot : {h->frontFoot(), h->backFoot()}) {
        if (!foot->IsTouchingSomething) continue;
        ++touching;
        if (std::fabs(mathf::DeltaAngle(foot->transform()->rotation(), degrees)) < 0.5f) ++flat;
      }
    }
    EXPECT_GT(touching, 10) << "the feet stand on the slope";
    EXPECT_GE(flat, 6) << "touching feet are turned to the surface (" << flat << " of " << touching << " steps)";
  }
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
