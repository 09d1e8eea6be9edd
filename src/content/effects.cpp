/*
 * Builds the blood and gore templates and attaches the component that lets an object take stains.
 * The stains are made first, because both drop emitters and each gore piece store pointers to
 * them, to leave behind where they hit. The stream and the burst share one drop setup and differ
 * only in how they emit. AddSplatter works apart from the templates, on an object that may already
 * be in play.
 */
#include "content/effects.h"

#include <memory>
#include <string>

#include "objects/blood.h"
#include "objects/janitor.h"
#include "objects/spawn_on_collision.h"
#include "objects/splatter.h"
#include "platform/core/core.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

namespace content {

namespace {

// Missing art falls back to the plain square, so the effect still has a sprite to draw.
const Sprite* Art(const std::string& name) {
  const Sprite* s = Sprites::Get(name);
  return s ? s : Sprites::Square();
}

// Stains and drops draw above everything else in their surface's group.
constexpr int kStainOrder = 1000;
constexpr int kDropOrder = 1100;
const Color kBlood{0.62f, 0.03f, 0.04f, 1};

GameObject* Stain(Scene& scene, int k, float scale) {
  GameObject* go = scene.CreateTemplate("Blood Stain");
  go->SetTag("Splat");
  go->transform()->SetLocalScale({scale, scale, 1});
  auto* r = go->AddComponent<SpriteRenderer>(Art("blood_stain_" + std::to_string(k)));
  r->sortingOrder = kStainOrder;
  r->color = {0.85f, 0.85f, 0.85f, 0.92f};
  go->AddComponent<FadeAndDestroy>();
  return go;
}

// Sets up what the stream and the burst have in common; the caller still sets emission, lifetime,
// speed and cone. `stains` must already be filled, since its entries are copied here.
ParticleSystem* Drops(GameObject* go, const std::vector<GameObject*>& stains) {
  // Drops in flight read as liquid: a teardrop stretched along its motion, of a few sizes.
  auto* r = go->AddComponent<SpriteRenderer>(Art("blood_drop_streak"));
  r->sortingOrder = kDropOrder;
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->startColor = kBlood;
  ps->startColorMax = {0.45f, 0.02f, 0.03f, 1};
  ps->startSize = {0.035f, 0.1f};
  ps->velocityStretch = 0.35f;
  ps->maxStretch = 3;
  ps->startRotation = {0, 360};
  ps->gravityModifier = 1;
  ps->collisionEnabled = true;
  // Drops land on anything solid but debris.
  ps->collidesWith = Layers::kDefaultRaycast & ~Layers::Bit(Layers::kGarbage);
  // A drop spends its whole lifetime on its first hit, so it ends there instead of bouncing on.
  ps->lifetimeLoss = 1;
  auto* blood = go->AddComponent<Blood>();
  for (GameObject* s : stains) blood->_splats.emplace_back(s);
  return ps;
}

}  // namespace

EffectTemplates MakeEffectTemplates(Scene& scene) {
  EffectTemplates fx;

  fx.woundMask = scene.CreateTemplate("Wound Mask");
  fx.woundMask->AddComponent<SpriteMask>(Art("wound_mask_0"));
  fx.woundMask->transform()->SetLocalScale({0.8f, 0.8f, 1});

  // One scale for each stain sprite, blood_stain_0 to blood_stain_4; the loop's bound must match
  // this list's length.
  const float scales[] = {0.28f, 0.36f, 0.44f, 0.32f, 0.4f};
  for (int k = 0; k < 5; ++k) fx.stains.push_back(Stain(scene, k, scales[k]));

  fx.bloodStream = scene.CreateTemplate("Blood Stream");
  ParticleSystem* stream = Drops(fx.bloodStream, fx.stains);
  stream->looping = true;
  stream->rateOverTime = 30;
  stream->startLifetime = {1.5f, 2.5f};
  stream->startSpeed = {0.4f, 2.2f};
  stream->coneAngle = 120;
  // Room to spare: 30 drops a second living at most 2.5 s is about 75 in flight.
  stream->maxParticles = 200;

  fx.bloodBurst = scene.CreateTemplate("Blood Burst");
  ParticleSystem* burst = Drops(fx.bloodBurst, fx.stains);
  burst->looping = false;
  burst->duration = 0.1f;
  burst->rateOverTime = 0;
  // With the rate at zero, these 24 drops at time 0 are the whole spray, within the cap of 40.
  burst->bursts = {{0, 24}};
  burst->startLifetime = {1.5f, 2.0f};
  burst->startSpeed = {1.5f, 4.5f};
  burst->coneAngle = 360;
  burst->maxParticles = 40;

  for (int k = 0; k < 3; ++k) {
    GameObject* go = scene.CreateTemplate("Gore");
    // Drops leave this layer out of their collisions, so blood flies past gore pieces.
    go->SetLayer(Layers::kGarbage);
    go->AddComponent<SpriteRenderer>(Art("gore_" + std::to_string(k)))->sortingOrder = 50;
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetAngularDrag(0.5f);
    auto* c = go->AddComponent<CircleCollider2D>();
    c->SetRadius(0.1f);
    c->SetDensity(2);
    c->SetFriction(0.8f);
    go->AddComponent<ShrinkAndDestroy>();
    auto* spawn = go->AddComponent<SpawnOnCollision>();
    for (GameObject* s : fx.stains) spawn->_templates.emplace_back(s);
    fx.gore.push_back(go);
  }
  return fx;
}

Splatter* AddSplatter(GameObject* go, int sortingOrder, float sizeX, float sizeY) {
  // Set up before it is attached: on a live object it starts at once.
  auto owned = std::make_unique<Splatter>();
  Splatter* splatter = owned.get();
  splatter->_sortingOrder = sortingOrder;
  const SpriteRenderer* r = go->GetComponent<SpriteRenderer>();
  if (r && r->sprite && r->drawMode == SpriteDrawMode::Sliced) {
    Vec2 art = r->sprite->size();
    // Art of 2 by 1 drawn at 6 by 2 gives a scale of 3 by 2. Art without a size keeps the default
    // scale, which avoids dividing by zero.
    if (art.x > 0 && art.y > 0) splatter->_customScale = {r->size.x / art.x, r->size.y / art.y, 1};
  } else if (!r) {
    // A renderer that is not sliced skips both branches and keeps the default scale.
    splatter->_customScale = {sizeX, sizeY, 1};
  }
  go->AttachComponent(std::move(owned));
  return splatter;
}

}  // namespace content
