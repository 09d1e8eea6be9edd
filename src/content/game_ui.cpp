#include "content/game_ui.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "content/catalogue.h"
#include "content/planks.h"
#include "content/suggestions_ui.h"
#include "content/control_ui.h"
#include "content/manipulate_ui.h"
#include "content/save_ui.h"
#include "interaction/frames_counter.h"
#include "interaction/paused_mark.h"
#include "interaction/time_panel.h"
#include "options/options_panel.h"
#include "panels/fit_to_canvas.h"
#include "panels/keyboard_shortcuts.h"
#include "panels/left_panel.h"
#include "panels/message_toast.h"
#include "panels/toolbar_tooltip.h"
#include "panels/tools_off_hint.h"
#include "panels/spawn_panel.h"
#include "platform/core/core.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"

using namespace ry;

namespace content {

namespace {

constexpr float kToolbarWidth = 150;
constexpr float kToolbarMargin = 12;  // from the screen's left edge
constexpr float kButtonSize = 110;  // at most; smaller when there are many buttons
constexpr float kToolbarHeight = 1040;
// Panels over the scene keep this much of the screen's left edge for the toolbar.
constexpr float kClearOfToolbar = kToolbarMargin + kToolbarWidth + 12;

// How a toolbar button shows that it is on: not at all (actions), lit as one of the panel
// buttons (one at a time), or lit on its own (the tool toggles).
enum class Outline { None, PanelButton, ToolToggle };
struct ToolbarButtonOptions {
  Outline outline = Outline::None;
  bool litAtStart = false;
  const char* tooltip = nullptr;  // the button's name in words (desktop tooltip)
};

// A toolbar button: a face and an icon (the second image, which draws the outline).
Button* ToolbarButton(GameObject* bar, const std::string& name, const char* icon, ToolbarButtonOptions options) {
  Button* b = ui::CreateButton(bar, name, "", {0, 0}, {kButtonSize, kButtonSize});
  UiImage* face = b->GetComponent<UiImage>();
  if (!face) face = b->gameObject()->AddComponent<UiImage>();
  face->SetButtonLook();
  UiImage* img = ui::CreateImage(b->gameObject(), "Icon", {0, 0}, {kButtonSize * 0.62f, kButtonSize * 0.62f});
  img->sprite = Sprites::Get(icon);
  img->preserveAspect = true;
  img->raycastTarget = false;
  if (options.outline != Outline::None) {
    auto* lpb = b->gameObject()->AddComponent<LeftPanelButton>();
    lpb->IsToggle = options.outline == Outline::ToolToggle;
    lpb->_enableOutlineOnStart = options.litAtStart;
  }
  if (options.tooltip) b->gameObject()->AddComponent<Tooltip>()->text = options.tooltip;
  return b;
}

// Shrinks the toolbar's buttons (and their icons) so that all of them fit its height.
void FitToolbarButtons(GameObject* bar, float height, const VerticalLayoutGroup& layout) {
  std::vector<RectTransform*> buttons;
  for (Transform* ch : bar->transform()->children())
    if (ch->gameObject()->GetComponent<Button>()) buttons.push_back(ch->gameObject()->GetComponent<RectTransform>());
  if (buttons.empty()) return;
  const float n = static_cast<float>(buttons.size());
  const float room = height - layout.padding.top - layout.padding.bottom - layout.spacing * (n - 1);
  const float size = std::min(kButtonSize, room / n);
  for (RectTransform* b : buttons) {
    b->sizeDelta = {size, size};
    for (Transform* ch : b->transform()->children())
      if (auto* icon = ch->gameObject()->GetComponent<RectTransform>()) icon->sizeDelta = {size * 0.62f, size * 0.62f};
  }
}

GameObject* BuildOptionsPanel(GameObject* canvas, CanvasScaler* scaler) {
  GameObject* panel = ui::CreatePanel(canvas, "Options Panel", {60, 0}, {1180, 900});
  panel->AddComponent<FitToCanvas>()->clearLeft = kClearOfToolbar;
  // Nearly opaque: the scene behind must not compete with the list's text.
  panel->GetComponent<UiImage>()->color.a = 0.97f;
  ui::CreateLabel(panel, "Title", "Options", {0, 400}, {600, 70})->fontSize = 48;
  auto* options = panel->AddComponent<OptionsPanel>();
  options->_canvasScaler = scaler;
  ScrollRect* view = ui::CreateScrollView(panel, "Options List", {0, -10}, {1100, 640});
  view->showScrollbar = true;
  options->_scrollRect = view;
  GameObject* content = view->content.get()->gameObject();
  if (auto* layout = content->GetComponent<VerticalLayoutGroup>()) {
    layout->spacing = 10;
    layout->padding = {20, 40, 10, 10};
  }
  for (const OptionsPanel::Option& o : OptionsPanel::All()) {
    if (o.type != OptionsPanel::Type::Bool) continue;
    Toggle* t = ui::CreateToggle(content, std::string(o.name) + " Toggle", o.label, {0, 0}, {1000, 56});
    options->_togglesGroup.push_back({t, o.name});
  }
  for (const OptionsPanel::Option& o : OptionsPanel::All()) {
    if (o.type != OptionsPanel::Type::Float) continue;
    RectTransform* row = ui::CreateElement(content, std::string(o.name) + " Row", {0, 0}, {1000, 110});
    Label* name = ui::CreateLabel(row->gameObject(), "Name", o.label, {-110, 26}, {780, 50});
    name->alignment = UiAlignment::MiddleLeft;
    name->fontSize = 30;
    Label* value = ui::CreateLabel(row->gameObject(), "Value", "", {400, 26}, {200, 50});
    value->alignment = UiAlignment::MiddleRight;
    value->fontSize = 30;
    Slider* slider = ui::CreateSlider(row->gameObject(), std::string(o.name) + " Slider", OptionsPanel::ShownMin(o),
                                      OptionsPanel::ShownMax(o), {0, -26}, {1000, 52});
    slider->wholeNumbers = o.wholeNumbers;
    options->_slidersGroup.push_back({slider, o.name});
  }
  Button* reset = ui::CreateButton(panel, "Reset Options Button", "Reset all", {-380, -380}, {340, 90});
  reset->onClick.AddListener([options] { options->ResetToDefaults(); });
  Button* apply = ui::CreateButton(panel, "Apply Size Button", "Apply interface size", {0, -380}, {340, 90});
  apply->onClick.AddListener([options] { options->ScaleUI(); });
  Button* bottom = ui::CreateButton(panel, "Scroll Down Button", "To the end of the list", {380, -380}, {340, 90});
  bottom->onClick.AddListener([options] { options->ScrollToBottom(); });
  for (Button* b : {reset, apply, bottom}) b->GetComponentInChildren<Label>(true)->fontSize = 28;
  return panel;
}

TimePanel* BuildTimePanel(GameObject* canvas) {
  // Along the bottom edge, clear of the toolbar: the title, the slider with the speed it
  // sets, and the pause button.
  GameObject* panel = ui::CreatePanel(canvas, "Time Panel", {60, 20 + 85}, {1000, 170}, {0.5f, 0});
  panel->AddComponent<FitToCanvas>()->clearLeft = kClearOfToolbar;
  ui::CreateLabel(panel, "Title", "Speed", {-390, 0}, {160, 60});
  Slider* slider = ui::CreateSlider(panel, "Time Scale Slider", 0, 2, {-70, 0}, {440, 60});
  slider->SetValueWithoutNotify(1);
  Label* speed = ui::CreateLabel(panel, "Speed Value", TimePanel::SpeedText(1), {245, 0}, {150, 60});
  speed->alignment = UiAlignment::MiddleLeft;
  Button* pause = ui::CreateButton(panel, "Pause Button", "", {420, 0}, {110, 110});
  UiImage* pi = ui::CreateImage(pause->gameObject(), "Icon", {0, 0}, {64, 64});
  pi->sprite = Sprites::Get("icon_pause");
  pi->raycastTarget = false;
  Button* resume = ui::CreateButton(panel, "Resume Button", "", {420, 0}, {110, 110});
  UiImage* ri = ui::CreateImage(resume->gameObject(), "Icon", {0, 0}, {64, 64});
  ri->sprite = Sprites::Get("icon_play");
  ri->raycastTarget = false;
  resume->gameObject()->SetActive(false);
  auto* time = panel->AddComponent<TimePanel>();
  time->_pauseButton = pause->gameObject();
  time->_unpauseButton = resume->gameObject();
  time->_speedLabel = speed;
  slider->onValueChanged.AddListener([time](float) { time->ChangeTimeScale(); });
  pause->onClick.AddListener([time] { time->PauseOrUnpause(); });
  resume->onClick.AddListener([time] { time->PauseOrUnpause(); });
  return time;
}

// A rounded pill with a line of text, hidden, letting taps through to the scene: the
// tooltip, the message and the paused mark.
Label* Pill(GameObject* canvas, const char* name, Vec2 at, Vec2 size, Vec2 anchor, Color color, float fontSize,
            const char* text = "") {
  RectTransform* pill = ui::CreateElement(canvas, name, at, size, anchor);
  UiImage* face = pill->gameObject()->AddComponent<UiImage>();
  face->SetPanelLook();
  face->color = color;
  face->raycastTarget = false;
  Label* label = ui::CreateLabel(pill->gameObject(), "Text", text, {0, 0}, {size.x - 20, size.y - 10});
  label->fontSize = fontSize;
  pill->gameObject()->SetActive(false);
  return label;
}

constexpr Color kPillColor{0.04f, 0.05f, 0.07f, 0.94f};

GameObject* PillOf(Label* text) { return text->transform()->parent()->gameObject(); }

// The toolbar's tooltip (shown when the mouse rests on a button) and the message at the
// bottom of the screen.
void BuildTooltipAndToast(GameObject* canvas, GameObject* bar) {
  Label* tipText = Pill(canvas, "Toolbar Tooltip", {0, 0}, {300, 58}, {0, 1}, kPillColor, 30);
  auto* tooltip = canvas->AddComponent<ToolbarTooltip>();
  tooltip->_toolbar = bar;
  tooltip->_tip = PillOf(tipText)->GetComponent<RectTransform>();
  tooltip->_text = tipText;

  Label* text = Pill(canvas, "Message", {60, 330}, {1300, 80}, {0.5f, 0}, kPillColor, 30);
  auto* toast = canvas->AddComponent<MessageToast>();
  toast->_pill = PillOf(text);
  toast->_text = text;
  canvas->AddComponent<ToolsOffHint>();
}

// "Paused" in the top right corner whenever time stands still, whatever stopped it.
void BuildPausedMark(GameObject* canvas) {
  Label* text = Pill(canvas, "Paused Mark", {-170, -120}, {260, 76}, {1, 1}, {0.75f, 0.18f, 0.16f, 0.92f}, 40, "Paused");
  canvas->AddComponent<PausedMark>()->_mark = PillOf(text);
}

// The spawn panel along the top edge, right of the toolbar: the scene below stays free to
// tap, and what lands on the ground stays in sight. The title and the One/Many button on
// the left; the previews in rows of kPreviewColumns, of which kVisibleRows show and the rest
// scroll (drag, or the wheel), with a scrollbar; the hint just below the panel. Previews are
// big enough for a fingertip at any window size the interface fits.
SpawnPanel* BuildSpawnPanel(GameObject* canvas, const Catalogue& catalogue) {
  constexpr int kPreviewColumns = 6, kVisibleRows = 2;
  constexpr Vec2 kPreview{160, 170};
  constexpr float kGap = 14, kPad = 22, kSide = 220, kScrollbar = 30;
  std::vector<const CatalogueEntry*> entries;  // a tool's own templates are not offered
  for (const CatalogueEntry& e : catalogue.entries)
    if (e.inSpawnPanel) entries.push_back(&e);
  const int count = static_cast<int>(entries.size());
  const int columns = std::clamp(count, 1, kPreviewColumns);
  const int rows = std::max(1, (count + columns - 1) / columns);
  const int shownRows = std::min(rows, kVisibleRows);
  const bool scrolls = rows > shownRows;
  const float rowWidth = columns * kPreview.x + (columns - 1) * kGap;
  const Vec2 view{rowWidth + (scrolls ? kScrollbar : 0), shownRows * kPreview.y + (shownRows - 1) * kGap};
  const Vec2 size{kPad + kSide + kPad + view.x + kPad, kPad + std::max(view.y, 180.0f) + kPad};
  const float left = kToolbarMargin + kToolbarWidth + 16;

  GameObject* panel = ui::CreatePanel(canvas, "Spawn Panel", {left + size.x * 0.5f, -20 - size.y * 0.5f}, size, {0, 1});
  panel->SetActive(false);  // wired up before it wakes; the toolbar shows it
  panel->AddComponent<FitToCanvas>();
  const float sideX = -size.x * 0.5f + kPad + kSide * 0.5f;
  Label* title = ui::CreateLabel(panel, "Title", "Spawn", {sideX, size.y * 0.5f - kPad - 36}, {kSide, 64});
  title->fontSize = 44;
  Button* mode = ui::CreateButton(panel, "Spawn Mode Button", "One", {sideX, -size.y * 0.5f + kPad + 45},
                                  {kSide, 90});

  ScrollRect* previews = ui::CreateScrollView(panel, "Spawn Previews", {size.x * 0.5f - kPad - view.x * 0.5f, 0}, view);
  previews->showScrollbar = true;
  GameObject* content = previews->content.get()->gameObject();
  content->GetComponent<VerticalLayoutGroup>()->spacing = kGap;
  auto* spawn = panel->AddComponent<SpawnPanel>();
  std::vector<GameObject*> rowObjects;
  for (int r = 0; r < rows; ++r)
    rowObjects.push_back(
        ui::CreateElement(content, "Spawn Row " + std::to_string(r + 1), {0, 0}, {rowWidth, kPreview.y})->gameObject());
  for (int i = 0; i < count; ++i) {
    const CatalogueEntry& e = *entries[static_cast<size_t>(i)];
    const int col = i % columns, row = i / columns;
    // Along its row from the left edge.
    Button* b = ui::CreateButton(rowObjects[static_cast<size_t>(row)], e.name + " Preview", "",
                                 {kPreview.x * 0.5f + col * (kPreview.x + kGap), 0}, kPreview, {0, 0.5f});
    UiImage* picture = ui::CreateImage(b->gameObject(), "Picture", {0, 18}, {104, 104});
    picture->sprite = Sprites::Get(e.previewSprite);
    picture->preserveAspect = true;
    picture->raycastTarget = false;
    Label* name = ui::CreateLabel(b->gameObject(), "Name", e.name, {0, -kPreview.y * 0.5f + 24}, {kPreview.x - 8, 40});
    name->fontSize = e.name.size() > 11 ? 19 : e.name.size() > 10 ? 21 : 26;  // "Sledgehammer" on one line
    Ref<GameObject> tmpl = e.tmpl;
    b->onClick.AddListener([spawn, tmpl] { spawn->Select(tmpl.get()); });
    auto* look = b->gameObject()->AddComponent<SpawnPreview>();
    look->_spawnPanel = spawn;
    look->_template = e.tmpl;
  }

  // The hint hangs below the panel and lets taps through to the scene.
  RectTransform* hint = ui::CreateElement(panel, "Tap To Place Message", {0, -size.y * 0.5f - 62}, {380, 84});
  UiImage* pill = hint->gameObject()->AddComponent<UiImage>();
  pill->SetPanelLook();
  pill->raycastTarget = false;
  ui::CreateLabel(hint->gameObject(), "Text", "Tap to place", {0, 0}, {360, 70})->fontSize = 38;
  hint->gameObject()->SetActive(false);

  spawn->_previewsPanel = previews->gameObject();
  spawn->_toggleText = mode->GetComponentInChildren<Label>(true);  // its caption (the panel is hidden)
  spawn->_tapToPlaceMessage = hint->gameObject();
  mode->onClick.AddListener([spawn] { spawn->SwitchToggle(); });
  return spawn;
}

}  // namespace

GameObject* BuildGameUi(Scene& scene, const Catalogue& catalogue) {
  GameObject* canvas = ui::CreateCanvas(scene, "Interface");
  auto* scaler = canvas->GetComponent<CanvasScaler>();

  // Panels first (hidden); the toolbar's buttons open them.
  GameObject* options = BuildOptionsPanel(canvas, scaler);
  options->SetActive(false);
  TimePanel* time = BuildTimePanel(canvas);
  time->gameObject()->SetActive(false);
  GameObject* spawn = BuildSpawnPanel(canvas, catalogue)->gameObject();
  SuggestionBoxUi suggestions = BuildSuggestionBoxUi(canvas, kClearOfToolbar);
  GameObject* deletePanel = BuildDeletePanel(canvas, kToolbarMargin + kToolbarWidth + 16);
  GameObject* possessPanel = BuildPossessPanel(canvas, kToolbarMargin + kToolbarWidth + 16);
  GameObject* controlPanel = BuildControlPanel(canvas, kToolbarMargin + kToolbarWidth + 16);
  GameObject* savePanel = BuildSavePanel(canvas, catalogue, kToolbarMargin + kToolbarWidth + 16);

  Label* fps = ui::CreateLabel(canvas, "Frames Counter", "", {-90, -40}, {160, 60}, {1, 1});
  fps->alignment = UiAlignment::MiddleRight;
  fps->gameObject()->AddComponent<FramesCounter>();
  BuildPausedMark(canvas);

  GameObject* bar = ui::CreatePanel(canvas, "Left Panel", {kToolbarWidth * 0.5f + kToolbarMargin, 0},
                                    {kToolbarWidth, kToolbarHeight}, {0, 0.5f});
  bar->SetActive(false);  // wired up before it wakes
  bar->AddComponent<FitToCanvas>();  // the whole height of the screen at the largest interface sizes
  auto* layout = bar->AddComponent<VerticalLayoutGroup>();
  layout->spacing = 12;
  layout->padding = {16, 16, 18, 18};
  layout->childAlignment = UiAlignment::UpperCenter;
  auto* toolbar = bar->AddComponent<LeftPanel>();
  toolbar->Outline = Material::CreateOutline();
  toolbar->Outline->SetFloat("_OutlineWidth", 9);  // icon texels: a bold ring at toolbar size
  toolbar->Outline->SetFloat("_OutlineR", 0.35f);
  toolbar->Outline->SetFloat("_OutlineG", 0.95f);
  toolbar->Outline->SetFloat("_OutlineB", 0.55f);

  auto tool = [](const char* tip) {
    return ToolbarButtonOptions{.outline = Outline::ToolToggle, .litAtStart = true, .tooltip = tip};
  };
  auto panelButton = [](const char* tip) { return ToolbarButtonOptions{.outline = Outline::PanelButton, .tooltip = tip}; };
  auto action = [](const char* tip) { return ToolbarButtonOptions{.tooltip = tip}; };
  // The camera tool moves the view: four arrows, not a photo camera (which reads as "take a
  // picture").
  Button* cameraTool = ToolbarButton(bar, "Camera Tool Button", "icon_pan", tool("Move and zoom the view"));
  Button* grabTool = ToolbarButton(bar, "Grab Tool Button", "icon_grab", tool("Grab and fling"));
  Button* spawnButton = ToolbarButton(bar, "Spawn Button", "icon_spawn", panelButton("Spawn people and things"));
  Button* buildButton = ToolbarButton(bar, "Build Button", "icon_build", panelButton("Build planks"));
  Button* deleteButton = ToolbarButton(bar, "Delete Button", "icon_delete", panelButton("Delete"));
  Button* possessButton = ToolbarButton(bar, "Possess Button", "icon_possess", panelButton("Turn, scale, copy, freeze"));
  Button* controlButton = ToolbarButton(bar, "Control Button", "icon_take_control", panelButton("Take control of a person"));
  Button* optionsButton = ToolbarButton(bar, "Options Button", "icon_options", panelButton("Options"));
  Button* timeButton = ToolbarButton(bar, "Time Button", "icon_time", panelButton("Speed and pause"));
  Button* suggest = ToolbarButton(bar, "Suggest Button", "icon_suggestion", panelButton("Suggestions"));
  Button* saveButton = ToolbarButton(bar, "Save Button", "icon_save", panelButton("Save and load"));
  Button* restart = ToolbarButton(bar, "Restart Button", "icon_restart", action("Restart the scene"));
  Button* clean = ToolbarButton(bar, "Clean Button", "icon_clean", action("Clean up blood and debris"));
  Button* link = ToolbarButton(bar, "Link Button", "icon_link", action("Project page"));

  cameraTool->onClick.AddListener([toolbar] { toolbar->SelectOrDeselectCameraTool(); });
  grabTool->onClick.AddListener([toolbar] { toolbar->SelectOrDeselectGrabTool(); });
  spawnButton->onClick.AddListener([toolbar, spawn] { toolbar->ShowOrHideOtherPanel(spawn); });
  GameObject* build = BuildBuildPanel(canvas, catalogue.Template("Plank"));
  buildButton->onClick.AddListener([toolbar, build] { toolbar->ShowOrHideOtherPanel(build); });
  deleteButton->onClick.AddListener([toolbar, deletePanel] { toolbar->ShowOrHideOtherPanel(deletePanel); });
  possessButton->onClick.AddListener([toolbar, possessPanel] { toolbar->ShowOrHideOtherPanel(possessPanel); });
  controlButton->onClick.AddListener([toolbar, controlPanel] { toolbar->ShowOrHideOtherPanel(controlPanel); });
  optionsButton->onClick.AddListener([toolbar, options] { toolbar->ShowOrHideOtherPanel(options); });
  GameObject* timeObject = time->gameObject();
  timeButton->onClick.AddListener([toolbar, timeObject] { toolbar->ShowOrHideOtherPanel(timeObject); });
  toolbar->SuggestButton = suggest->gameObject();
  suggest->onClick.AddListener([toolbar, p = suggestions.panel] { toolbar->ShowOrHideOtherPanel(p); });
  saveButton->onClick.AddListener([toolbar, savePanel] { toolbar->ShowOrHideOtherPanel(savePanel); });
  restart->onClick.AddListener([toolbar] { toolbar->RestartScene(); });
  clean->onClick.AddListener([toolbar] { toolbar->Clean(); });
  link->onClick.AddListener([toolbar] { toolbar->OpenURL(kProjectPage); });

  FitToolbarButtons(bar, kToolbarHeight, *layout);
  BuildTooltipAndToast(canvas, bar);

  auto* keys = canvas->AddComponent<KeyboardShortcuts>();
  keys->_timePanel = time;
  bar->SetActive(true);

  // Start-up of the options: binds the controls, loads the stored values, 60 frames a second.
  GameObject* settings = scene.CreateObject("Settings");
  settings->SetActive(false);
  settings->AddComponent<Settings>()->_optionsPanel = options->GetComponent<OptionsPanel>();
  settings->SetActive(true);
  return canvas;
}

}  // namespace content
