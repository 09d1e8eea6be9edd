#include "content/explosives.h"

#include <string>
#include <vector>

#include "content/assets.h"
#include "content/sounds.h"
#include "content/template_parts.h"
#include "objects/explosion_effect.h"
#include "objects/explosive.h"
#include "objects/janitor.h"
#include "objects/sound_on_collision.h"
#include "platform/core/core.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

namespace content {

namespace {

// Loose items draw in front of people (as the other items do); the blast above everything.
constexpr int kItemOrder = 900;
constexpr int kSmokeOrder = 1140;
constexpr int kFireOrder = 1150;
constexpr int kSparkOrder = 1160;
constexpr int kFlashOrder = 1200;
constexpr int kDebrisOrder = 60;

const Sprite* Art(const char* name) {
  const Sprite* s = Sprites::Get(name);
  return s ? s : Sprites::Square();
}

GameObject* Child(GameObject* parent, const char* name, Vec2 at) {
  GameObject* go = parent->scene().CreateObject(name, parent->transform());
  go->transform()->SetLocalPosition({at.x, at.y, 0});
  return go;
}

// One burst of particles, played as the effect appears: up and out over `cone` degrees
// (360: every way), from `above` the centre.
ParticleSystem* Burst(GameObject* effect, const char* name, const char* sprite, int order, int count, float cone,
                      float above = 0) {
  GameObject* go = Child(effect, name, {0, above});
  go->transform()->SetLocalRotation(90);
  go->AddComponent<SpriteRenderer>(Art(sprite))->sortingOrder = order;
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->playOnAwake = true;
  ps->looping = false;
  ps->duration = 0.1f;
  ps->rateOverTime = 0;
  ps->bursts = {{0, count}};
  ps->coneAngle = cone;
  ps->startRotation = {0, 360};
  ps->maxParticles = count;
  return ps;
}

// The look of a blast `size` times the grenade's: the flash, a ball of fire, sparks that
// bounce off the ground, and smoke that rises and spreads and thins away. Fire and smoke
// leave upward and sideways: a blast on the ground sends nothing into it.
GameObject* EffectTemplate(Scene& scene, const char* name, float size) {
  GameObject* go = scene.CreateTemplate(name);

  GameObject* flashObject = Child(go, "Flash", {0, 0});
  auto* flash = flashObject->AddComponent<SpriteRenderer>(Art("explosion_flash"));
  flash->sortingOrder = kFlashOrder;
  if (flash->sprite == Sprites::Square()) flash->color = {1, 0.9f, 0.5f, 1};

  ParticleSystem* fire = Burst(go, "Fire", "smoke_puff", kFireOrder, 22, 240, 0.1f * size);
  fire->startLifetime = {0.3f, 0.7f};
  fire->startSpeed = {1.0f * size, 4.5f * size};
  fire->startSize = {0.5f * size, 1.0f * size};
  fire->endSizeMultiplier = 1.6f;
  fire->gravityModifier = -0.3f;
  fire->radius = 0.15f * size;
  fire->startColor = {1, 0.95f, 0.65f, 1};
  fire->startColorMax = {1, 0.6f, 0.15f, 1};
  fire->colorOverLifetime = {{0, {1, 1, 1, 1}}, {0.45f, {1, 0.55f, 0.25f, 0.9f}}, {1, {0.35f, 0.12f, 0.08f, 0}}};

  ParticleSystem* sparks = Burst(go, "Sparks", "explosion_spark", kSparkOrder, 28, 360);
  sparks->startLifetime = {0.35f, 0.9f};
  sparks->startSpeed = {3.0f * size, 10.0f * size};
  sparks->startSize = {0.06f, 0.1f};
  sparks->velocityStretch = 0.12f;
  sparks->maxStretch = 4;
  sparks->gravityModifier = 0.8f;
  sparks->startColor = {1, 0.98f, 0.8f, 1};
  sparks->startColorMax = {1, 0.7f, 0.25f, 1};
  sparks->colorOverLifetime = {{0, {1, 1, 1, 1}}, {1, {1, 0.4f, 0.1f, 0}}};
  sparks->collisionEnabled = true;
  sparks->collidesWith = Layers::Bit(Layers::kEnvironment);
  sparks->bounce = 0.35f;
  sparks->lifetimeLoss = 0.3f;
  sparks->sendCollisionMessages = false;

  ParticleSystem* smoke = Burst(go, "Smoke", "smoke_puff", kSmokeOrder, 26, 200, 0.2f * size);
  smoke->startLifetime = {2.0f, 3.4f};
  smoke->startSpeed = {0.4f * size, 2.0f * size};
  smoke->startSize = {0.6f * size, 1.1f * size};
  smoke->endSizeMultiplier = 2.8f;
  smoke->gravityModifier = -0.12f;
  smoke->radius = 0.25f * size;
  smoke->startColor = {0.55f, 0.53f, 0.5f, 0.8f};
  smoke->startColorMax = {0.32f, 0.31f, 0.3f, 0.7f};
  smoke->colorOverLifetime = {{0, {1, 1, 1, 0.3f}}, {0.12f, {1, 1, 1, 1}}, {1, {1.3f, 1.3f, 1.3f, 0}}};

  ExplosionEffectDef def;
  def._flash = flash;
  def._flashSeconds = 0.3f;
  def._flashStartScale = 1.1f * size;
  def._flashEndScale = 2.2f * size;
  def._lifetime = 3.8f;
  go->AddComponent<ExplosionEffect>(def);
  return go;
}

// A piece thrown out by the blast: debris that tinkles where it lands and shrinks away with
// the other debris.
GameObject* DebrisTemplate(Scene& scene, const char* name, const std::string& sprite, Vec2 size, Color fallback) {
  GameObject* go = scene.CreateTemplate(name);
  go->SetLayer(Layers::kGarbage);
  auto* rb = DynamicBody(go);
  rb->SetAngularDrag(0.5f);
  auto* box = go->AddComponent<BoxCollider2D>();
  box->SetSize(size * 0.8f);
  box->SetDensity(4);
  box->SetFriction(0.8f);
  box->SetBounciness(0.2f);
  OwnSizeLook(go, sprite.c_str(), size, fallback, kDebrisOrder);
  go->AddComponent<ShrinkAndDestroy>();
  AddImpactSounds(go, ImpactSound::Metal);
  return go;
}

// The object every explosive is: an item (tagged "Item", weighed by its colliders, drawn as
// one unit) that clinks like metal when it lands.
GameObject* ExplosiveObject(Scene& scene, const char* name) {
  GameObject* go = scene.CreateTemplate(name);
  go->SetTag("Item");
  DynamicBody(go)->SetAngularDrag(0.3f);
  go->AddComponent<SortingGroup>(kItemOrder);
  AddImpactSounds(go, ImpactSound::Metal);
  return go;
}

// A little fountain of sparks at the fuse while it burns (shown only once lit).
GameObject* FuseSpark(GameObject* item, Vec2 at) {
  GameObject* go = Child(item, "Fuse Spark", at);
  go->AddComponent<SpriteRenderer>(Art("fuse_spark"))->sortingOrder = 5;
  GameObject* trail = Child(go, "Sparks", {0, 0});
  trail->transform()->SetLocalRotation(90);
  trail->AddComponent<SpriteRenderer>(Art("explosion_spark"))->sortingOrder = 6;
  auto* ps = trail->AddComponent<ParticleSystem>();
  ps->rateOverTime = 30;
  ps->startLifetime = {0.15f, 0.35f};
  ps->startSpeed = {0.6f, 1.6f};
  ps->startSize = {0.025f, 0.045f};
  ps->velocityStretch = 0.2f;
  ps->coneAngle = 70;
  ps->gravityModifier = 0.6f;
  ps->startColor = {1, 0.95f, 0.6f, 1};
  ps->startColorMax = {1, 0.6f, 0.2f, 1};
  ps->colorOverLifetime = {{0, {1, 1, 1, 1}}, {1, {1, 0.5f, 0.2f, 0}}};
  ps->maxParticles = 30;
  go->SetActive(false);
  return go;
}

}  // namespace

GameObject* MakeGrenadeTemplate(Scene& scene) {
  const Vec2 size{0.2f, 0.26f};
  GameObject* go = ExplosiveObject(scene, "Grenade");
  OwnSizeLook(go, "grenade", size, {0.36f, 0.42f, 0.2f, 1});
  auto* body = go->AddComponent<CircleCollider2D>();
  body->SetRadius(0.09f);
  body->SetOffset(SpritePoint("grenade", "body", {0, -0.02f}));
  body->SetDensity(3);
  body->SetFriction(0.6f);
  // The fuse and lever on top: it comes to rest on its side instead of rolling away.
  auto* top = go->AddComponent<BoxCollider2D>();
  top->SetSize({0.1f, 0.06f});
  top->SetOffset({0.01f, 0.09f});
  top->SetDensity(3);
  top->SetFriction(0.6f);
  GameObject* grip = Child(go, "Hold Point", SpritePoint("grenade", "body", {0, -0.02f}));

  ExplosiveDef d;
  d._fuseSeconds = 3;
  d._lightSounds = SoundClips({"grenade_pin", "fuse_hiss"});
  d._litMark = FuseSpark(go, SpritePoint("grenade", "fuse", {0, 0.12f}));
  d._throwSpeed = 7;
  d._throwAfterSeconds = 0.22f;
  ExplosionDef& e = d._explosion;
  e._radius = 3.5f;
  e._force = 6.2f;
  e._woundRadius = 1.1f;
  e._tearOffRadius = 0.55f;
  e._shake = 0.3f;
  e._effect = EffectTemplate(scene, "Explosion", 1);
  for (int k = 0; k < 3; ++k) {
    std::string sprite = "shrapnel_" + std::to_string(k);
    e._debris.emplace_back(DebrisTemplate(scene, "Shrapnel", sprite, {0.17f, 0.12f}, {0.3f, 0.32f, 0.26f, 1}));
  }
  e._debrisCount = 9;
  e._debrisSpeedMin = 4;
  e._debrisSpeedMax = 10;
  e._sounds = SoundClips({"explosion_0", "explosion_1"});

  // Held and used, the arm swings back and throws.
  ItemDef use;
  use._stabStartForce = 1.5f;
  use._timeToStab = 0.18f;
  use._stabForce = 4;
  auto* grenade = go->AddComponent<Explosive>(use, d);
  grenade->IsUsableWithoutCreature = true;
  grenade->HoldPoint = grip;
  return go;
}

GameObject* MakeExplosiveBlockTemplate(Scene& scene) {
  const Vec2 size{0.5f, 0.3f};
  GameObject* go = ExplosiveObject(scene, "Explosive Block");
  OwnSizeLook(go, "explosive_block", size, {0.8f, 0.68f, 0.42f, 1});
  auto* box = go->AddComponent<BoxCollider2D>();
  box->SetSize({0.46f, 0.2f});
  box->SetOffset({0, -0.03f});
  box->SetDensity(3);
  box->SetFriction(0.7f);
  GameObject* grip = Child(go, "Hold Point", {-0.1f, -0.03f});

  ExplosiveDef d;
  d._fuseSeconds = 0.4f;
  d._magnitudeToGoOff = 150;  // about 12 units a second: a hard fling, not an ordinary drop
  d._lightSounds = SoundClips({"detonator_beep"});
  GameObject* light = Child(go, "Detonator Light", SpritePoint("explosive_block", "light", {0.03f, 0.11f}));
  light->AddComponent<SpriteRenderer>(Art("detonator_light"))->sortingOrder = 5;
  light->SetActive(false);
  d._litMark = light;
  ExplosionDef& e = d._explosion;
  e._radius = 5;
  e._force = 10;
  e._woundRadius = 1.6f;
  e._tearOffRadius = 0.8f;
  e._shake = 0.5f;
  e._shakeSeconds = 0.9f;
  e._effect = EffectTemplate(scene, "Big Explosion", 1.45f);
  for (int k = 0; k < 2; ++k) {
    std::string sprite = "block_chunk_" + std::to_string(k);
    e._debris.emplace_back(DebrisTemplate(scene, "Debris", sprite, {0.22f, 0.16f}, {0.75f, 0.62f, 0.38f, 1}));
  }
  e._debris.emplace_back(DebrisTemplate(scene, "Debris", "shrapnel_1", {0.17f, 0.12f}, {0.3f, 0.32f, 0.26f, 1}));
  e._debrisCount = 12;
  e._debrisSpeedMin = 4;
  e._debrisSpeedMax = 12;
  e._sounds = SoundClips({"explosion_0", "explosion_1"});

  auto* block = go->AddComponent<Explosive>(ItemDef{}, d);
  block->IsUsableWithoutCreature = true;
  block->HoldPoint = grip;
  return go;
}

}  // namespace content
