// Explosives on the real physics world: the blast's push falls off with distance and stops at
// its radius, it hurts people by how near they are (hits, wounds, torn-off limbs), it sets
// off other explosives once each (a row of twenty goes off as a ripple), a held grenade is
// thrown, a block goes off when hit hard, the blast is heard and shakes the view (or not, by
// the option), and deleting or clearing a burning fuse is harmless.
#include <cmath>

#include "content/catalogue.h"
#include "content/explosives.h"
#include "content/sounds.h"
#include "creatures/hand.h"
#include "interaction/deletion.h"
#include "objects/explosion.h"
#include "objects/explosion_effect.h"
#include "objects/explosive.h"
#include "objects/item_fixture.h"
#include "options/option_values.h"
#include "platform/audio/audio.h"

using namespace ry;
using ry::testing::ItemTest;

namespace {

// The tests share these helpers: some place explosives and targets, others read the damage back as
// plain numbers (explosions, blood, torn parts, mass-weighted motion), so each test compares
// values instead of watching events.
struct ExplosiveTest : ItemTest {
  // The option is a global, so the shake test's 0 would carry over into whatever runs next.
  // Resetting it here also covers a test that an ASSERT ended early.
  ~ExplosiveTest() override { OptionValues::ExplosionCameraShake = 1; }

  Explosive* Grenade(Vec2 at) { return Place<Explosive>(&content::MakeGrenadeTemplate, at); }
  Explosive* Block(Vec2 at) { return Place<Explosive>(&content::MakeExplosiveBlockTemplate, at); }
  // A small floating crate (no gravity), to read the push on.
  Rigidbody2D* Target(Vec2 at) {
    GameObject* c = Crate(at, {0.4f, 0.4f});
    auto* rb = c->GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    return rb;
  }
  // Tests read this as a running total, sometimes seconds after the blast, so an Explosion has to
  // stay in the scene that long to be counted.
  int Explosions() const { return Explosion::CountIn(scene); }
  // Steps until `e` has gone off (at most `seconds`); false if it never did.
  bool UntilItGoesOff(Explosive* e, float seconds) {
    // The step may destroy the explosive, after which `e` must not be touched. The Ref turns false
    // then, and that counts as having gone off, so a caller that must rule out a plain removal
    // checks Explosions() as well.
    Ref<Explosive> ref(e);
    // Seconds become whole frames at 60 a second, so 3.5 gives 210 steps. The return comes on the
    // very frame of the blast, which lets callers look at the state before anything else happens.
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
      Step();
      if (!ref || ref->hasExploded()) return true;
    }
    return false;
  }
  static float BloodLost(Human* h) { return h->initialAmountOfBlood() - h->CurrentBlood; }
  static int PartsTornOff(Human* h) {
    int n = 0;
    for (BodyPart* p : h->GetComponentsInChildren<BodyPart>(true)) n += p->IsTornOff;
    return n;
  }
  // Scenery: a box of `size` centred on `at`.
  GameObject* Solid(const char* name, Vec2 at, Vec2 size) {
    // It gets a collider but no Rigidbody2D, so it stays where it is and Bodies() finds nothing in
    // it.
    GameObject* go = scene.CreateObject(name);
    go->SetLayer(Layers::kEnvironment);
    go->transform()->SetPosition({at.x, at.y, 0});
    go->AddComponent<BoxCollider2D>()->SetSize(size);
    return go;
  }
  // Only dynamic bodies count: static and kinematic ones do not answer to a push and would distort
  // the averages below.
  static std::vector<Rigidbody2D*> Bodies(GameObject* thing) {
    std::vector<Rigidbody2D*> out;
    for (Rigidbody2D* rb : thing->GetComponentsInChildren<Rigidbody2D>())
      if (rb->bodyType() == BodyType::Dynamic) out.push_back(rb);
    return out;
  }
  // The velocity and the position of a thing's centre of mass (a person's, over all its parts).
  static Vec2 Velocity(GameObject* thing) { return MassWeighted(thing, &Rigidbody2D::velocity); }
  static Vec2 Centre(GameObject* thing) { return MassWeighted(thing, &Rigidbody2D::worldCenterOfMass); }
  // Sums value times mass over the bodies and divides by the total mass: a body of mass 1 at speed
  // 4 with one of mass 3 at rest gives 4 / 4 = 1. The thing needs at least one dynamic body, since
  // otherwise the division is by zero.
  static Vec2 MassWeighted(GameObject* thing, Vec2 (Rigidbody2D::*of)() const) {
    Vec2 sum;
    float mass = 0;
    for (Rigidbody2D* rb : Bodies(thing)) {
      sum = sum + (rb->*of)() * rb->mass();
      mass += rb->mass();
    }
    return sum * (1 / mass);
  }
  static ExplosionDef Plain(float radius) {
    ExplosionDef d;
    d._radius = radius;
    return d;
  }
};

}  // namespace

