// Values that are not numbers never reach Box2D (whose asserts end the game): every public
// entry of the physics seam skips such a call, says so once, and the world plays on.
#include <functional>
#include <limits>

#include "physics_fixture.h"

using namespace ry;

namespace {
// A quiet NaN compares false with every number, so a guard written as x < 0 lets it through, and
// infinity passes that guard too. The table below uses both, and negative infinity as well, since
// a check for one need not catch the others.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A small yard of its own for each call: a ball over the ground, an arm on a hinge, a
// blade on a slider, a wheel, a weld and a grab spring.
struct Yard {
  Scene scene;
  // Declared after scene because members are initialised in order of declaration and this one
  // needs a finished scene.
  PhysicsWorld& world = PhysicsWorld::Of(scene);
  // These pointers are filled in by the constructor and belong to objects in scene, so nothing
  // here deletes them and they must not outlive the yard.
  Rigidbody2D* ball = nullptr;
  CircleCollider2D* ballShape = nullptr;
  BoxCollider2D* crateShape = nullptr;
  HingeJoint2D* hinge = nullptr;
  SliderJoint2D* slider = nullptr;
  WheelJoint2D* wheel = nullptr;
  FixedJoint2D* weld = nullptr;
  TargetJoint2D* grab = nullptr;

  // The position is set before the Rigidbody2D is added, so a body is never first made at the
  // origin and then moved. The "Lost" row relies on this to start a body at infinity. No collider
  // is added: each caller picks its own.
  GameObject* Body(const char* name, Vec2 at) {
    GameObject* go = scene.CreateObject(name);
    go->transform()->SetPosition({at.x, at.y, 0});
    go->AddComponent<Rigidbody2D>();
    return go;
  }
  Yard() {
    Time::Reset();
    GameObject* ground = scene.CreateObject("Ground");
    // A box 1 high centred at -0.5 has its top at y = 0, the height from which the landing check
    // in ExpectPlaysOn measures.
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider2D>()->SetSize({40, 1});
    GameObject* b = Body("Ball", {0, 2});
    ball = b->GetComponent<Rigidbody2D>();
    ballShape = b->AddComponent<CircleCollider2D>();
    GameObject* crate = Body("Crate", {3, 0.5f});
    crateShape = crate->AddComponent<BoxCollider2D>();
    grab = crate->AddComponent<TargetJoint2D>();
    GameObject* arm = Body("Arm", {-3, 3});
    arm->AddComponent<BoxCollider2D>()->SetSize({1, 0.2f});
    hinge = arm->AddComponent<HingeJoint2D>();
    // The arm is 1 wide and centred at (-3, 3), so this anchor is its left end, at (-3.5, 3) in
    // the world. ExpectPlaysOn checks that this point stays at y = 3.
    hinge->SetAnchor({-0.5f, 0});
    hinge->SetUseLimits(true);
    GameObject* blade = Body("Blade", {-6, 3});
    blade->AddComponent<BoxCollider2D>()->SetSize({1, 0.1f});
    slider = blade->AddComponent<SliderJoint2D>();
    GameObject* tyre = Body("Tyre", {6, 0.5f});
    tyre->AddComponent<CircleCollider2D>();
    wheel = tyre->AddComponent<WheelJoint2D>();
    wheel->SetConnectedBody(crate->GetComponent<Rigidbody2D>());
    GameObject* plank = Body("Plank", {9, 0.5f});
    plank->AddComponent<BoxCollider2D>();
    weld = plank->AddComponent<FixedJoint2D>();
    // The crate now takes part in three joints: its own grab spring, the tyre's wheel and this
    // weld.
    weld->SetConnectedBody(crate->GetComponent<Rigidbody2D>());
    // Six steps let the bodies and joints be built and settle before a row touches them.
    Run(0.1f);
  }
  // Adding 0.5 rounds to the nearest whole number of steps, where plain truncation could lose one:
  // 0.05 gives 3.5 and so 3 steps, 0.1 gives 6, and 1.5 gives 90.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) scene.Tick(1.0f / 60.0f);
  }
  // Every body is somewhere, the ball still falls onto the ground, the joints still hold.
  void ExpectPlaysOn() {
    for (const char* name : {"Ball", "Crate", "Arm", "Blade", "Tyre", "Plank"}) {
      GameObject* go = scene.Find(name);
      // A fatal assertion leaves only this helper, not the test that called it, so the remaining
      // rows still run.
      ASSERT_NE(go, nullptr) << name;
      Vec3 p = go->transform()->position();
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << name << " is not anywhere";
      if (auto* rb = go->GetComponent<Rigidbody2D>()) {
        Vec2 v = rb->velocity();
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << name;
      }
    }
    // A row may have left the ball anywhere, or already at rest on the ground. Lifting it again
    // and stopping it makes the landing below prove that the world still steps and collides now.
    ball->SetPosition({0, 2});
    ball->SetVelocity({0, 0});
    Run(1.5f);
    // A resting ball has its centre one radius above y = 0. The radius is read back from the
    // collider, so a NaN stored there would fail this check as well.
    EXPECT_NEAR(ball->position().y, ballShape->radius(), 0.05f) << "the ball lands on the ground";
    EXPECT_NE(hinge->joint(), nullptr);
    EXPECT_NEAR(hinge->transform()->TransformPoint({-0.5f, 0, 0}).y, 3, 0.05f) << "the arm hangs from its hinge";
  }
};

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One row of the table. The action runs twice on the same yard, so it must be repeatable and must
// leave the yard fit for ExpectPlaysOn.
struct Entry {
  const char* call;  // as the log names it
  std::function<void(Yard&)> act;
};
}  // namespace

