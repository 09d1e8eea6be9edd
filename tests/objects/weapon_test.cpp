// Firearms and their projectiles on the real physics world: the fire rate on game time, the
// kick, mirrored firing, what a bullet does to a person and to a wall, and the loose firearm
// that goes off when it bumps into the scenery.
#include "content/sounds.h"
#include "objects/item_fixture.h"
#include "platform/audio/audio.h"

using namespace ry;
using ry::testing::ItemTest;

namespace {

// These tests place a weapon, call Use directly, run the simulation for a set time and then
// examine the projectiles, wounds, velocities or sounds that result. WeaponTest adds two helpers
// to the item fixture: one places a pistol that is floated, the other gathers the projectiles
// still alive. Most checks depend on when they are made, since bullets cross the scene within a
// few frames and vanish on a hit or at the end of their lifetime. Tests that run several cases
// destroy their objects between them so that counts start afresh.
struct WeaponTest : ItemTest {
  Weapon* Pistol(Vec2 at, float angle = 0) {
    Weapon* w = Place<Weapon>(&content::MakePistolTemplate, at, angle);
    Float(w);
    return w;
  }
  // The projectiles in flight.
  std::vector<Projectile*> Shots() const {
    std::vector<Projectile*> out;
    // An object marked for destruction can still be found until it is removed, so such projectiles
    // are left out and the counts mean live shots.
    for (Projectile* p : scene.FindAll<Projectile>())
      if (!p->gameObject()->isDestroying()) out.push_back(p);
    return out;
  }
};

}  // namespace

TEST_F(WeaponTest, UsedEveryFrameAPistolFiresOncePerFireRate) {
  Weapon* pistol = Pistol({0, 3});
  const float rate = pistol->weaponDefinition()._fireRate;
  std::vector<int> shotFrames;
  for (int f = 0; f < 120; ++f) {
    // Use returns nothing the test looks at; a rise in the counter is what tells a shot from a
    // call refused during the cool-down.
    int before = pistol->shotsFired();
    pistol->Use();
    if (pistol->shotsFired() > before) shotFrames.push_back(f);
    Step();
  }
  // 120 frames are two seconds and the first shot comes at once. At a rate of 0.3 s, for example,
  // shots start at 0, 0.3 and so on up to 1.8, which is 7, or 2 / 0.3 rounded up.
  ASSERT_EQ(shotFrames.size(), static_cast<size_t>(std::ceil(2.0f / rate)));
  for (size_t i = 1; i < shotFrames.size(); ++i) {
    int gap = shotFrames[i] - shotFrames[i - 1];
    EXPECT_GE(gap, static_cast<int>(rate * 60)) << "shot " << i;
    // A cool-down that runs out between two frames is only noticed in the next one, hence the one
    // extra frame.
    EXPECT_LE(gap, static_cast<int>(rate * 60) + 1) << "shot " << i;
  }
}

TEST_F(WeaponTest, WithTimeStoppedTheCoolDownNeverEndsSoTheNextShotWaitsForTimeToRun) {
  Weapon* pistol = Pistol({0, 3});
  pistol->Use();
  Time::SetTimeScale(0);
  // Two seconds' worth of frames with game time standing still: a cool-down counted in frames or
  // real time would let further shots through.
  for (int f = 0; f < 120; ++f) {
    pistol->Use();
    Step();
  }
  EXPECT_EQ(pistol->shotsFired(), 1);
  ASSERT_EQ(Shots().size(), 1u);
  Vec2 held = Shots()[0]->transform()->position().xy();
  Time::SetTimeScale(1);
  // Kept short so the bullet is still in flight when it is looked up again.
  Seconds(0.05f);
  EXPECT_GT(Shots()[0]->transform()->position().x, held.x) << "the bullet flies on once time runs";
  // Waits a full fire rate on top of the 0.05 s already run, so the cool-down is over for certain.
  Seconds(pistol->weaponDefinition()._fireRate);
  pistol->Use();
  EXPECT_EQ(pistol->shotsFired(), 2);
}