TEST_F(ExplosiveTest, ThePushFallsOffWithDistanceAwayFromTheCentreAndEndsAtTheRadius) {
  const ExplosionDef def = Plain(4);
  const float distances[] = {1, 2, 3, 4.5f};  // centres; the crates' near sides lie 0.2 closer
  std::vector<Rigidbody2D*> targets;
  for (size_t i = 0; i < std::size(distances); ++i) {
    // The angles are 0, 1.3, 2.6 and 3.9 radians, so no crate stands in front of another. The last
    // crate's nearest corner is about 4.2 from the centre, just beyond the radius of 4.
    float a = static_cast<float>(i) * 1.3f;  // each in its own direction
    targets.push_back(Target({std::cos(a) * distances[i], 6 + std::sin(a) * distances[i]}));
  }
  Step();
  // The blast is called directly and the velocities are read with no step in between, so they are
  // the push alone, before any contact can change them.
  BlastReport report = Explosion::Blast(scene, {0, 6}, def, nullptr);
  EXPECT_EQ(report.bodiesPushed, 3);
  std::vector<float> speeds;
  for (size_t i = 0; i < targets.size(); ++i) {
    Vec2 v = targets[i]->velocity(), away = targets[i]->worldCenterOfMass() - Vec2{0, 6};
    speeds.push_back(v.Magnitude());
    if (distances[i] < def._radius) { EXPECT_GT(Vec2::Dot(v, away), 0) << "pushed away, crate " << i; }
  }
  EXPECT_EQ(speeds[3], 0) << "outside the radius it is untouched";
  for (size_t i = 0; i < 3; ++i) {
    // The same crates, so the speed follows the falloff at their nearest points.
    auto nearest = [&](size_t k) {
      return Vec2::Distance(targets[k]->GetComponent<Collider2D>()->ClosestPoint({0, 6}), {0, 6});
    };
    // Dividing by the first crate's value cancels the mass and the blast's strength, which are the
    // same for all the crates, and leaves only the shape of the falloff. For crate 0 both sides
    // are 1.
    float expected = Explosion::Falloff(nearest(i), 4) / Explosion::Falloff(nearest(0), 4);
    EXPECT_NEAR(speeds[i] / speeds[0], expected, 0.02f) << "crate " << i;
  }
  EXPECT_GT(speeds[0], speeds[1]);
  EXPECT_GT(speeds[1], speeds[2]);
  EXPECT_GT(speeds[2], 0);
}

