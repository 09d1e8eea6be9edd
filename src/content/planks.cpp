#include "content/planks.h"

#include "content/effects.h"
#include "content/sounds.h"
#include "objects/plank.h"
#include "panels/build_panel.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

using namespace ry;

namespace content {

namespace {

// The plank's art, or (without assets) a plain wooden strip with the same pivot: the middle
// of its left end, so it reaches from the plank's origin along +x.
const Sprite* PlankSprite() {
  if (const Sprite* s = Sprites::Get("plank")) return s;
  if (const Sprite* s = Sprites::Get("plank (plain)")) return s;
  return Sprites::Solid("plank (plain)", 4, 4, 184, 128, 72, 255, 4 / kPlankThickness, {0, 0.5f});
}

void AddPlankColliders(GameObject* go) {
  const Vec2 size{1, kPlankThickness}, offset{0.5f, 0};
  auto* solid = go->AddComponent<BoxCollider2D>();
  solid->SetSize(size);
  solid->SetOffset(offset);
  solid->SetDensity(4);
  solid->SetFriction(0.7f);
  solid->SetEnabled(false);  // on once built
  auto* trigger = go->AddComponent<BoxCollider2D>();
  trigger->SetSize(size);
  trigger->SetOffset(offset);
  trigger->SetTrigger(true);
}

}  // namespace

GameObject* MakePlankTemplate(Scene& scene) {
  GameObject* go = scene.CreateTemplate("Plank");
  auto* rb = go->AddComponent<Rigidbody2D>();
  rb->SetUseAutoMass(true);
  rb->SetBodyType(BodyType::Kinematic);  // follows the finger until it is built
  AddPlankColliders(go);
  auto* look = go->AddComponent<SpriteRenderer>();
  look->sprite = PlankSprite();
  look->drawMode = SpriteDrawMode::Sliced;  // stretched to the drawn length, ends kept
  look->size = {1, kPlankThickness};
  auto* plank = go->AddComponent<Plank>();
  plank->JointBreakSound = AudioClips::Get("wood_break");
  AddSplatter(go, 0);
  AddImpactSounds(go, ImpactSound::Wood);
  return go;
}

GameObject* BuildBuildPanel(GameObject* canvas, GameObject* plankTemplate) {
  // Nothing of it takes presses: the whole scene is there to draw on.
  GameObject* panel = ui::CreateElement(canvas, "Build Panel", {0, 0}, {10, 10})->gameObject();
  panel->SetActive(false);  // wired up before it wakes; the toolbar shows it
  RectTransform* hint = ui::CreateElement(panel, "Hold And Drag To Build Message", {120, 420}, {620, 84});
  UiImage* pill = hint->gameObject()->AddComponent<UiImage>();
  pill->SetPanelLook();
  pill->raycastTarget = false;
  Label* text = ui::CreateLabel(hint->gameObject(), "Text", "Hold and drag to build a plank", {0, 0}, {600, 70});
  text->fontSize = 36;
  text->raycastTarget = false;
  auto* build = panel->AddComponent<BuildPanel>();
  build->HoldAndDragToBuildMessage = hint->gameObject();
  build->PlankTemplate = plankTemplate;
  return panel;
}

}  // namespace content
