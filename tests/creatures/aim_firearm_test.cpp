// A person holding the game's pistol, told to aim in every pose, with either hand, facing
// either way, at a point or a body ahead, behind, above or below it: every aim ends in one
// shot within half a second, the bullet flies toward the goal, and the aim breaks no bone
// of the arm.
#include <sstream>

#include "content/items.h"
#include "creatures/arm.h"
#include "creatures/hand.h"
#include "objects/projectile.h"
#include "objects/weapon.h"
#include "person_fixture.h"

using namespace ry;
using MA = ScriptEvent::MouseAction;

namespace {

struct AimFirearmTest : ry::testing::PersonTest {
  GameObject* pistolTemplate = nullptr;
  AimFirearmTest() { pistolTemplate = content::MakePistolTemplate(scene); }

  static const char* Side(bool back) { return back ? "Back" : "Front"; }
  static BodyPart* Segment(Human* h, bool back, const char* segment) {
    return Part(h, std::string(Side(back)) + " " + segment);
  }
  Weapon* GivePistol(Hand* hand) {
    Vec3 at = hand->transform()->position();
    auto* gun = scene.Instantiate(pistolTemplate, {at.x, at.y, 0}, 0)->GetComponent<Weapon>();
    hand->Pickup(gun, at);
    return gun;
  }
  // A person standing at the origin, facing as asked, in `pose`, holding a pistol in one
  // hand, settled.
  std::pair<Human*, Weapon*> Armed(const char* pose, bool back, bool facingLeft) {
    Human* h = Spawn(0);
    Seconds(0.5f);
    if (facingLeft) {
      h->Flip();
      Seconds(0.5f);
    }
    h->PlayPose(pose);
    Weapon* gun = GivePistol(Segment(h, back, "Hand")->GetComponent<Hand>());
    Seconds(1.0f);
    return {h, gun};
  }

  // What the player sees of one aim: the frame of the shot (-1: none within `frames`), the
  // first bullet's flight, and the shoulder when it went off.
  struct Shot {
    int frame = -1;
    Vec2 from, velocity, shoulder;
    bool armBroken = false;
  };
  Shot AimAndWait(Human* h, bool back, Vec2 goal, int frames) {
    Mouse(MA::Move, goal);
    Step();
    Arm* arm = Segment(h, back, "Upper Arm")->GetComponent<Arm>();
    arm->Aim();
    Shot shot;
    for (int i = 1; i <= frames && shot.frame < 0; ++i) {
      Step();
      std::vector<Projectile*> bullets = scene.FindAll<Projectile>();
      if (bullets.empty()) continue;
      shot.frame = i;
      shot.from = bullets.front()->transform()->position().xy();
      shot.velocity = bullets.front()->GetComponent<Rigidbody2D>()->velocity();
      shot.shoulder = arm->transform()->position().xy();
      for (const char* s : {"Upper Arm", "Forearm", "Hand"}) shot.armBroken |= Segment(h, back, s)->IsBroken;
    }
    return shot;
  }
  void Clear(Human* h, Weapon* gun, GameObject* crate) {
    scene.Destroy(h->gameObject());
    scene.Destroy(gun->gameObject());
    if (crate) scene.Destroy(crate);
    for (Projectile* p : scene.FindAll<Projectile>()) scene.Destroy(p->gameObject());
    Step();
  }
};

// How far the bullet's line passes from the goal (infinite when it flies away from it).
float Miss(const AimFirearmTest::Shot& s, Vec2 goal) {
  Vec2 v = s.velocity.Normalized(), to = goal - s.from;
  return Vec2::Dot(to, v) > 0 ? std::fabs(Vec2::Cross(v, to)) : 1e9f;
}

}  // namespace