TEST(NonFiniteValues, EveryPhysicsEntrySkipsThemSaysSoOnceAndPlaysOn) {
  // A call with several arguments has a row for each one that can be bad, as Raycast does for
  // origin, direction and distance. Since each of those rows expects its own message, "once" has
  // to start afresh with every yard. The SetMaxForce row passes -1, a finite value that must be
  // refused too.
  const std::vector<Entry> entries = {
      {"PhysicsWorld::SetGravity", [](Yard& y) { y.world.SetGravity({0, kNaN}); }},
      {"PhysicsWorld::Raycast", [](Yard& y) { EXPECT_FALSE(y.world.Raycast({kNaN, 1}, {0, -1})); }},
      {"PhysicsWorld::Raycast", [](Yard& y) { EXPECT_FALSE(y.world.Raycast({0, 1}, {kInf, -1})); }},
      {"PhysicsWorld::Raycast", [](Yard& y) { EXPECT_FALSE(y.world.Raycast({0, 1}, {0, -1}, kNaN)); }},
      {"PhysicsWorld::RaycastAll", [](Yard& y) { EXPECT_TRUE(y.world.RaycastAll({0, kInf}, {0, -1}).empty()); }},
      {"PhysicsWorld::OverlapPoint", [](Yard& y) { EXPECT_EQ(y.world.OverlapPoint({kNaN, kNaN}), nullptr); }},
      {"PhysicsWorld::OverlapCircleAll", [](Yard& y) { EXPECT_TRUE(y.world.OverlapCircleAll({0, 0}, kInf).empty()); }},
      {"PhysicsWorld::OverlapAreaAll", [](Yard& y) { EXPECT_TRUE(y.world.OverlapAreaAll({-kInf, 0}, {1, 1}).empty()); }},
      {"Rigidbody2D::SetVelocity", [](Yard& y) { y.ball->SetVelocity({kNaN, 0}); }},
      {"Rigidbody2D::SetAngularVelocity", [](Yard& y) { y.ball->SetAngularVelocity(kInf); }},
      {"Rigidbody2D::SetPosition", [](Yard& y) { y.ball->SetPosition({kInf, 0}); }},
      {"Rigidbody2D::SetRotation", [](Yard& y) { y.ball->SetRotation(kNaN); }},
      {"Rigidbody2D::MovePosition", [](Yard& y) { y.ball->MovePosition({kNaN, kNaN}); }},
      {"Rigidbody2D::MoveRotation", [](Yard& y) { y.ball->MoveRotation(-kInf); }},
      {"Rigidbody2D::AddForce", [](Yard& y) { y.ball->AddForce({kInf, 0}); }},
      {"Rigidbody2D::AddForce", [](Yard& y) { y.ball->AddForce({0, kNaN}, ForceMode2D::Impulse); }},
      {"Rigidbody2D::AddForceAtPosition", [](Yard& y) { y.ball->AddForceAtPosition({1, 0}, {kNaN, 0}); }},
      {"Rigidbody2D::AddTorque", [](Yard& y) { y.ball->AddTorque(kNaN, ForceMode2D::Impulse); }},
      {"Rigidbody2D::SetMass", [](Yard& y) { y.ball->SetMass(kInf); }},
      {"Rigidbody2D::SetGravityScale", [](Yard& y) { y.ball->SetGravityScale(kNaN); }},
      {"Rigidbody2D::SetDrag", [](Yard& y) { y.ball->SetDrag(kNaN); }},
      {"Rigidbody2D::SetAngularDrag", [](Yard& y) { y.ball->SetAngularDrag(-kInf); }},
      {"Rigidbody2D::SetCenterOfMass", [](Yard& y) { y.ball->SetCenterOfMass({kNaN, 0}); }},
      {"Rigidbody2D::SetInertia", [](Yard& y) { y.ball->SetInertia(kNaN); }},
      {"Transform placement pushed to a body",
       [](Yard& y) { y.ball->transform()->SetPosition({kNaN, 1, 0}); }},
      {"Rigidbody2D body creation",
       [](Yard& y) {
         // Each run of this row makes a new object, yet one message is expected over both, so the
         // message cannot be counted per object.
         GameObject* lost = y.Body("Lost", {kInf, 0});
         lost->AddComponent<CircleCollider2D>();
         y.Run(0.05f);
         EXPECT_EQ(lost->GetComponent<Rigidbody2D>()->body(), nullptr);
         lost->transform()->SetPosition({12, 1, 0});
         y.Run(0.05f);
         EXPECT_NE(lost->GetComponent<Rigidbody2D>()->body(), nullptr) << "moved somewhere real, it gets its body";
         // Removed so that the second run does not put another ball on top of this one at (12, 1).
         y.scene.Destroy(lost);
       }},
      // The grab tool's probe, placed at a pointer that is not anywhere.
      {"Collider2D static body creation",
       [](Yard& y) {
         GameObject* seeker = y.scene.CreateObject("Seeker");
         seeker->transform()->SetPosition({kNaN, kNaN, 0});
         auto* probe = seeker->AddComponent<CircleCollider2D>();
         probe->SetTrigger(true);
         // Asked straight after the probe is set up, with no step in between, so the query has to
         // cope with a collider that was never placed.
         EXPECT_TRUE(probe->OverlapCollider().empty());
         y.scene.Destroy(seeker);
       }},
      {"Collider2D shape placement", [](Yard& y) { y.crateShape->transform()->SetLocalScale({kInf, 1, 1}); }},
      {"Collider2D::SetOffset", [](Yard& y) { y.ballShape->SetOffset({0, kNaN}); }},
      {"Collider2D::SetDensity", [](Yard& y) { y.ballShape->SetDensity(kInf); }},
      {"Collider2D::SetFriction", [](Yard& y) { y.ballShape->SetFriction(kNaN); }},
      {"Collider2D::SetBounciness", [](Yard& y) { y.ballShape->SetBounciness(kNaN); }},
      {"Collider2D::OverlapPoint", [](Yard& y) { EXPECT_FALSE(y.ballShape->OverlapPoint({kNaN, 0})); }},
      {"Collider2D::ClosestPoint", [](Yard& y) { y.ballShape->ClosestPoint({kInf, kInf}); }},
      {"CircleCollider2D::SetRadius", [](Yard& y) { y.ballShape->SetRadius(kNaN); }},
      {"BoxCollider2D::SetSize", [](Yard& y) { y.crateShape->SetSize({kInf, 1}); }},
      {"BoxCollider2D::SetEdgeRadius", [](Yard& y) { y.crateShape->SetEdgeRadius(kNaN); }},
      {"CapsuleCollider2D::SetSize",
       [](Yard& y) { y.scene.Find("Blade")->AddComponent<CapsuleCollider2D>()->SetSize({kNaN, 1}); }},
      {"PolygonCollider2D::SetPoints",
       [](Yard& y) {
         // One bad corner among three is enough to refuse the whole outline.
         y.scene.Find("Plank")->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 0}, {kNaN, 1}});
       }},
      {"HingeJoint2D build",
       [](Yard& y) {
         y.hinge->transform()->SetLocalScale({kInf, 1, 1});
         y.Run(0.05f);
         // Without a real scale again, the hinge would have no joint when ExpectPlaysOn asks for
         // it. The rebuild happens in the steps that the test runs after this action.
         y.hinge->transform()->SetLocalScale({1, 1, 1});  // built again once it is a size
       }},
      {"Joint2D::SetAnchor", [](Yard& y) { y.hinge->SetAnchor({kNaN, 0}); }},
      {"Joint2D::SetConnectedAnchor", [](Yard& y) { y.hinge->SetConnectedAnchor({0, kInf}); }},
      {"HingeJoint2D::SetLimits", [](Yard& y) { y.hinge->SetLimits({kNaN, 10}); }},
      {"HingeJoint2D::SetMotor", [](Yard& y) { y.hinge->SetMotor({kInf, 100}); }},
      {"SliderJoint2D::SetAngle", [](Yard& y) { y.slider->SetAngle(kNaN); }},
      {"SliderJoint2D::SetLimits", [](Yard& y) { y.slider->SetLimits({0, kInf}); }},
      {"SliderJoint2D::SetMotor", [](Yard& y) { y.slider->SetMotor({kNaN, 100}); }},
      {"WheelJoint2D::SetSuspension", [](Yard& y) { y.wheel->SetSuspension({0.7f, kNaN, 90}); }},
      {"WheelJoint2D::SetMotor", [](Yard& y) { y.wheel->SetMotor({0, kNaN}); }},
      {"TargetJoint2D::SetTarget", [](Yard& y) { y.grab->SetTarget({kNaN, kNaN}); }},
      {"TargetJoint2D::SetAnchor", [](Yard& y) { y.grab->SetAnchor({kInf, 0}); }},
      {"TargetJoint2D::SetMaxForce", [](Yard& y) { y.grab->SetMaxForce(-1); }},
      {"TargetJoint2D::SetFrequency", [](Yard& y) { y.grab->SetFrequency(kNaN); }},
      {"TargetJoint2D::SetDampingRatio", [](Yard& y) { y.grab->SetDampingRatio(kInf); }},
      {"FixedJoint2D::SetFrequency", [](Yard& y) { y.weld->SetFrequency(kNaN); }},
      {"FixedJoint2D::SetDampingRatio", [](Yard& y) { y.weld->SetDampingRatio(kInf); }},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.call);
    Yard yard;
    // Capturing starts after the yard is built, so whatever its set-up logs is not counted.
    LogCapture log;
    e.act(yard);
    // Some rows only change a transform, and the bad value meets physics in a later step, so steps
    // follow both calls. The second call must then add no message.
    yard.Run(0.1f);
    e.act(yard);
    yard.Run(0.1f);
    // The trailing space keeps a name from matching a longer one: "Rigidbody2D::AddForce " is not
    // found in "Rigidbody2D::AddForceAtPosition ". Messages under other names are not counted.
    EXPECT_EQ(Occurrences(log.Text(), std::string(e.call) + " "), 1) << log.Text();
    yard.ExpectPlaysOn();
  }
}

TEST(NonFiniteValues, SettingsKeepTheirLastGoodValue) {
  Yard y;
  y.ball->SetVelocity({1, 2});
  y.ball->SetVelocity({kNaN, 0});
  // No step runs between the calls, so gravity has not changed the velocity and an exact
  // comparison holds.
  EXPECT_EQ(y.ball->velocity(), Vec2(1, 2));
  y.hinge->SetLimits({-20, 30});
  // Only the lower limit is bad, but the pair is refused as a whole and the minimum stays at -20.
  y.hinge->SetLimits({kNaN, 0});
  EXPECT_EQ(y.hinge->limits().min, -20);
  y.ballShape->SetRadius(0.25f);
  y.ballShape->SetRadius(kInf);
  EXPECT_EQ(y.ballShape->radius(), 0.25f);
  y.grab->SetTarget({4, 4});
  y.grab->SetTarget({kInf, 4});
  EXPECT_EQ(y.grab->target(), Vec2(4, 4));
}