TEST_F(ExplosiveTest, AGrenadeHurtsANearPersonMoreThanAFarOneAndLeavesOneOutsideItsReachAlone) {
  Human* near = Spawn(0.45f);
  Human* far = Spawn(-2.4f);
  Human* outside = Spawn(6);
  Seconds(0.5f);
  Explosive* grenade = Grenade({0, 0.15f});
  const float radius = grenade->explosiveDefinition()._explosion._radius;
  grenade->Use();
  EXPECT_TRUE(grenade->isLit());
  // Half a second short of the fuse's end. The wait after it allows one more second, so the blast
  // must come between 2.5 and 3.5 s after Use().
  Seconds(2.5f);
  EXPECT_EQ(Explosions(), 0) << "the fuse burns for 3 s";
  ASSERT_TRUE(UntilItGoesOff(grenade, 1));
  Seconds(1);

  EXPECT_GT(PartsTornOff(near), 0) << "a limb beside it comes off";
  EXPECT_GT(Wounds(near), Wounds(far)) << "the near one bleeds from more wounds";
  EXPECT_GT(BloodLost(near), BloodLost(far));
  EXPECT_GT(BloodLost(far), 0) << "the far one is still hit";
  EXPECT_EQ(PartsTornOff(far), 0);
  // The bound is measured from the blast's centre, where the person started 2.4 away.
  EXPECT_LT(Vec2::Distance(At(far->hips()), {0, 0.15f}), radius + 2) << "thrown, not flung across the map";

  EXPECT_EQ(BloodLost(outside), 0) << "outside the radius";
  EXPECT_EQ(Wounds(outside), 0);
  // A head half a unit above the hips stands for being upright; someone knocked flat would have
  // both at about the same height.
  EXPECT_GT(outside->Head()->transform()->position().y, At(outside->hips()).y + 0.5f) << "and still stands";
  EXPECT_FALSE(outside->IsDead);
}

TEST_F(ExplosiveTest, ItSetsOffASecondGrenadeInReachOnceAndOneOutOfReachNot) {
  Explosive* first = Grenade({0, 0.15f});
  Explosive* second = Grenade({1.5f, 0.15f});
  Explosive* away = Grenade({9, 0.15f});
  // Both grenades may be destroyed while the test steps, so each Ref is asserted before its raw
  // pointer is used again.
  Ref<Explosive> secondRef(second), awayRef(away);
  Seconds(0.3f);
  first->Use();
  // This returns on the frame the first one goes off, so the second can still be seen lit with its
  // short fuse, and the count is still 1.
  ASSERT_TRUE(UntilItGoesOff(first, 3.5f));
  ASSERT_TRUE(secondRef);
  EXPECT_TRUE(second->isLit()) << "set off by the first";
  EXPECT_LT(second->fuseLeft(), 0.3f) << "within a moment, not after a fresh fuse";
  EXPECT_EQ(Explosions(), 1);
  ASSERT_TRUE(UntilItGoesOff(second, 0.5f));
  // Three seconds is a whole fuse, so a grenade that had been lit a second time would have gone
  // off again by the time of the count.
  Seconds(3);
  EXPECT_EQ(Explosions(), 2) << "each went off once";
  ASSERT_TRUE(awayRef);
  EXPECT_FALSE(away->isLit());
}

TEST_F(ExplosiveTest, ARowOfTwentyBlocksInACrowdGoesOffAsARippleEachOnce) {
  std::vector<Ref<Explosive>> blocks;
  std::vector<Human*> crowd;
  for (int i = 0; i < 20; ++i) {
    float x = -6 + 0.6f * static_cast<float>(i);
    blocks.emplace_back(Block({x, 0.2f}));
    // People stand at blocks 1, 5, 9, 13 and 17, each halfway to the next block (0.3 of the 0.6
    // spacing), so all five are right beside the row.
    if (i % 4 == 1) crowd.push_back(Spawn(x + 0.3f));
  }
  Seconds(0.5f);
  // Only the first block is used; the other nineteen can go off only through their neighbours'
  // blasts.
  blocks[0]->Use();
  int framesWithBlasts = 0, maxInAFrame = 0;
  for (int f = 0; f < 4 * 60; ++f) {
    // The difference across one step is the number of blasts in that frame. If the whole row went
    // at once, there would be one frame with blasts and a maximum of 20, and both checks below
    // would fail.
    int before = Explosions();
    Step();
    int now = Explosions() - before;
    framesWithBlasts += now > 0;
    maxInAFrame = std::max(maxInAFrame, now);
  }
  EXPECT_EQ(Explosions(), 20);
  for (auto& b : blocks) EXPECT_FALSE(b) << "every block is gone";
  EXPECT_GT(framesWithBlasts, 5) << "a ripple along the row, not one bang";
  EXPECT_LT(maxInAFrame, 20);
  for (Human* h : crowd) EXPECT_TRUE(h->IsDead || BloodLost(h) > 0) << "everyone in the crowd is hurt";
}