TEST_F(AimFirearmTest, EveryAimEndsInOneShotTowardTheGoalWithinHalfASecond) {
  struct Goal {
    const char* name;
    Vec2 offset;  // from the shoulder, for a person facing right (mirrored for one facing left)
  };
  // All beyond the reach of the arm and pistol (about 1.1), so the shot can point at them.
  const Goal goals[] = {{"ahead", {2.5f, 0.3f}},        {"behind", {-2.5f, 0.3f}},   {"above", {0.3f, 2.5f}},
                        {"below ahead", {1.6f, -1.1f}}, {"high behind", {-1.5f, 2}}, {"low behind", {-2.2f, -1}}};
  for (const char* pose : {"Empty", "Guard", "Sit", "Kneel", "Hands Up", "Wave"})
    for (bool back : {false, true})
      for (bool facingLeft : {false, true})
        for (const Goal& g : goals)
          for (bool onBody : {false, true}) {
            std::ostringstream what;
            what << pose << ", " << Side(back) << " hand, facing " << (facingLeft ? "left" : "right") << ", "
                 << g.name << (onBody ? ", on a crate" : ", empty space");
            SCOPED_TRACE(what.str());
            auto [h, gun] = Armed(pose, back, facingLeft);
            Vec2 shoulder = Segment(h, back, "Upper Arm")->transform()->position().xy();
            Vec2 goal = shoulder + Vec2{facingLeft ? -g.offset.x : g.offset.x, g.offset.y};
            goal.y = std::max(goal.y, 0.2f);  // not in the ground: a crate there sits on it
            GameObject* crate = nullptr;
            if (onBody) {
              crate = Crate(goal, {0.4f, 0.4f});
              crate->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
            }
            Shot shot = AimAndWait(h, back, goal, 30);
            EXPECT_GT(shot.frame, 0) << "no shot within half a second";
            if (shot.frame > 0) {
              // Within the aim's tolerance of the line from the shoulder, or straight at the goal
              // from the muzzle.
              float off = std::fabs(Vec2::SignedAngle(shot.velocity, goal - shot.shoulder));
              EXPECT_TRUE(off < 15 || Miss(shot, goal) < 0.25f)
                  << "the bullet flies " << off << " degrees off the goal, passing it at " << Miss(shot, goal);
              EXPECT_FALSE(shot.armBroken) << "the aim broke the arm";
            }
            Seconds(0.5f);
            EXPECT_EQ(gun->shotsFired(), 1) << "one aim, one shot";
            Clear(h, gun, crate);
          }
}

// A crate right in front of a sitting person, within the pistol's reach: the pistol is
// pressed against it and cannot point at the tapped point, and a hand on the ground
// behind a sitting person cannot swing forward through the ground. Either way the tap still
// ends in its one shot.
TEST_F(AimFirearmTest, AnArmHeldShortOfItsGoalStillShootsOnce) {
  struct Case {
    const char* pose;
    Vec2 offset;
    bool onBody;
  };
  for (Case c : {Case{"Sit", {1.0f, -1.1f}, true}, Case{"Sit", {-2.5f, 0.3f}, false}})
    for (bool back : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.pose << " " << Side(back) << " hand, goal " << c.offset.x);
      auto [h, gun] = Armed(c.pose, back, false);
      Vec2 goal = Segment(h, back, "Upper Arm")->transform()->position().xy() + c.offset;
      goal.y = std::max(goal.y, 0.2f);
      GameObject* crate = nullptr;
      if (c.onBody) {
        crate = Crate(goal, {0.4f, 0.4f});
        crate->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
      }
      Shot shot = AimAndWait(h, back, goal, 45);
      EXPECT_GT(shot.frame, 0) << "no shot within three quarters of a second";
      Seconds(0.5f);
      EXPECT_EQ(gun->shotsFired(), 1);
      EXPECT_FALSE(Segment(h, back, "Upper Arm")->GetComponent<Arm>()->isAiming());
      Clear(h, gun, crate);
    }
}


// Turning round while its shoulder's limits are off for the aim, the shoulder gets them back
// mirrored for the new facing and reads its angle within them, so the second of grace after
// the shot ends with the bone whole.
TEST_F(AimFirearmTest, AnAimThatTurnsThePersonRoundLeavesTheShoulderWhole) {
  for (bool back : {false, true}) {
    SCOPED_TRACE(Side(back));
    auto [h, gun] = Armed("Guard", back, false);
    Vec2 goal = Segment(h, back, "Upper Arm")->transform()->position().xy() + Vec2{-1.5f, 2};
    Shot shot = AimAndWait(h, back, goal, 30);
    ASSERT_GT(shot.frame, 0);
    EXPECT_TRUE(h->IsTurnedToLeft);
    Seconds(1.5f);
    BodyPart* upper = Segment(h, back, "Upper Arm");
    EXPECT_FALSE(upper->IsBroken) << "the shoulder broke once its second of grace was over";
    JointAngleLimits2D l = upper->hingeJoint()->limits();
    EXPECT_FLOAT_EQ(l.min, -170);
    EXPECT_FLOAT_EQ(l.max, 60);
    Clear(h, gun, nullptr);
  }
}
