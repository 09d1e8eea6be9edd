#include "content/control_ui.h"

#include <string>

#include "content/template_parts.h"
#include "control/control_panel.h"
#include "panels/fit_to_canvas.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/core.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"

using namespace ry;

namespace content {

namespace {

// The panel along the top edge, in reference pixels: a row of buttons and the two sliders
// above the strip of pose previews.
constexpr Vec2 kPanelSize{1270, 390};
constexpr float kTop = 20;
constexpr Vec2 kButton{205, 100};
constexpr float kButtonsY = 125;
constexpr float kPreview = 160;
constexpr float kPreviewGap = 10;
constexpr float kStripY = -95;

// A line on a pill that lets taps through to the scene.
GameObject* Message(GameObject* parent, const std::string& name, const std::string& text, Vec2 at, float width) {
  RectTransform* pill = ui::CreateElement(parent, name, at, {width, 80});
  UiImage* face = pill->gameObject()->AddComponent<UiImage>();
  face->SetPanelLook();
  face->raycastTarget = false;
  Label* label = ui::CreateLabel(pill->gameObject(), "Text", text, {0, 0}, {width - 24, 68});
  label->fontSize = 34;
  label->raycastTarget = false;
  return pill->gameObject();
}

// A button with its icon on the left and a word or two beside it.
GameObject* IconButton(GameObject* parent, const std::string& name, const std::string& caption, const char* icon,
                       Vec2 at, Vec2 size = kButton) {
  Button* b = ui::CreateButton(parent, name, "", at, size);
  UiImage* img = ui::CreateImage(b->gameObject(), "Icon", {-size.x * 0.5f + 48, 0}, {64, 64});
  img->sprite = Sprites::Get(icon);
  img->preserveAspect = true;
  img->raycastTarget = false;
  Label* text = ui::CreateLabel(b->gameObject(), "Text", caption, {38, 0}, {size.x - 96, size.y - 12});
  text->fontSize = 28;
  text->wrap = true;
  return b->gameObject();
}

// A caption over a slider.
Slider* LabelledSlider(GameObject* parent, const std::string& name, const std::string& caption, Vec2 at, float width) {
  Label* title = ui::CreateLabel(parent, name + " Label", caption, {at.x, at.y + 34}, {width, 36});
  title->fontSize = 26;
  title->alignment = UiAlignment::MiddleLeft;
  return ui::CreateSlider(parent, name, 0, 1, {at.x, at.y - 8}, {width, 48});
}

// One pose preview: its highlight behind, then the button (second child, as the panel
// expects) showing the picture and the pose's name. As the template it is the neutral
// choice, drawn as a standing figure.
GameObject* PosePreviewTemplate(GameObject* strip) {
  RectTransform* root = ui::CreateElement(strip, "Empty", {0, 0}, {kPreview, kPreview});
  UiImage* highlight = ui::CreateImage(root->gameObject(), "Highlight", {0, 0}, {kPreview, kPreview});
  highlight->cornerRadius = 14;
  highlight->raycastTarget = false;
  highlight->color = {1, 1, 1, 0};
  Button* button = ui::CreateButton(root->gameObject(), "Empty Pose Button", "", {0, 0}, {kPreview - 12, kPreview - 12});
  button->GetComponent<UiImage>()->cornerRadius = 10;
  RectTransform* film = ui::CreateElement(button->gameObject(), "Picture", {0, 10}, {kPreview - 28, kPreview - 28});
  RawImage* shown = film->gameObject()->AddComponent<RawImage>();
  shown->cornerRadius = 8;
  // The middle of the picture: the figure, not the empty space round it.
  shown->uvRect = {0.2f, 0.16f, 0.6f, 0.6f};  // a little above the hips: raised hands show
  shown->raycastTarget = false;
  Label* name = ui::CreateLabel(button->gameObject(), "Name", "Stand", {0, -kPreview * 0.5f + 22}, {kPreview - 16, 34});
  name->fontSize = 24;
  name->shadow = true;
  UiImage* stand = ui::CreateImage(button->gameObject(), "Stand Icon", {0, 12}, {96, 96});
  stand->sprite = Sprites::Get("pose_stand");
  stand->preserveAspect = true;
  stand->raycastTarget = false;
  return root->gameObject();
}

// The marker over a newly selected person: an arrow that points down at its head.
GameObject* MakeMarkerTemplate(Scene& scene) {
  GameObject* tmpl = scene.CreateTemplate("Control Marker");
  GameObject* arrow = scene.CreateObject("Arrow", tmpl->transform());
  arrow->transform()->SetLocalPosition({0, 0.75f, 0});
  auto* r = arrow->AddComponent<SpriteRenderer>(Sprites::Get("control_marker"));
  r->sortingOrder = 950;
  return tmpl;
}

}  // namespace

GameObject* BuildControlPanel(GameObject* canvas, float left) {
  GameObject* panel = ui::CreateElement(canvas, "Control Panel", {left + kPanelSize.x * 0.5f, -kTop - kPanelSize.y * 0.5f},
                                        kPanelSize, {0, 1})
                          ->gameObject();
  panel->SetActive(false);  // wired up before it wakes; the toolbar shows it
  panel->AddComponent<FitToCanvas>();
  auto* control = panel->AddComponent<ControlPanel>();
  const float top = kPanelSize.y * 0.5f;

  control->_selectCreatureMessage = Message(panel, "Select Creature Message", "Tap a person to take control", {0, top - 42}, 560);

  // --- base mode
  GameObject* base = ui::CreatePanel(panel, "Base Controls", {0, 0}, kPanelSize);
  base->SetActive(false);
  control->_baseControls = base;
  const float x0 = -kPanelSize.x * 0.5f + 20 + kButton.x * 0.5f, step = kButton.x + 12;
  GameObject* flip = IconButton(base, "Flip Person Button", "Turn round", "icon_mirror", {x0, kButtonsY});
  GameObject* chase = IconButton(base, "Chase Button", "Follow", "icon_chase", {x0 + step, kButtonsY});
  GameObject* stopChase = IconButton(base, "Stop Chasing Button", "Stop following", "icon_stop_chase", {x0 + step, kButtonsY});
  stopChase->SetActive(false);
  GameObject* give = IconButton(base, "Give Button", "Give an item", "icon_give", {x0 + 2 * step, kButtonsY});
  GameObject* cancelGive = IconButton(base, "Cancel Give Button", "Cancel giving", "icon_cancel", {x0 + 2 * step, kButtonsY});
  cancelGive->SetActive(false);
  GameObject* items = IconButton(base, "Use Items Button", "Use items", "icon_use", {x0 + 3 * step, kButtonsY});
  control->_baseControlsChaseButton = chase;
  control->_baseControlsStopChasingButton = stopChase;
  control->_giveButton = give;
  control->_giveCancelButton = cancelGive;

  // The sliders stacked right of the buttons. Blood left only shows: it follows the person.
  const float sliderWidth = 350, sliderX = kPanelSize.x * 0.5f - 20 - sliderWidth * 0.5f;
  Slider* pose = LabelledSlider(base, "Pose Strength Slider", "Pose strength", {sliderX, 140}, sliderWidth);
  Slider* blood = LabelledSlider(base, "Blood Slider", "Blood left", {sliderX, 68}, sliderWidth);
  blood->interactable = false;
  blood->raycastTarget = false;
  control->_creaturePoseInfluenceSlider = pose;
  control->_creatureBloodSlider = blood;

  // The strip: the template first (the neutral pose), then one preview per pose.
  RectTransform* strip = ui::CreateElement(base, "Pose Previews", {0, kStripY}, {kPanelSize.x - 40, kPreview});
  auto* row = strip->gameObject()->AddComponent<HorizontalLayoutGroup>();
  row->spacing = kPreviewGap;
  row->childAlignment = UiAlignment::MiddleLeft;
  control->_previewsGroup = strip->gameObject();
  control->_posePreviewTemplate = PosePreviewTemplate(strip->gameObject());
  Label* none = ui::CreateLabel(strip->gameObject(), "No Poses Message", "No poses: this person has no body left to pose",
                                {kPreview * 0.5f + 20, 0}, {900, 60});
  none->fontSize = 30;
  none->GetComponent<RectTransform>()->ignoreLayout = true;
  none->gameObject()->SetActive(false);
  control->_noPosesMessage = none;

  // --- item mode: back, drop, and the hint that a tap on the scene uses what is held.
  GameObject* itemPanel = ui::CreatePanel(panel, "Item Controls", {-kPanelSize.x * 0.5f + 250, top - 70}, {480, 140});
  itemPanel->SetActive(false);
  control->_itemControls = itemPanel;
  GameObject* back = IconButton(itemPanel, "Back Button", "Back", "icon_back", {-115, 0});
  GameObject* drop = IconButton(itemPanel, "Drop Button", "Drop all", "icon_drop", {115, 0});
  control->_itemControlsUseButton = drop;
  control->_interactWithScreenMessage = Message(itemPanel, "Interact With Screen Message",
                                                "Tap the scene: the person aims and uses what it holds", {380, -130}, 1000);
  control->_dragIntoHandMessage =
      Message(panel, "Drag Into Hand Message", "Drag an item into the person's hand", {0, -top - 52}, 640);
  control->_dragIntoHandMessage.get()->SetActive(false);

  control->_pointerTemplate = MakeMarkerTemplate(canvas->scene());
  control->_selectSounds = SoundClips({"pop_0"});
  control->_poseSounds = SoundClips({"ui_click"});

  auto click = [](GameObject* b, std::function<void()> f) { b->GetComponent<Button>()->onClick.AddListener(std::move(f)); };
  click(flip, [control] { control->Flip(); });
  click(chase, [control] { control->Chase(); });
  click(stopChase, [control] { control->StopChasing(); });
  click(give, [control] { control->Give(); });
  click(cancelGive, [control] { control->CancelGive(); });
  click(items, [control] { control->SwitchItemPanel(); });
  click(back, [control] { control->SwitchItemPanel(); });
  click(drop, [control] { control->DropItem(); });
  pose->onValueChanged.AddListener([control](float) { control->SetRagdollPoseInfluence(); });
  return panel;
}

}  // namespace content