TEST_F(ExplosiveTest, ABlockGoesOffWhenHitHardButNotWhenDroppedALittle) {
  Explosive* dropped = Block({-3, 1.2f});
  Weapon* pistol = Place<Weapon>(&content::MakePistolTemplate, {1.5f, 3});
  Float(pistol);
  // The muzzle's height is read from the placed pistol, so the block stays in the line of fire
  // even if the template's spawn point moves.
  Vec2 muzzle = pistol->weaponDefinition()._spawnPoint->transform()->position().xy();
  Explosive* shot = Block({3.5f, muzzle.y + 0.03f});  // floating in the line of fire
  Float(shot);
  Ref<Explosive> droppedRef(dropped), shotRef(shot);
  // Long enough for the dropped block to land. The floating one is checked too, so that a later
  // blast can only come from the shot.
  Seconds(1.5f);
  EXPECT_TRUE(droppedRef && !dropped->isLit()) << "a drop of a metre does not set it off";
  EXPECT_TRUE(shotRef && !shot->isLit());
  pistol->Use();
  Seconds(0.5f);
  EXPECT_FALSE(shotRef) << "the bullet set it off";
  // One explosion in all also shows that the dropped block did not join in.
  EXPECT_EQ(Explosions(), 1);
}

TEST_F(ExplosiveTest, UsedInAHandTheGrenadeIsThrownTowardThePointer) {
  Human* h = Spawn(0);
  Seconds(0.5f);
  // Placed right at the hand, so that the pickup does not depend on the hand's reach.
  Explosive* grenade = Grenade(At(Part(h, "Front Hand")));
  Hand* hand = Part(h, "Front Hand")->GetComponent<Hand>();
  ASSERT_NE(hand, nullptr);
  hand->Pickup(grenade, grenade->transform()->position());
  ASSERT_TRUE(grenade->IsTaken());
  PointAt({6, 2});
  // The same call that only lights a grenade lying on the ground also throws it when it is held.
  grenade->Use();
  Seconds(0.5f);
  EXPECT_FALSE(grenade->IsTaken()) << "let go";
  EXPECT_EQ(hand->Item(), nullptr);
  EXPECT_GT(grenade->transform()->position().x, At(h->hips()).x + 0.8f) << "thrown ahead, toward the pointer";
  EXPECT_TRUE(grenade->isLit());
}

TEST_F(ExplosiveTest, GoingOffInAHandTheHandLetsGoAndTheHolderIsHurt) {
  Human* h = Spawn(0);
  Seconds(0.5f);
  Explosive* grenade = Grenade(At(Part(h, "Front Hand")));
  Hand* hand = Part(h, "Front Hand")->GetComponent<Hand>();
  hand->Pickup(grenade, grenade->transform()->position());
  ASSERT_TRUE(grenade->IsTaken());
  // SetOff lights it with the given delay and without Use(), so it is still in the hand when it
  // goes off a tenth of a second later.
  grenade->SetOff(0.1f);  // set off by another blast: no throw
  ASSERT_TRUE(UntilItGoesOff(grenade, 0.5f));
  // Checked on the frame of the blast: the hand must not keep pointing at an item that is about to
  // be gone.
  EXPECT_EQ(hand->Item(), nullptr);
  Seconds(1);
  EXPECT_GT(PartsTornOff(h), 0);
  EXPECT_GT(Wounds(h), 0);
}