TEST_F(WeaponTest, HeldItKicksTenTimesHarderAndMirroredItFiresAndKicksTheOtherWay) {
  Human* h = Spawn(0);
  Seconds(0.5f);
  PointAt({8, 3});  // ahead of the holder: it keeps facing right
  struct Case { const char* what; bool held; bool mirrored; };
  float looseKick = 0;
  // The held case has to come last, because it is measured against the kick stored by the cases
  // before it.
  for (Case k : {Case{"loose", false, false}, Case{"mirrored", false, true}, Case{"held", true, false}}) {
    // Held, it points back across the holder's own body: its shots pass through it.
    Vec2 at = k.held ? Part(h, "Front Hand")->transform()->position().xy() : Vec2{4, 3};
    Weapon* pistol = Pistol(at, k.held ? 180 : 0);
    if (k.mirrored) pistol->transform()->SetLocalScale({-1, 1, 1});
    if (k.held) PutInHand(pistol, h);
    Step();
    auto* rb = pistol->GetComponent<Rigidbody2D>();
    // Starting from rest makes the velocity after Use times the mass equal to the impulse of that
    // one shot.
    rb->SetVelocity({});
    pistol->Use();
    Vec2 kick = rb->velocity() * rb->mass();  // the impulse it took
    // Begins with the reversed axis and turns it back when the pistol is not mirrored. At angle 0
    // a plain pistol gives (1, 0) and a mirrored one (-1, 0).
    Vec2 flight = -(pistol->transform()->right());
    if (!k.mirrored) flight = -flight;  // its right axis, reversed when mirrored
    EXPECT_LT(Vec2::Dot(kick, flight), 0) << k.what << ": kicked back against the shot";
    if (!k.held) looseKick = kick.Magnitude();
    else EXPECT_NEAR(kick.Magnitude(), looseKick * 10, looseKick * 0.01f) << k.what;
    Seconds(0.1f);
    ASSERT_EQ(Shots().size(), 1u) << k.what;
    // The flight direction has length one, so the dot product is the bullet's speed along it.
    EXPECT_GT(Vec2::Dot(Velocity(Shots()[0]), flight), 30) << k.what << ": the bullet flies the firearm's way";
    int wounds = Wounds(h);
    Seconds(0.5f);
    EXPECT_EQ(Wounds(h), wounds) << k.what << ": no shot of its own wounds the holder";
    // Leftover bullets would break the next case, which expects exactly one.
    for (Projectile* p : Shots()) scene.Destroy(p->gameObject());
    scene.Destroy(pistol->gameObject());
    Step();
  }
}

TEST_F(WeaponTest, ABulletWoundsAndShovesThePartItHitsAndIsGone) {
  Human* h = Spawn(1.5f);
  Seconds(0.5f);
  BodyPart* chest = Part(h, "Chest");
  Vec2 aim = At(chest) + Vec2{0, 0.12f};
  Weapon* pistol = Pistol({aim.x - 1.5f, aim.y});
  Step();
  pistol->Use();
  // Read after Use but before any step, so the bullet has not reached the chest yet.
  Vec2 before = Velocity(chest);
  // Stops at the step that brings the wound, so the shove is measured before the body has time to
  // swing back.
  for (int f = 0; f < 30 && Wounds(h) == 0; ++f) Step();
  EXPECT_EQ(Wounds(h), 1) << "one wound";
  EXPECT_GT(Velocity(chest).x, before.x + 0.1f) << "shoved away from the shooter";
  // One more step lets the destruction of the bullet take effect before it is counted.
  Step();
  EXPECT_TRUE(Shots().empty()) << "the bullet is gone";
  EXPECT_EQ(Count("Bullet"), 0);
}

TEST_F(WeaponTest, ABulletThatHitsAWallOrFliesOffIntoTheSkyIsGone) {
  GameObject* wall = scene.CreateObject("Wall");
  wall->SetLayer(Layers::kEnvironment);
  wall->transform()->SetPosition({3, 3, 0});
  wall->AddComponent<BoxCollider2D>()->SetSize({0.5f, 4});
  Weapon* pistol = Pistol({0, 3});
  Step();
  pistol->Use();
  // The wall's near face is at x = 3 - 0.25 = 2.75. At more than 30 units a second the bullet gets
  // there in under 0.1 s.
  Seconds(0.2f);
  EXPECT_TRUE(Shots().empty()) << "stopped at the wall";
  EXPECT_LT(wall->transform()->position().x, 3.001f);

  // Turned a quarter, the pistol fires straight up, where nothing stops the bullet and only its
  // lifetime can end it.
  Weapon* up = Pistol({-5, 3}, 90);
  Step();
  up->Use();
  Seconds(1);
  EXPECT_EQ(Shots().size(), 1u) << "still climbing";
  // Together with the second before, this brackets the lifetime between one and six seconds.
  Seconds(5);
  EXPECT_TRUE(Shots().empty()) << "gone once its lifetime is over";
}

TEST_F(WeaponTest, ALooseFirearmGoesOffWhenItBumpsTheScenerySoOftenAsTheOptionSays) {
  struct Case { const char* what; float chance; bool held; bool onCrate; bool fires; };
  // The first case is the one that fires; each of the others changes a single condition and must
  // stay silent.
  for (Case k : {Case{"chance 100, onto the ground", 100, false, false, true},
                 Case{"chance 0", 0, false, false, false},
                 Case{"chance 100, onto a crate", 100, false, true, false},
                 Case{"chance 100, held", 100, true, false, false}}) {
    OptionsPanel::RandomItemUseWhenItCollidesChance = k.chance;
    Human* h = k.held ? Spawn(-6) : nullptr;
    GameObject* crate = k.onCrate ? Crate({2, 0.3f}, {3, 0.6f}) : nullptr;
    // A kinematic body is not pushed by the impact, so the crate stays in place between the pistol
    // and the ground.
    if (crate) crate->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
    // Placed directly and not through Pistol, which would float it; this one has to drop.
    Weapon* pistol = Place<Weapon>(&content::MakePistolTemplate, {2, 1.2f});
    if (h) PutInHand(pistol, h);
    Seconds(1.5f);
    // Any number of shots counts as firing, since a pistol that bounces may go off more than once.
    EXPECT_EQ(pistol->shotsFired() > 0, k.fires) << k.what;
    for (GameObject* g : {pistol->gameObject(), crate, h ? h->gameObject() : nullptr})
      if (g) scene.Destroy(g);
    Step();
  }
}

