#include "content/hazards.h"

#include <memory>
#include <string>
#include <vector>

#include "content/assets.h"
#include "content/effects.h"
#include "creatures/body_part.h"
#include "creatures/human.h"
#include "objects/audio.h"
#include "objects/hammer.h"
#include "objects/item.h"
#include "objects/on_pressure_destroyer.h"
#include "objects/penetrative.h"
#include "objects/press_cycle.h"
#include "objects/saw.h"
#include "objects/sound_on_collision.h"
#include "platform/audio/audio.h"
#include "content/template_parts.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

namespace content {

namespace {

// Objects draw among themselves at 0; a press's rod hides behind its housing.
constexpr int kObjectOrder = 0;

CapsuleCollider2D* Rod(GameObject* go, Vec2 size, Vec2 offset, float density) {
  auto* c = go->AddComponent<CapsuleCollider2D>();
  c->SetDirection(CapsuleCollider2D::Direction::Horizontal);
  c->SetSize(size);
  c->SetOffset(offset);
  c->SetDensity(density);
  return c;
}

void MetalSounds(GameObject* go) {
  go->AddComponent<SoundOnCollision>()->_collisionSounds = SoundClips({"impact_metal_0", "impact_metal_1", "impact_metal_2"});
}

// An item a hand can hold, by its grip (a point of its sprite), drawn as one unit.
Item* MakeItem(GameObject* go, const char* sprite, Vec2 grip, bool isBlade) {
  go->SetTag("Item");
  go->AddComponent<SortingGroup>(kObjectOrder);
  ItemDef use;
  if (isBlade) use._cutSounds = CutSounds();
  auto* item = go->AddComponent<Item>(use);
  item->IsBlade = isBlade;
  GameObject* hold = go->scene().CreateObject("Hold Point", go->transform());
  Vec2 at = SpritePoint(sprite, "grip", grip);
  hold->transform()->SetLocalPosition({at.x, at.y, 0});
  item->HoldPoint = hold;
  return item;
}

}  // namespace

// The spear's head is its cutting box: as deep as it can go before it is pushed through.
// Its brake is firm enough to stop a hard throw within the head's length.
GameObject* MakeSpearTemplate(Scene& scene) {
  GameObject* go = scene.CreateTemplate("Spear");
  DynamicBody(go)->SetAngularDrag(0.2f);
  // Thin and fast: swept against people so that the head meets the skin, not the middle.
  go->GetComponent<Rigidbody2D>()->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  Box(go, {0.34f, 0.07f}, {0.72f, 0}, 1.5f);
  Rod(go, {1.5f, 0.05f}, {-0.15f, 0}, 0.8f);
  OwnSizeLook(go, "spear", {1.82f, 0.14f}, {0.75f, 0.55f, 0.35f, 1});
  MakeItem(go, "spear", {-0.25f, 0}, true);
  auto* blade = go->AddComponent<Penetrative>();
  blade->SliderJointMotorStartTorque = 15;
  blade->SliderJointMotorMaxTorque = 200;
  blade->SliderJointMotorMaxTorqueChangeSpeed = 300;
  blade->_penetrateSound = AudioClips::Get("blade_stab");
  blade->_pullOutSound = AudioClips::Get("blade_pull");
  MetalSounds(go);
  return go;
}

GameObject* MakeThrowingKnifeTemplate(Scene& scene) {
  GameObject* go = scene.CreateTemplate("Throwing Knife");
  DynamicBody(go)->SetAngularDrag(0.2f);
  go->GetComponent<Rigidbody2D>()->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  Box(go, {0.2f, 0.05f}, {0.1f, 0}, 6);
  Rod(go, {0.22f, 0.045f}, {-0.11f, 0}, 6);
  OwnSizeLook(go, "throwing_knife", {0.44f, 0.08f}, {0.8f, 0.82f, 0.85f, 1});
  MakeItem(go, "throwing_knife", {-0.12f, 0}, true);
  auto* blade = go->AddComponent<Penetrative>();
  blade->AngleToPenetrate = 15;  // a small blade finds its way in at a slant
  // Its blade is short: the brake must stop a hard throw within it in a step or two, or it
  // goes straight through.
  blade->SliderJointMotorStartTorque = 60;
  blade->SliderJointMotorMaxTorque = 150;
  blade->SliderJointMotorMaxTorqueChangeSpeed = 600;
  blade->_penetrateSound = AudioClips::Get("blade_stab");
  blade->_pullOutSound = AudioClips::Get("blade_pull");
  MetalSounds(go);
  return go;
}

// The blade turns on a motor in a hinge on its stand; its teeth cut whatever they meet.
GameObject* MakeCircularSawTemplate(Scene& scene) {
  constexpr float kBladeRadius = 0.4f;
  GameObject* go = scene.CreateTemplate("Circular Saw");
  DynamicBody(go)->SetAngularDrag(1);
  Box(go, {1.1f, 0.18f}, {0, -0.62f}, 60);  // the foot: heavy, so it stands its ground
  Box(go, {0.14f, 0.56f}, {0, -0.27f}, 20);  // the post
  OwnSizeLook(go, "saw_stand", {1.1f, 0.75f}, {0.35f, 0.38f, 0.42f, 1}, kObjectOrder - 1);
  MetalSounds(go);

  GameObject* blade = scene.CreateObject("Blade", go->transform());
  auto* rb = DynamicBody(blade);
  rb->SetAngularDrag(0);
  auto* disc = blade->AddComponent<CircleCollider2D>();
  disc->SetRadius(kBladeRadius - 0.06f);
  disc->SetDensity(4);
  auto* teeth = blade->AddComponent<CircleCollider2D>();
  teeth->SetRadius(kBladeRadius + 0.02f);
  teeth->SetTrigger(true);
  OwnSizeLook(blade, "saw", {kBladeRadius * 2, kBladeRadius * 2}, {0.8f, 0.82f, 0.85f, 1});
  auto* saw = blade->AddComponent<Saw>();
  saw->TeethRadius = kBladeRadius;
  auto* motor = blade->AddComponent<HingeJoint2D>();
  motor->SetConnectedBody(go->GetComponent<Rigidbody2D>());
  motor->SetMotor({-1080, 400});  // three turns a second, clockwise: teeth at 7.5 units a second
  motor->SetUseMotor(true);
  auto* hum = blade->AddComponent<AudioSource>();
  hum->SetClip(AudioClips::Get("saw_loop"));
  hum->SetLoop(true);
  hum->SetVolume(0.25f);
  hum->SetSpatialBlend(1);
  hum->SetOutputAudioMixerGroup(&AudioMixerGroup::Sounds());
  hum->SetPlayOnAwake(true);
  return go;
}

// A hand saw: the toothed edge along its blade's underside is the cutting area.
GameObject* MakeSawTemplate(Scene& scene) {
  GameObject* go = scene.CreateTemplate("Saw");
  DynamicBody(go)->SetAngularDrag(0.3f);
  Box(go, {0.5f, 0.14f}, {0.09f, 0}, 5);
  Box(go, {0.16f, 0.16f}, {-0.26f, 0}, 3);  // the handle
  OwnSizeLook(go, "hand_saw", {0.72f, 0.2f}, {0.8f, 0.82f, 0.85f, 1});
  MakeItem(go, "hand_saw", {-0.26f, 0}, false);
  GameObject* edge = scene.CreateObject("Teeth", go->transform());
  Box(edge, {0.52f, 0.2f}, {0.09f, -0.01f}, 0)->SetTrigger(true);
  go->AddComponent<Saw>();
  MetalSounds(go);
  return go;
}

// The head is heavy and its striking area wraps it.
GameObject* MakeSledgehammerTemplate(Scene& scene) {
  GameObject* go = scene.CreateTemplate("Sledgehammer");
  DynamicBody(go)->SetAngularDrag(0.2f);
  Rod(go, {0.9f, 0.05f}, {-0.12f, 0}, 4);
  Box(go, {0.16f, 0.3f}, {0.42f, 0}, 30);
  OwnSizeLook(go, "sledgehammer", {1.1f, 0.32f}, {0.55f, 0.57f, 0.6f, 1});
  MakeItem(go, "sledgehammer", {-0.4f, 0}, false);
  GameObject* head = scene.CreateObject("Head", go->transform());
  Box(head, {0.22f, 0.36f}, {0.42f, 0}, 0)->SetTrigger(true);
  go->AddComponent<Hammer>();
  MetalSounds(go);
  return go;
}

GameObject* MakeWeightTemplate(Scene& scene) {
  GameObject* go = scene.CreateTemplate("Weight");
  go->SetLayer(Layers::kHeavy);
  DynamicBody(go)->SetAngularDrag(0.5f);
  auto* block = go->AddComponent<PolygonCollider2D>();
  block->SetPoints({{-0.5f, -0.35f}, {0.5f, -0.35f}, {0.36f, 0.3f}, {-0.36f, 0.3f}});
  block->SetDensity(450);  // about 250 in all: a person weighs well under one
  block->SetFriction(0.7f);
  OwnSizeLook(go, "weight", {1, 0.85f}, {0.3f, 0.33f, 0.37f, 1});
  AddSplatter(go, kObjectOrder);
  MetalSounds(go);
  return go;
}

// The frame stands on its base with a cylinder on its top beam; the ram hangs under the
// beam on a slider joint and its rod runs up into the cylinder.
GameObject* MakeHydraulicPressTemplate(Scene& scene) {
  constexpr float kTravel = 2.24f;  // down to just above the base
  GameObject* go = scene.CreateTemplate("Hydraulic Press");
  DynamicBody(go)->SetAngularDrag(1);
  Box(go, {3.0f, 0.3f}, {0, -1.45f}, 80);    // base, its top at -1.3
  Box(go, {0.3f, 2.6f}, {-1.35f, 0}, 40);    // columns
  Box(go, {0.3f, 2.6f}, {1.35f, 0}, 40);
  Box(go, {3.0f, 0.4f}, {0, 1.5f}, 40);      // top beam, its underside at 1.3
  Box(go, {0.56f, 2.3f}, {0, 2.85f}, 10);    // the cylinder
  OwnSizeLook(go, "press_frame", {3.0f, 5.6f}, {0.3f, 0.42f, 0.55f, 1}, kObjectOrder);
  AddSplatter(go, kObjectOrder);
  MetalSounds(go);

  GameObject* ram = scene.CreateObject("Ram", go->transform());
  ram->SetLayer(Layers::kHeavy);  // the ram crushes; the frame it presses against does not
  ram->transform()->SetLocalPosition({0, 1.12f, 0});
  DynamicBody(ram);
  Box(ram, {2.3f, 0.34f}, {0, 0}, 60);
  OwnSizeLook(ram, "press_ram", {2.3f, 2.7f}, {0.55f, 0.57f, 0.6f, 1}, kObjectOrder - 1);
  MetalSounds(ram);
  auto* slide = ram->AddComponent<SliderJoint2D>();
  slide->SetConnectedBody(go->GetComponent<Rigidbody2D>());
  slide->SetAngle(90);  // its axis points up: a positive translation is down
  slide->SetLimits({0, kTravel});
  slide->SetUseLimits(true);
  auto* cycle = go->AddComponent<PressCycle>();
  cycle->Speed = 0.8f;
  cycle->Travel = kTravel;
  cycle->RestSeconds = 1.5f;
  cycle->_joint = slide;
  cycle->_strokeSound = AudioClips::Get("press_stroke");
  return go;
}

// What is made to crush does (the weight, the press's ram: layer "Heavy"); what a part is
// merely pressed against (the press's base, a crate, the ground) does not, so that it never
// takes the crusher's place.
void AddPressureDestroyers(GameObject* personTemplate, const EffectTemplates& fx) {
  if (!personTemplate) return;
  OnPressureDestroyerDef d;
  d._layerMask = Layers::Bit(Layers::kHeavy);
  d._popBlood = fx.bloodBurst;
  if (!fx.gore.empty()) d._certainGibs.emplace_back(fx.gore.front());
  for (GameObject* g : fx.gore) d._possibleGibs.emplace_back(g);
  auto pops = SoundClips({"pop_0", "pop_1"});
  size_t i = 0;
  for (BodyPart* part : personTemplate->GetComponentsInChildren<BodyPart>(true)) {
    OnPressureDestroyerDef def = d;
    if (!pops.empty()) def._popSound = pops[i++ % pops.size()];  // the two pops take turns
    part->gameObject()->AddComponent<OnPressureDestroyer>(std::move(def));
  }
}

}  // namespace content