TEST_F(ExplosiveTest, GoingOffOnTheGrabToolTheToolLetsGo) {
  Explosive* grenade = Grenade({0, 2});
  // Floating keeps it at (0, 2), exactly where the mouse button goes down.
  Float(grenade);
  Step();
  Mouse(ScriptEvent::MouseAction::Down, {0, 2});
  Steps(3);
  ASSERT_TRUE(Grabber::HasGrabbedSomething());
  ASSERT_EQ(Grabber::GrabbedObject(), grenade->gameObject());
  grenade->SetOff(0);
  Step();
  EXPECT_FALSE(Grabber::HasGrabbedSomething()) << "let go as it went off";
  // The button is still held after the grenade has gone. Moving and releasing it must cope with
  // having nothing grabbed.
  Mouse(ScriptEvent::MouseAction::Move, {1, 3});
  Steps(10);
  Mouse(ScriptEvent::MouseAction::Up, {1, 3});
  Steps(2);
  EXPECT_EQ(Explosions(), 1);
}

TEST_F(ExplosiveTest, TheBlastAndTheFuseAreHeardWhereTheyHappen) {
  // Static, so repeating the test in one process loads the assets with sounds only once.
  static bool withSounds = false;
  if (!withSounds) content::LoadAssets(content::AssetFolder(), true);
  withSounds = true;
  AudioDevice device{AudioOutput::Null};
  content::AddAudio(scene);
  // Each frame steps the scene and then moves the audio device on by the same 1/60 s, which keeps
  // the two clocks together.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Step();
      device.Update(1.0f / 60.0f);
    }
  };
  Explosive* grenade = Grenade({2, 0.15f});
  frames(20);
  grenade->Use();
  frames(1);
  // Taken once, after 20 frames of settling, and used for the bang as well, so the grenade has to
  // lie still until its fuse runs out.
  Vec2 at = grenade->transform()->position().xy();
  EXPECT_TRUE(Heard("grenade_pin", at));
  EXPECT_TRUE(Heard("fuse_hiss", at));
  Ref<Explosive> ref(grenade);
  while (ref && !ref->hasExploded()) frames(1);
  EXPECT_TRUE(Heard("explosion_", at)) << "the bang, where it was";
}

TEST_F(ExplosiveTest, TheBlastShakesTheViewUnlessTheOptionIsOff) {
  CameraFollow* follow = CameraFollow::Instance();
  Vec3 cameraAt = camera->transform()->position();
  struct Case { float option; bool shakes; };
  for (Case c : {Case{1, true}, Case{0, false}}) {
    OptionValues::ExplosionCameraShake = c.option;
    Grenade({0, 0.15f})->SetOff(0);
    Steps(2);
    EXPECT_EQ(follow->shakeAmplitude() > 0, c.shakes) << "option " << c.option;
    EXPECT_EQ(camera->viewOffset.SqrMagnitude() > 0, c.shakes) << "option " << c.option;
    EXPECT_EQ(camera->transform()->position().x, cameraAt.x) << "the camera itself stays put";
    // The first case's shake must be over before the second begins, or what is left of it would
    // look like a shake with the option off.
    Seconds(1.5f);
    EXPECT_EQ(camera->viewOffset.SqrMagnitude(), 0) << "the shake has died away";
  }
  EXPECT_EQ(Explosions(), 2);
}

