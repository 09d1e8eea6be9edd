/*
 * Turns short lists of numbers into templates of hand-held items. The functions at the end hold
 * the sizes, densities and forces; Blade and Firearm assemble objects from them, while the axe is
 * put together on its own because it needs two colliders of different density. All six items start
 * from ItemObject, whose body takes its mass from the colliders added afterwards, so changing a
 * collider's size or density also changes how the item swings. A firearm creates a second template
 * as well, its projectile, and hands it to the weapon together with the muzzle, flash, smoke and
 * shell ejector. Definitions are filled in before the component that receives them is added.
 */
#include "content/items.h"

#include <string>
#include <vector>

#include "content/assets.h"
#include "objects/item.h"
#include "objects/projectile.h"
#include "objects/sound_on_collision.h"
#include "objects/sound_on_particle_collision.h"
#include "objects/weapon.h"
#include "platform/audio/audio.h"
#include "content/template_parts.h"
#include "platform/core/core.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

namespace content {

namespace {

// Loose items draw in front of people; a held one draws just behind the hand holding it.
constexpr int kItemOrder = 900;

// An item's solid part: a box with a little more grip than the colliders' usual.
BoxCollider2D* ItemBox(GameObject* go, Vec2 size, Vec2 offset, float density) {
  BoxCollider2D* box = Box(go, size, offset, density);
  box->SetFriction(0.5f);
  return box;
}

// The position and the rotation, in degrees, are relative to the parent, so the child follows the
// item as it turns.
GameObject* Child(GameObject* parent, const char* name, Vec2 at, float rotation = 0) {
  GameObject* go = parent->scene().CreateObject(name, parent->transform());
  go->transform()->SetLocalPosition({at.x, at.y, 0});
  go->transform()->SetLocalRotation(rotation);
  return go;
}

// The object every item is: tagged "Item", a dynamic body weighed by its colliders, drawn as
// one unit, clinking like metal when it lands.
GameObject* ItemObject(Scene& scene, const char* name) {
  GameObject* go = scene.CreateTemplate(name);
  go->SetTag("Item");
  auto* rb = go->AddComponent<Rigidbody2D>();
  rb->SetUseAutoMass(true);
  rb->SetAngularDrag(0.3f);
  // Because the item draws as one unit, the small orders used inside it (flash 5, smoke 6, shells
  // -1) rank its own sprites among themselves, not against the scene.
  go->AddComponent<SortingGroup>(kItemOrder);
  return go;
}

// ItemObject leaves the sounds to its callers, so a new kind of item has to call this itself.
void AddMetalSounds(GameObject* go) {
  go->AddComponent<SoundOnCollision>()->_collisionSounds = SoundClips({"impact_metal_0", "impact_metal_1", "impact_metal_2"});
}

// --- blades

struct BladeSpec {
  const char* name;
  const char* sprite;
  Vec2 size;                 // of the picture
  Vec2 bladeSize, bladeOffset;  // the cutting collider, as Box
  float density;
  // A lower value lets the blade cut at a slower hit: 5 for the knife and the sword, 3 for the
  // axe.
  float magnitudeToCut;
  // Blade replaces the cutting sounds in its copy of this, so a spec leaves them empty.
  ItemDef use;
};

GameObject* Blade(Scene& scene, const BladeSpec& b) {
  GameObject* go = ItemObject(scene, b.name);
  OwnSizeLook(go, b.sprite, b.size, {0.8f, 0.83f, 0.86f, 1});
  ItemBox(go, b.bladeSize, b.bladeOffset, b.density);
  // The point passed with the name lies three tenths of the length behind the origin: x = -0.174
  // for the 0.58 long knife.
  GameObject* grip = Child(go, "Hold Point", SpritePoint(b.sprite, "grip", {-b.size.x * 0.3f, 0}));
  ItemDef use = b.use;
  use._cutSounds = CutSounds();
  auto* item = go->AddComponent<Item>(use);
  item->IsBlade = true;
  item->MagnitudeToCut = b.magnitudeToCut;
  item->HoldPoint = grip;
  AddMetalSounds(go);
  return go;
}

// --- firearms

struct ProjectileSpec {
  const char* name;
  Vec2 size;       // collider and picture
  float mass;
  float pushForce;
};

// Unlike the items, a projectile has a set mass, so its size can change without altering its
// flight. It is a template of its own, not a child of the gun.
GameObject* ProjectileTemplate(Scene& scene, const ProjectileSpec& p) {
  GameObject* go = scene.CreateTemplate(p.name);
  auto* rb = go->AddComponent<Rigidbody2D>();
  rb->SetMass(p.mass);
  rb->SetGravityScale(0.2f);
  // A small, fast body could jump past a thin collider between two physics steps; continuous
  // detection sweeps its path instead.
  rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  auto* box = go->AddComponent<BoxCollider2D>();
  box->SetSize(p.size);
  auto* r = OwnSizeLook(go, "bullet", p.size, {0.95f, 0.75f, 0.3f, 1}, kItemOrder);
  if (r->sprite != Sprites::Square()) {
    // One factor scales both sides, so the picture keeps its proportions: a 0.1 long bullet is
    // drawn 0.14 long, whatever the sprite's own size. The plain square has no proportions to keep
    // and stays at the collider's size.
    float k = p.size.x / r->sprite->size().x * 1.4f;  // the picture a little longer than the body
    r->drawMode = SpriteDrawMode::Sliced;
    r->size = r->sprite->size() * k;
  }
  ProjectileDef def;
  def._pushForce = p.pushForce;
  def._fleshSounds = SoundClips({"bullet_hit_flesh_0", "bullet_hit_flesh_1"});
  def._hitSounds = SoundClips({"bullet_hit_hard_0", "bullet_hit_hard_1"});
  go->AddComponent<Projectile>(def);
  return go;
}

// The shot effect: a puff of smoke leaving the muzzle.
ParticleSystem* Smoke(GameObject* muzzle) {
  GameObject* go = Child(muzzle, "Shot Smoke", {0, 0});
  const Sprite* puff = Sprites::Get("smoke_puff");
  go->AddComponent<SpriteRenderer>(puff ? puff : Sprites::Square())->sortingOrder = 6;
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->looping = false;
  ps->duration = 0.1f;
  ps->rateOverTime = 0;
  // With a rate of zero the burst is the sole source: eight puffs at the start of a shot. The cap
  // of 40 below leaves room for five such bursts at once, which matters for quick fire.
  ps->bursts = {{0, 8}};
  ps->startLifetime = {0.35f, 0.8f};
  ps->startSpeed = {0.3f, 1.6f};
  ps->startSize = {0.05f, 0.11f};
  ps->endSizeMultiplier = 3;
  ps->startRotation = {0, 360};
  ps->coneAngle = 40;
  // Negative gravity makes the smoke drift upwards.
  ps->gravityModifier = -0.04f;
  ps->startColor = {0.85f, 0.85f, 0.85f, 0.8f};
  ps->startColorMax = {0.6f, 0.6f, 0.62f, 0.6f};
  ps->colorOverLifetime = {{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};
  ps->maxParticles = 40;
  return ps;
}

// The spent shell: thrown up and back from the ejection port, tinkling where it lands.
ParticleSystem* Shells(GameObject* gun, Vec2 at) {
  // Turned 110 degrees from the gun's +x, the ejector points up and 20 degrees backwards.
  GameObject* go = Child(gun, "Shell Ejector", at, 110);
  const Sprite* shell = Sprites::Get("shell");
  go->AddComponent<SpriteRenderer>(shell ? shell : Sprites::Square())->sortingOrder = -1;
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->looping = false;
  ps->duration = 0.1f;
  ps->rateOverTime = 0;
  ps->bursts = {{0, 1}};
  ps->startLifetime = {1.2f, 1.6f};
  ps->startSpeed = {1.5f, 2.5f};
  ps->startSize = {0.07f, 0.07f};
  ps->startRotation = {0, 360};
  ps->startColor = ps->startColorMax = {1, 1, 1, 1};
  ps->coneAngle = 30;
  ps->collisionEnabled = true;
  // The creature layer is left out, so shells fall past people and bounce on the ground and on
  // ordinary objects.
  ps->collidesWith = Layers::Bit(Layers::kEnvironment) | Layers::Bit(Layers::kDefault);
  ps->bounce = 0.3f;
  ps->lifetimeLoss = 0.3f;
  ps->maxParticles = 10;
  go->AddComponent<SoundOnParticleCollision>()->_sounds = SoundClips({"shell_drop_0", "shell_drop_1"});
  return ps;
}

struct FirearmSpec {
  const char* name;
  const char* sprite;
  Vec2 size;                       // of the picture
  std::vector<std::pair<Vec2, Vec2>> colliders;  // size and offset, as Box; the first is the body that counts
  float density;
  std::vector<const char*> shotSounds;
  ProjectileSpec projectile;
  WeaponDef weapon;                // the numbers; the parts are added here
};

// Smoke hangs under the muzzle and the flash beside it at the same point, so switching the flash
// on and off leaves the smoke and the spawn point alone.
GameObject* Firearm(Scene& scene, const FirearmSpec& f) {
  GameObject* go = ItemObject(scene, f.name);
  OwnSizeLook(go, f.sprite, f.size, {0.3f, 0.32f, 0.35f, 1});
  for (auto [size, offset] : f.colliders) ItemBox(go, size, offset, f.density);
  Vec2 muzzleAt = SpritePoint(f.sprite, "muzzle", {f.size.x * 0.5f, f.size.y * 0.2f});
  GameObject* muzzle = Child(go, "Muzzle", muzzleAt);
  GameObject* flash = Child(go, "Muzzle Flash", muzzleAt);
  OwnSizeLook(flash, "muzzle_flash", {0.3f, 0.2f}, {1, 0.85f, 0.3f, 1}, 5);
  // Starts hidden; the weapon receives it below as its flash.
  flash->SetActive(false);
  GameObject* grip = Child(go, "Hold Point", SpritePoint(f.sprite, "grip", {-f.size.x * 0.3f, 0}));

  // A copy, since the spec is constant: its numbers stay and the parts built here are added to it.
  WeaponDef w = f.weapon;
  w._spawnPoint = muzzle;
  w._particleSystem = Smoke(muzzle);
  w._shellEjector = Shells(go, SpritePoint(f.sprite, "ejection", {0, f.size.y * 0.3f}));
  w._flash = flash;
  w._projectile = ProjectileTemplate(scene, f.projectile);
  ItemDef use;
  use._useSounds = SoundClips(f.shotSounds);
  // A held firearm jerks a little toward the pointer as it is used.
  use._stabStartForce = 0.3f;
  use._timeToStab = 0.05f;
  use._stabForce = 0.3f;
  auto* weapon = go->AddComponent<Weapon>(use, w);
  weapon->IsUsableWithoutCreature = true;
  weapon->HoldPoint = grip;
  AddMetalSounds(go);
  return go;
}

// The fire rate is the number of seconds between shots, so a smaller value fires faster. Left-out
// arguments give one projectile flying straight, and fields not set here keep WeaponDef's
// defaults.
WeaponDef Numbers(float fireRate, float projectileForce, float recoil, int perShot = 1, float spread = 0) {
  WeaponDef w;
  w._fireRate = fireRate;
  w._projectileForce = projectileForce;
  w._recoilForce = recoil;
  w._projectilesPerShot = perShot;
  w._spreadAngle = spread;
  return w;
}

}  // namespace

GameObject* MakeKnifeTemplate(Scene& scene) {
  // The inner braces fill ItemDef by position, the two empty ones first, so reordering its fields
  // would silently change these values.
  return Blade(scene, {"Knife", "knife", {0.58f, 0.18f}, {0.5f, 0.07f}, {0.0f, 0.0f}, 1.5f, 5, {{}, {}, 2, 0.15f, 12}});
}

GameObject* MakeSwordTemplate(Scene& scene) {
  return Blade(scene, {"Sword", "sword", {1.18f, 0.3f}, {1.0f, 0.075f}, {0.04f, 0.0f}, 1.6f, 5, {{}, {}, 2, 0.2f, 10}});
}

GameObject* MakeAxeTemplate(Scene& scene) {
  // The head is the first collider, so only the head cuts; the haft only knocks.
  constexpr float kHeadDensity = 9, kHaftDensity = 1.2f;
  // Mass is area times density: the head gives 0.14 * 0.26 * 9 = 0.33 and the haft 0.74 * 0.055 *
  // 1.2 = 0.05. Nearly nine tenths of the weight thus sits at the far end, and the whole is about
  // three times as heavy as the sword (0.12).
  GameObject* go = ItemObject(scene, "Axe");
  OwnSizeLook(go, "axe", {0.9f, 0.34f}, {0.55f, 0.4f, 0.3f, 1});
  ItemBox(go, {0.14f, 0.26f}, {0.33f, -0.03f}, kHeadDensity);
  ItemBox(go, {0.74f, 0.055f}, {-0.08f, 0.0f}, kHaftDensity);
  GameObject* grip = Child(go, "Hold Point", SpritePoint("axe", "grip", {-0.3f, 0}));
  ItemDef use;
  use._cutSounds = CutSounds();
  use._stabStartForce = 3;
  use._timeToStab = 0.3f;
  use._stabForce = 9;
  auto* item = go->AddComponent<Item>(use);
  item->IsBlade = true;
  item->MagnitudeToCut = 3;  // its weight does the work at a lower speed
  item->HoldPoint = grip;
  AddMetalSounds(go);
  return go;
}

GameObject* MakePistolTemplate(Scene& scene) {
  return Firearm(scene, {"Pistol", "pistol", {0.48f, 0.36f},
                         {{{0.4f, 0.11f}, {0.01f, 0.05f}}, {{0.09f, 0.15f}, {-0.125f, -0.06f}}}, 2.2f,
                         {"gunshot_pistol"}, {"Bullet", {0.1f, 0.04f}, 0.002f, 0.05f}, Numbers(0.35f, 0.1f, 0.01f)});
}

GameObject* MakeRifleTemplate(Scene& scene) {
  // The bullet weighs the same as the pistol's, 0.002, but gets a force of 0.16 instead of 0.1,
  // which is what makes it faster. Changing the mass alone would change the speed too.
  return Firearm(scene, {"Rifle", "rifle", {1.18f, 0.36f},
                         {{{1.1f, 0.1f}, {0.0f, 0.02f}}, {{0.08f, 0.12f}, {-0.19f, -0.06f}}}, 2.0f,
                         {"gunshot_rifle"}, {"Rifle Bullet", {0.12f, 0.04f}, 0.002f, 0.08f}, Numbers(0.15f, 0.16f, 0.02f)});
}

GameObject* MakeShotgunTemplate(Scene& scene) {
  // A pellet has half a bullet's mass and half the pistol's push, 0.025 against 0.05, but six
  // leave together: if all hit, the push adds up to 0.15, three times a pistol shot.
  return Firearm(scene, {"Shotgun", "shotgun", {1.1f, 0.26f},
                         {{{1.06f, 0.1f}, {0.0f, 0.01f}}, {{0.08f, 0.1f}, {-0.2f, -0.06f}}}, 2.0f,
                         {"gunshot_shotgun"}, {"Pellet", {0.06f, 0.03f}, 0.001f, 0.025f},
                         Numbers(0.9f, 0.04f, 0.04f, 6, 14)});
}

}  // namespace content