TEST_F(WeaponTest, UsedWhileTheGrabToolHoldsItAFirearmStillFires) {
  Weapon* pistol = Pistol({0, 3});
  Step();
  // The press is followed by a step before the grab is checked, so the tool has had a frame to act
  // on it.
  Mouse(ScriptEvent::MouseAction::Down, {0, 3});
  Step();
  ASSERT_EQ(Grabber::GrabbedObject(), pistol->gameObject());
  pistol->Use();
  EXPECT_EQ(pistol->shotsFired(), 1);
  // Drags the pistol after the shot and lets go, showing that firing did not leave the grab stuck.
  Mouse(ScriptEvent::MouseAction::Move, {1, 4});
  Seconds(0.5f);
  Mouse(ScriptEvent::MouseAction::Up, {1, 4});
  Step();
  EXPECT_EQ(Grabber::GrabbedObject(), nullptr);
}

TEST_F(WeaponTest, AShotgunFiresASpreadOfPelletsInOneShot) {
  Weapon* shotgun = Place<Weapon>(&content::MakeShotgunTemplate, {-4, 3});
  Float(shotgun);
  Step();
  shotgun->Use();
  Seconds(0.1f);
  std::vector<Projectile*> pellets = Shots();
  ASSERT_EQ(static_cast<int>(pellets.size()), shotgun->weaponDefinition()._projectilesPerShot);
  // The limits start far outside any angle, so the first pellet sets both of them.
  float lo = 1e9f, hi = -1e9f;
  for (Projectile* p : pellets) {
    Vec2 v = Velocity(p);
    EXPECT_GT(v.x, 20) << "all forward";
    // With v.x above 20 the angle stays between -90 and 90 degrees, so the difference of highest
    // and lowest cannot wrap round.
    float a = std::atan2(v.y, v.x) * kRad2Deg;
    lo = std::min(lo, a), hi = std::max(hi, a);
  }
  EXPECT_GT(hi - lo, 2) << "spread out";
  // The extra two degrees allow for small changes of direction during the 0.1 s of flight.
  EXPECT_LT(hi - lo, shotgun->weaponDefinition()._spreadAngle + 2) << "within the spread";
}

TEST_F(WeaponTest, ShotsBulletHitsAndCutsAreHeardWhereTheyHappen) {
  // Static, so the assets with their sounds are loaded once per process even when the test is
  // repeated.
  static bool withSounds = false;
  if (!withSounds) content::LoadAssets(content::AssetFolder(), true);
  withSounds = true;
  AudioDevice device{AudioOutput::Null};  // plays the sounds on the game's clock
  content::AddAudio(scene);
  // Steps the scene and then mixes the same 1/60 s, which keeps the sounds in time with the
  // physics.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Step();
      device.Update(1.0f / 60.0f);
    }
  };
  GameObject* wall = scene.CreateObject("Wall");
  wall->SetLayer(Layers::kEnvironment);
  wall->transform()->SetPosition({-3, 3, 0});
  wall->AddComponent<BoxCollider2D>()->SetSize({0.5f, 4});
  Weapon* pistol = Pistol({0, 3}, 180);
  frames(1);
  pistol->Use();
  // Taken straight after Use, before a step lets the recoil carry the pistol and its muzzle away.
  Vec2 muzzle = pistol->weaponDefinition()._spawnPoint->transform()->position().xy();
  EXPECT_TRUE(Heard("gunshot_pistol", muzzle)) << "the shot, at the muzzle";
  frames(12);
  // Fired to the left from x = 0, the bullet meets the wall's right face at -3 + 0.25 = -2.75.
  EXPECT_TRUE(Heard("bullet_hit_hard_", {-2.75f, muzzle.y})) << "the bullet, on the wall";

  Human* h = Spawn(3);
  frames(30);
  Item* knife = Place(&content::MakeKnifeTemplate, {1.8f, 1.2f});
  Float(knife);
  knife->GetComponent<Rigidbody2D>()->SetVelocity({12, 0});
  bool cut = false;
  // Checked after every frame because the sound is sought at the knife's present position. At 12
  // units a second the knife moves 0.2 units a frame, so a later look could miss the spot.
  for (int f = 0; f < 30 && !cut; ++f) {
    frames(1);
    cut = Wounds(h) > 0 && Heard("blade_", knife->transform()->position().xy());
  }
  EXPECT_TRUE(cut) << "the cut, where the knife struck";
}