TEST_F(ExplosiveTest, ItFlashesAndThrowsDebrisThatShrinksAway) {
  Explosive* grenade = Grenade({0, 0.15f});
  // Read before the blast, because the grenade may not outlive it.
  const int pieces = grenade->explosiveDefinition()._explosion._debrisCount;
  grenade->SetOff(0);
  Step();
  std::vector<ExplosionEffect*> effects = scene.FindAll<ExplosionEffect>();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_GT(effects[0]->flashLevel(), 0.5f) << "the flash, at once";
  EXPECT_NEAR(effects[0]->transform()->position().x, 0, 0.1f);
  Seconds(0.5f);
  EXPECT_EQ(effects[0]->flashLevel(), 0) << "a moment later it is over";
  int debris = 0;
  // Debris pieces are root objects on the garbage layer; pieces already being destroyed are left
  // out, so the count matches the definition's number exactly.
  for (GameObject* r : scene.roots())
    if (r->layer() == Layers::kGarbage && !r->isDestroying()) {
      ++debris;
      EXPECT_GT(Vec2::Distance(r->transform()->position().xy(), {0, 0.15f}), 0.3f) << "thrown out";
    }
  EXPECT_EQ(debris, pieces);
  Seconds(OptionValues::GarbageRemovingDelay + OptionValues::GarbageRemovingDuration + 0.5f);
  for (GameObject* r : scene.roots()) EXPECT_NE(r->layer(), Layers::kGarbage) << "the debris shrank away";
  EXPECT_TRUE(scene.FindAll<ExplosionEffect>().empty()) << "and the smoke is gone";
}

TEST_F(ExplosiveTest, DeletingALitGrenadeOrClearingTheSceneMidFuseEndsItQuietly) {
  Explosive* deleted = Grenade({-2, 0.15f});
  deleted->Use();
  Seconds(1);
  Deletion::Delete(deleted->gameObject());
  // One second of the fuse had burned, so this runs well past the moment when it would have ended.
  Seconds(3);
  EXPECT_EQ(Explosions(), 0);

  Explosive* cleared = Grenade({2, 0.15f});
  cleared->Use();
  Seconds(1);
  scene.Clear();
  // 200 steps are about 3.3 s, more than the 2 s left on the fuse. `cleared` is not used again,
  // since the clear removed it.
  Steps(200);
  EXPECT_EQ(Explosions(), 0);
  EXPECT_TRUE(scene.FindAll<Explosive>().empty());
}

TEST_F(ExplosiveTest, ABlockThrowsTheLooseThingsNearItVisiblyTheLightFasterThanTheHeavyAndPeopleAsBefore) {
  // Each thing alone beside its own block, far enough from the others to feel one blast.
  Solid("Long Ground", {0, -1}, {400, 2});
  struct Case {
    const char* what;
    float distance;  // from the block's centre to the thing's
    GameObject* thing = nullptr;
    Vec2 speed, start;
  };
  std::vector<Case> cases;
  for (auto [what, distance] : {std::pair{"Crate", 1.0f}, {"Crate", 2.5f}, {"Barrel", 2.5f}, {"Ball", 2.5f},
                                {"Knife", 2.5f}, {"Person", 2.5f}})
    cases.push_back({what, distance, nullptr, {}, {}});
  const content::Catalogue catalogue = content::BuildCatalogue(scene);
  std::vector<Explosive*> blocks;
  float x = -100;
  for (Case& c : cases) {
    x += 20;
    blocks.push_back(Block({x, 0.2f}));
    const bool person = std::string(c.what) == "Person";
    c.thing = scene.Instantiate(catalogue.Template(c.what), {x + c.distance, person ? 1.0f : 0.7f, 0}, 0);
  }
  // Sleeping bodies are part of the test: a push that did not wake them would leave them where
  // they lie.
  Seconds(1);  // everything comes to rest on the ground (and falls asleep)
  for (Case& c : cases) c.start = Centre(c.thing);
  for (Explosive* b : blocks) b->SetOff(0);
  Step();
  ASSERT_EQ(Explosions(), static_cast<int>(blocks.size()));
  // Read one step after the blasts, before friction and landings slow anything down; how far each
  // thing got is measured two seconds later.
  for (Case& c : cases) c.speed = Velocity(c.thing);
  Seconds(2);
  // The indices follow the list above: 0 is the crate at 1 unit, 1 the crate at 2.5, then barrel,
  // ball, knife and person.
  auto speed = [&](size_t i) { return cases[i].speed.Magnitude(); };
  auto moved = [&](size_t i) { return Vec2::Distance(Centre(cases[i].thing), cases[i].start); };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].what) + " at " + std::to_string(cases[i].distance));
    EXPECT_GT(cases[i].speed.x, 0) << "thrown away from the block";
    EXPECT_LE(speed(i), 10.01f) << "never faster than the blast's cap";
  }
  EXPECT_GT(speed(0), 3.5f) << "a crate a unit from the block flies off it";
  EXPECT_GT(moved(0), 1.5f) << "and lands well away, not a few centimetres on";
  EXPECT_GT(speed(1), 2.5f) << "a crate half the blast's reach away still leaves at a few units a second";
  EXPECT_GT(moved(1), 0.6f);
  EXPECT_GT(speed(2), speed(1)) << "a barrel, lighter than a crate, faster";
  EXPECT_GT(speed(3), speed(2)) << "a ball, lighter still, faster";
  // Equal is allowed here, because a ball already at the cap leaves the knife no room to be
  // faster.
  EXPECT_GE(speed(4), speed(3)) << "a knife fastest";
  // A person (all its parts together) is thrown as it always was: hard, not shot away.
  EXPECT_GT(speed(5), 4.5f);
  EXPECT_LT(speed(5), 8.5f);
  EXPECT_LT(moved(5), 9);
}

