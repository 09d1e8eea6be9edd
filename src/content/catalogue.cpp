/*
 * Builds the template of each spawnable thing and lists them in one ordered catalogue. The makers
 * here follow one pattern: create the template in the scene, give it a body and a collider, then a
 * look of the same size and its impact sounds. BuildCatalogue calls these and the makers from
 * other headers, and the order of its calls is the order of the list. Template then finds an entry
 * by name.
 */
#include "content/catalogue.h"

#include "content/effects.h"
#include "content/explosives.h"
#include "content/items.h"
#include "content/hazards.h"
#include "content/person.h"
#include "content/planks.h"
#include "content/sounds.h"
#include "content/vehicles.h"

#include <numbers>

#include "content/template_parts.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

namespace content {

// Compares names exactly and returns the first match. The result is the shared template itself,
// not a copy, so a change made to it is a change to the catalogue's own object.
GameObject* Catalogue::Template(const std::string& name) const {
  for (const CatalogueEntry& e : entries)
    if (e.name == name) return e.tmpl.get();
  return nullptr;
}

void AddCatalogueEntry(Catalogue& catalogue, std::string name, GameObject* tmpl, std::string previewSprite,
                       bool inSpawnPanel) {
  if (!tmpl) return;
  // Nothing here checks that the name equals the template's own, so the two must be kept in step
  // by hand, as "Crate" is in BuildCatalogue and MakeCrateTemplate.
  catalogue.entries.push_back({std::move(name), Ref<GameObject>(tmpl), std::move(previewSprite), inSpawnPanel});
}

GameObject* MakeCrateTemplate(Scene& scene) {
  GameObject* go = scene.CreateTemplate("Crate");
  DynamicBody(go);
  auto* box = go->AddComponent<BoxCollider2D>();
  box->SetSize({1, 1});
  box->SetDensity(4);
  box->SetFriction(0.6f);
  StretchedLook(go, "crate", {1, 1}, {0.72f, 0.5f, 0.28f, 1});
  AddSplatter(go, 0);
  AddImpactSounds(go, ImpactSound::Wood);
  return go;
}

GameObject* MakeBallTemplate(Scene& scene) {
  constexpr float kRadius = 0.4f;
  GameObject* go = scene.CreateTemplate("Ball");
  // A round collider meets little to stop it on flat ground; the angular drag wears down its spin.
  DynamicBody(go)->SetAngularDrag(0.3f);
  auto* c = go->AddComponent<CircleCollider2D>();
  c->SetRadius(kRadius);
  // Dividing by pi cancels the pi in the circle's area, so the mass is 6 times the radius squared:
  // 6 x 0.4 x 0.4 = 0.96 kg.
  c->SetDensity(6 / std::numbers::pi_v<float>);  // 6 kg per squared radius
  c->SetBounciness(0.5f);
  c->SetFriction(0.5f);
  StretchedLook(go, "ball", {kRadius * 2, kRadius * 2}, {0.9f, 0.3f, 0.25f, 1});
  AddImpactSounds(go, ImpactSound::RubberBall);
  return go;
}

GameObject* MakeBarrelTemplate(Scene& scene) {
  constexpr float kHeight = 1.2f;
  // The art is measured once, when the template is built, so sprites must be loaded before this
  // for the barrel to follow the real picture.
  const Sprite* art = Sprites::Get("barrel");
  // The art's proportions (136 x 180 pixels) when it is not loaded (headless tests).
  float aspect = art ? static_cast<float>(art->width()) / static_cast<float>(art->height()) : 136.0f / 180.0f;
  // With the stand-by proportions, 1.2 x 136 / 180 makes the barrel about 0.91 wide. Collider and
  // look both use this size, so they stay matched if the art changes.
  Vec2 size{kHeight * aspect, kHeight};
  GameObject* go = scene.CreateTemplate("Barrel");
  DynamicBody(go);
  auto* box = go->AddComponent<BoxCollider2D>();
  box->SetSize(size);
  box->SetDensity(2.5f);
  box->SetFriction(0.5f);
  StretchedLook(go, "barrel", size, {0.62f, 0.4f, 0.22f, 1});
  AddSplatter(go, 0);
  AddImpactSounds(go, ImpactSound::HollowBarrel);
  return go;
}

Catalogue BuildCatalogue(Scene& scene) {
  Catalogue catalogue;
  // People come first in the list, then objects.
  GameObject* person = MakePersonTemplate(scene);
  // Added before the template is listed, so that the catalogue's person already has its sounds
  // when it is first copied.
  AddBodyPartImpactSounds(person);
  AddCatalogueEntry(catalogue, "Person", person, "icon_control");
  AddCatalogueEntry(catalogue, "Crate", MakeCrateTemplate(scene), "crate");
  AddCatalogueEntry(catalogue, "Barrel", MakeBarrelTemplate(scene), "barrel");
  AddCatalogueEntry(catalogue, "Ball", MakeBallTemplate(scene), "ball");
  AddCatalogueEntry(catalogue, "Knife", MakeKnifeTemplate(scene), "knife");
  AddCatalogueEntry(catalogue, "Sword", MakeSwordTemplate(scene), "sword");
  AddCatalogueEntry(catalogue, "Axe", MakeAxeTemplate(scene), "axe");
  AddCatalogueEntry(catalogue, "Pistol", MakePistolTemplate(scene), "pistol");
  AddCatalogueEntry(catalogue, "Rifle", MakeRifleTemplate(scene), "rifle");
  AddCatalogueEntry(catalogue, "Shotgun", MakeShotgunTemplate(scene), "shotgun");
  AddCatalogueEntry(catalogue, "Spear", MakeSpearTemplate(scene), "spear");
  AddCatalogueEntry(catalogue, "Throwing Knife", MakeThrowingKnifeTemplate(scene), "throwing_knife");
  // Mind the sprite names: "saw" is the circular saw's picture, while the entry called "Saw" shows
  // "hand_saw".
  AddCatalogueEntry(catalogue, "Circular Saw", MakeCircularSawTemplate(scene), "saw");
  AddCatalogueEntry(catalogue, "Saw", MakeSawTemplate(scene), "hand_saw");
  AddCatalogueEntry(catalogue, "Sledgehammer", MakeSledgehammerTemplate(scene), "sledgehammer");
  AddCatalogueEntry(catalogue, "Weight", MakeWeightTemplate(scene), "weight");
  AddCatalogueEntry(catalogue, "Hydraulic Press", MakeHydraulicPressTemplate(scene), "press_frame");
  AddCatalogueEntry(catalogue, "Car", MakeCarTemplate(scene), kCarBodyFacingLeft);
  AddCatalogueEntry(catalogue, "Grenade", MakeGrenadeTemplate(scene), "grenade");
  AddCatalogueEntry(catalogue, "Explosive Block", MakeExplosiveBlockTemplate(scene), "explosive_block");
  // Listed so that Template("Plank") can find it; the flag only marks it as not for the spawn
  // panel.
  AddCatalogueEntry(catalogue, "Plank", MakePlankTemplate(scene), "plank", /*inSpawnPanel=*/false);
  return catalogue;
}

}  // namespace content
