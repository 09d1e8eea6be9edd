#include "content/manipulate_ui.h"

#include <string>

#include "content/template_parts.h"
#include "interaction/frames_counter.h"
#include "panels/delete_panel.h"
#include "panels/fit_to_canvas.h"
#include "panels/possess_panel.h"
#include "panels/selection_frame.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"

using namespace ry;

namespace content {

namespace {

constexpr float kTop = 20;  // the panels' distance from the screen's top edge
// The ring's buttons, in reference pixels of its canvas (a hundredth of a world unit each),
// and their distance from the possessed thing's sprites, in world units: far enough that
// neighbours round something as small as a pistol do not overlap.
constexpr float kRingButtonSize = 70;
constexpr float kRingOffset = 0.6f;

// A hint that lets taps through to the scene.
GameObject* Hint(GameObject* parent, const std::string& name, const std::string& text, Vec2 at, float width) {
  RectTransform* hint = ui::CreateElement(parent, name, at, {width, 84});
  UiImage* pill = hint->gameObject()->AddComponent<UiImage>();
  pill->SetPanelLook();
  pill->raycastTarget = false;
  Label* label = ui::CreateLabel(hint->gameObject(), "Text", text, {0, 0}, {width - 20, 70});
  label->fontSize = 36;
  label->raycastTarget = false;
  return hint->gameObject();
}

// The selection rectangle: a translucent red fill with a bright edge, spanning one unit from
// its origin towards +x and -y, and the trigger collider the panel expects.
GameObject* MakeSelectorTemplate(Scene& scene) {
  GameObject* tmpl = scene.CreateTemplate("Delete Selector");
  tmpl->SetLayer(Layers::NameToLayer("Ignore Raycast"));
  auto* box = tmpl->AddComponent<BoxCollider2D>();
  box->SetSize({1, 1});
  box->SetOffset({0.5f, -0.5f});
  GameObject* fill = scene.CreateObject("Fill", tmpl->transform());
  fill->transform()->SetLocalPosition({0.5f, -0.5f, 0});
  auto* r = fill->AddComponent<SpriteRenderer>(Sprites::Square());
  r->drawMode = SpriteDrawMode::Sliced;
  r->size = {1, 1};
  r->color = {1.0f, 0.28f, 0.22f, 0.22f};
  r->sortingOrder = 900;
  auto* frame = tmpl->AddComponent<SelectionFrame>();
  const char* names[4] = {"Top Edge", "Bottom Edge", "Left Edge", "Right Edge"};
  for (size_t i = 0; i < 4; ++i) {
    GameObject* edge = scene.CreateObject(names[i], tmpl->transform());
    auto* e = edge->AddComponent<SpriteRenderer>(Sprites::Square());
    e->drawMode = SpriteDrawMode::Sliced;
    e->color = {1.0f, 0.45f, 0.35f, 0.95f};
    e->sortingOrder = 901;
    frame->edges[i] = e;
  }
  return tmpl;
}

// A round button of the ring with its icon.
Button* RingButton(GameObject* canvas, const std::string& name, const char* icon) {
  constexpr float kSize = kRingButtonSize;
  Button* b = ui::CreateButton(canvas, name, "", {0, 0}, {kSize, kSize});
  UiImage* face = b->GetComponent<UiImage>();
  if (!face) face = b->gameObject()->AddComponent<UiImage>();
  face->SetButtonLook();
  face->cornerRadius = kSize * 0.5f;
  face->color = {face->color.r, face->color.g, face->color.b, 0.85f};
  UiImage* img = ui::CreateImage(b->gameObject(), "Icon", {0, 0}, {kSize * 0.6f, kSize * 0.6f});
  img->sprite = Sprites::Get(icon);
  img->preserveAspect = true;
  img->raycastTarget = false;
  return b;
}

}  // namespace

GameObject* BuildDeletePanel(GameObject* canvas, float left) {
  const Vec2 size{560, 150};
  GameObject* panel = ui::CreatePanel(canvas, "Delete Panel", {left + size.x * 0.5f, -kTop - size.y * 0.5f}, size, {0, 1});
  panel->SetActive(false);  // wired up before it wakes; the toolbar shows it
  panel->AddComponent<FitToCanvas>();
  ui::CreateLabel(panel, "Title", "Delete", {-150, 0}, {220, 64})->fontSize = 44;
  Button* mode = ui::CreateButton(panel, "Delete Mode Button", "Object", {120, 0}, {260, 96});
  auto* del = panel->AddComponent<DeletePanel>();
  del->_selectObjectMessage = Hint(panel, "Select Object Message", "Tap what to delete", {0, -size.y * 0.5f - 62}, 420);
  del->_selectAreaMessage =
      Hint(panel, "Select Area Message", "Drag over what to delete", {0, -size.y * 0.5f - 62}, 500);
  del->_selectAreaMessage.get()->SetActive(false);
  del->_selectorTemplate = MakeSelectorTemplate(canvas->scene());
  del->_modeText = mode->GetComponentInChildren<Label>(true);
  del->_deleteSounds = SoundClips({"pop_0", "pop_1"});
  mode->onClick.AddListener([del] { del->SwitchSelectionMode(); });
  return panel;
}

GameObject* BuildPossessPanel(GameObject* canvas, float left) {
  // On screen the panel is only its hint along the top edge, which lets taps through.
  constexpr Vec2 kSize{560, 84};
  GameObject* panel =
      ui::CreateElement(canvas, "Possess Panel", {left + kSize.x * 0.5f, -kTop - kSize.y * 0.5f}, kSize, {0, 1})
          ->gameObject();
  panel->SetActive(false);  // wired up before it wakes; the toolbar shows it
  panel->AddComponent<FitToCanvas>();
  auto* possess = panel->AddComponent<PossessPanel>();
  possess->Message = Hint(panel, "Possess Message", "Grab an object to possess it", {0, 0}, kSize.x);
  // A held button doubles an object's size in a second (the size of an object made to one
  // unit is its scale).
  possess->ScaleChangeSpeed = 1;
  possess->ButtonsOffset = kRingOffset;
  possess->_copySounds = SoundClips({"pop_0", "pop_1"});
  possess->_freezeSounds = SoundClips({"ui_click"});

  // The ring: a world-space canvas, one reference pixel a hundredth of a world unit.
  GameObject* ring = ui::CreateCanvas(canvas->scene(), "Possess Buttons", CanvasRenderMode::WorldSpace, 10);
  ring->transform()->SetLocalScale({0.01f, 0.01f, 1});
  ring->GetComponent<RectTransform>()->sizeDelta = {100, 100};
  ring->SetActive(false);
  possess->WorldCanvas = ring;

  Button* use = RingButton(ring, "Use Button", "icon_use");
  Button* mirror = RingButton(ring, "Mirror Button", "icon_mirror");
  Button* rotateLeft = RingButton(ring, "Rotate Left Button", "icon_rotate_left");
  Button* rotateRight = RingButton(ring, "Rotate Right Button", "icon_rotate_right");
  Button* scaleUp = RingButton(ring, "Scale Up Button", "icon_scale_up");
  Button* scaleDown = RingButton(ring, "Scale Down Button", "icon_scale_down");
  Button* copy = RingButton(ring, "Copy Button", "icon_copy");
  Button* freeze = RingButton(ring, "Freeze Button", "icon_freeze");
  // Above the freeze button (the ring's top-left corner), clear of its neighbours.
  Label* caption = ui::CreateLabel(freeze->gameObject(), "Text", "Freeze", {0, kRingButtonSize * 0.5f + 14}, {140, 28});
  caption->fontSize = 22;
  caption->raycastTarget = false;

  possess->UseButton = use->gameObject();
  possess->FlipButton = mirror->gameObject();
  possess->LeftButton = rotateLeft->gameObject();
  possess->RightButton = rotateRight->gameObject();
  possess->ScaleUpButton = scaleUp->gameObject();
  possess->ScaleDownButton = scaleDown->gameObject();
  possess->CopyButton = copy->gameObject();
  possess->FreezeButton = freeze->gameObject();
  possess->FreezeButtonText = caption;

  use->onClick.AddListener([possess] { possess->Use(); });
  mirror->onClick.AddListener([possess] { possess->Flip(); });
  copy->onClick.AddListener([possess] { possess->Copy(); });
  freeze->onClick.AddListener([possess] { possess->FreezeUnfreeze(); });
  // Held buttons: once a frame while pressed. Left turns anticlockwise.
  auto hold = [](Button* b, std::function<void()> f) { b->gameObject()->AddComponent<UIButtonPress>()->OnPressed.push_back(std::move(f)); };
  hold(rotateLeft, [possess] { possess->IncreaseAngle(); });
  hold(rotateRight, [possess] { possess->DecreaseAngle(); });
  hold(scaleUp, [possess] { possess->ScaleUp(); });
  hold(scaleDown, [possess] { possess->ScaleDown(); });
  return panel;
}

}  // namespace content