TEST_F(ExplosiveTest, AHeapOfBlocksGoingOffInAWalledPitLeavesEverythingInsideItAndAboveTheGround) {
  constexpr float kInside = 4.5f;  // the walls' inner faces
  // The walls are 1 thick with centres at ±5, which puts their inner faces at ±4.5. They rise from
  // the ground to y = 12.
  for (float side : {-1.0f, 1.0f}) Solid("Wall", {side * (kInside + 0.5f), 6}, {1, 12});
  std::vector<Ref<Explosive>> blocks;
  // The blocks run from -2.1 to 2.1. Only the first is set off below, so a count of 8 also proves
  // the chain.
  for (int i = 0; i < 8; ++i) blocks.emplace_back(Block({-2.1f + 0.6f * static_cast<float>(i), 0.2f}));
  for (float x : {-3.6f, 3.6f}) scene.Instantiate(content::MakeCrateTemplate(scene), {x, 0.5f, 0}, 0);
  scene.Instantiate(content::MakeCrateTemplate(scene), {-0.5f, 1.5f, 0}, 0);  // on top of the heap
  scene.Instantiate(content::MakeBarrelTemplate(scene), {2.6f, 1.5f, 0}, 0);
  scene.Instantiate(content::MakeBallTemplate(scene), {0.8f, 1.5f, 0}, 0);
  for (float x : {-1.2f, 1.6f}) Place(&content::MakeKnifeTemplate, {x, 0.6f});
  Spawn(-2.9f);
  Spawn(3.1f);
  Seconds(1);
  blocks[0]->SetOff(0);
  Seconds(4);
  EXPECT_EQ(Explosions(), 8);
  int bodies = 0;
  for (GameObject* root : scene.roots())
    for (Rigidbody2D* rb : Bodies(root)) {
      ++bodies;
      Vec2 p = rb->position(), v = rb->velocity();
      SCOPED_TRACE(root->name() + "/" + rb->gameObject()->name());
      // Asserted first, because a NaN fails every comparison below and would be reported as a body
      // that went through the ground or a wall.
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(v.x) && std::isfinite(v.y));
      EXPECT_GT(p.y, -0.05f) << "not through the ground";
      EXPECT_LT(std::abs(p.x), kInside) << "not through a wall";
      EXPECT_LT(v.Magnitude(), 15) << "settling, not shot about";
    }
  // Without this the loop would pass on an empty pit, for example if the blasts had removed the
  // bodies.
  EXPECT_GT(bodies, 30) << "the people, the crates, the knives and the debris are all still here";
}
