// The spawn panel: a preview selects a template, the next pointer down on the scene places
// a copy there; One mode ends the selection, Many mode keeps it until the panel closes.
#include "panels/spawn_panel.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_query.h"
#include "support/game_fixture.h"

using namespace ry;
using ry::testing::GameTest;
using MA = ScriptEvent::MouseAction;

namespace {
// The fixture wires a SpawnPanel to one preview button and one mode button, then drives it through
// scripted clicks and pointer events. Results are read from the panel's own state and from the
// copies found at the scene's root.
struct SpawnPanelTest : GameTest {
  SpawnPanel* spawn = nullptr;
  GameObject* panel = nullptr;
  GameObject* previews = nullptr;
  GameObject* hint = nullptr;
  Label* caption = nullptr;
  GameObject* crate = nullptr;  // the template

  SpawnPanelTest() {
    AddTools();
    Ground();
    // The 30 degree turn and the body are there to be recognised on a copy. The name matters too,
    // because Copies() finds copies by it.
    crate = scene.CreateTemplate("Crate");
    crate->transform()->SetLocalRotation(30);
    crate->AddComponent<Rigidbody2D>();
    crate->AddComponent<BoxCollider2D>()->SetSize({1, 1});

    // A bottom strip: the preview button and the mode button; the hint floats above it.
    GameObject* canvas = ui::CreateCanvas(scene, "Canvas");
    panel = ui::CreatePanel(canvas, "Spawn Panel", {0, 120}, {1200, 240}, {0.5f, 0});
    // The panel stays inactive while it is put together, so the SpawnPanel has its previews,
    // caption and hint assigned before the activation at the end of the constructor.
    panel->SetActive(false);
    previews = ui::CreateElement(panel, "Previews", {100, 0}, {800, 200})->gameObject();
    Button* preview = ui::CreateButton(previews, "Crate Preview", "Crate", {-300, 0}, {160, 160});
    Button* mode = ui::CreateButton(panel, "Spawn Mode Button", "One", {-450, 0}, {200, 90});
    hint = ui::CreateLabel(panel, "Tap To Place Message", "Tap to place", {0, 170}, {400, 80})->gameObject();
    hint->SetActive(false);
    spawn = panel->AddComponent<SpawnPanel>();
    spawn->_previewsPanel = previews;
    // The caption is the same label the panel writes to, so tests read the mode from its text.
    spawn->_toggleText = caption = mode->GetComponentInChildren<Label>(true);
    spawn->_tapToPlaceMessage = hint;
    preview->onClick.AddListener([this] { spawn->Select(crate); });
    mode->onClick.AddListener([this] { spawn->SwitchToggle(); });
    panel->SetActive(true);
    // Clicks name an element, and this turns the name into the element's centre in this scene.
    // Click() depends on it.
    script.SetUiLocator([this](const std::string& n) { return UiQuery::FindElementCenter(n, &scene); });
    Step();
  }

  void Click(const std::string& ui) {
    // The click is queued for the current frame, and the two steps cover the press and the release
    // that fires the button.
    script.Add(frame, ScriptEvent::ClickUi(ui));
    Steps(2);
  }
  // A pointer down at a world point, held for `heldFrames`, then up; a copy (if any)
  // appears in the down's frame.
  void Tap(Vec2 world, int heldFrames = 1) {
    Mouse(MA::Down, world);
    // A hold of several frames lets a test tell one copy per press from one copy per frame.
    Steps(heldFrames);
    Mouse(MA::Up, world);
    Step();
  }
  // Looks only at root objects and skips those already being destroyed. Tests expect an empty list
  // before the first tap, so the template must not be among the roots although it has the same
  // name.
  std::vector<GameObject*> Copies() const {
    std::vector<GameObject*> out;
    for (GameObject* g : scene.roots())
      if (g->name() == "Crate" && !g->isDestroying()) out.push_back(g);
    return out;
  }
};
}  // namespace

TEST_F(SpawnPanelTest, PressingAPreviewSelectsWithoutPlacingAndTheInterfaceNeverPlaces) {
  EXPECT_TRUE(previews->activeSelf()) << "the previews show with the panel";
  EXPECT_FALSE(hint->activeSelf());
  Click("Crate Preview");
  EXPECT_EQ(spawn->selectedTemplate(), crate);
  EXPECT_TRUE(hint->activeSelf()) << "the hint asks for a tap";
  EXPECT_TRUE(Copies().empty()) << "the press on the preview itself places nothing";

  // A press on the panel's background, away from any button.
  RectTransform* rt = panel->GetComponent<RectTransform>();
  // The point comes from the laid-out rectangle, 20 pixels in from the right edge at mid height,
  // so it follows the panel wherever the canvas puts it.
  MouseScreen(MA::Down, {rt->screenRect().right() - 20, rt->screenRect().center().y});
  Step();
  EXPECT_TRUE(Input::IsInputOverUI());
  EXPECT_TRUE(Copies().empty());
  EXPECT_EQ(spawn->selectedTemplate(), crate) << "still waiting for a tap on the scene";
}

TEST_F(SpawnPanelTest, OneModePlacesOneCopyAtThePointerAndEndsTheSelection) {
  Click("Crate Preview");
  // Only the down is sent before the checks, which pins placement to the press and not to the
  // release.
  Mouse(MA::Down, {2, 1});
  Step();
  std::vector<GameObject*> copies = Copies();
  ASSERT_EQ(copies.size(), 1u);
  GameObject* copy = copies[0];
  Vec3 at = copy->transform()->position();
  EXPECT_NEAR(at.x, 2, 1e-3);
  EXPECT_NEAR(at.y, 1, 1e-3);
  EXPECT_FLOAT_EQ(at.z, camera->transform()->position().z) << "in the camera's plane, as the pointer is";
  EXPECT_NEAR(copy->transform()->rotation(), 30, 1e-3) << "turned as the template is";
  EXPECT_EQ(copy->transform()->parent(), nullptr) << "at the top of the hierarchy";
  EXPECT_TRUE(copy->inPlay());
  EXPECT_NE(copy->GetComponent<Rigidbody2D>()->body(), nullptr) << "a live body in the world";
  EXPECT_EQ(spawn->selectedTemplate(), nullptr);
  EXPECT_FALSE(hint->activeSelf());

  // The release comes first so that the following Tap() starts with a fresh press.
  Mouse(MA::Up, {2, 1});
  Step();
  Tap({-2, 2});
  EXPECT_EQ(Copies().size(), 1u) << "one copy per selection";
  EXPECT_EQ(caption->text, "One");
}

TEST_F(SpawnPanelTest, ManyModePlacesACopyOnEveryTap) {
  Click("Spawn Mode Button");
  EXPECT_TRUE(spawn->isToggle());
  EXPECT_EQ(caption->text, "Many");
  Click("Crate Preview");
  const Vec2 taps[] = {{-3, 2}, {0, 3}, {3, 2}};
  for (int i = 0; i < 3; ++i) {
    // With a four-frame hold, placing on every held frame would leave four copies after the first
    // tap instead of one.
    Tap(taps[i], 4);
    EXPECT_EQ(Copies().size(), static_cast<size_t>(i + 1)) << "one copy per press, however long it is held";
    EXPECT_FALSE(hint->activeSelf()) << "the hint goes with the first copy";
    EXPECT_EQ(spawn->selectedTemplate(), crate);
  }
  std::vector<GameObject*> copies = Copies();
  ASSERT_EQ(copies.size(), 3u);
  // Matching copies to taps by index relies on the roots being listed in the order they were
  // created.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(copies[i]->transform()->position().x, taps[i].x, 1e-3);
}

TEST_F(SpawnPanelTest, SwitchingToOneWhileSelectedKeepsTheSelectionForOneMoreCopy) {
  spawn->SwitchToggle();
  Click("Crate Preview");
  Tap({-2, 1});
  // This press lands while a template is selected, so it also shows that a click on the interface
  // places nothing: a stray copy here would make the count after the next tap 3, not 2.
  Click("Spawn Mode Button");
  EXPECT_EQ(caption->text, "One");
  EXPECT_EQ(spawn->selectedTemplate(), crate) << "switching mode keeps the selection";
  Tap({2, 1});
  EXPECT_EQ(Copies().size(), 2u);
  EXPECT_EQ(spawn->selectedTemplate(), nullptr);
  // The second tap was made in One mode and ended the selection, so this third one must leave the
  // count at 2.
  Tap({0, 2});
  EXPECT_EQ(Copies().size(), 2u);
}

TEST_F(SpawnPanelTest, ClosingThePanelForgetsTheSelectionButKeepsTheMode) {
  spawn->SwitchToggle();
  Click("Crate Preview");
  panel->SetActive(false);
  EXPECT_EQ(spawn->selectedTemplate(), nullptr);
  // activeSelf() reads the object's own flag, not its parent's, so false here means the panel
  // switched these children off itself.
  EXPECT_FALSE(previews->activeSelf());
  EXPECT_FALSE(hint->activeSelf());
  Tap({0, 2});
  EXPECT_TRUE(Copies().empty()) << "a hidden panel places nothing";

  panel->SetActive(true);
  EXPECT_TRUE(previews->activeSelf());
  EXPECT_FALSE(hint->activeSelf());
  Tap({0, 2});
  EXPECT_TRUE(Copies().empty()) << "reopening needs a new selection";
  EXPECT_TRUE(spawn->isToggle()) << "the mode survives closing";
  EXPECT_EQ(caption->text, "Many");
  // Two taps after a single selection give two copies only if Many mode is really still in force,
  // not just shown in the caption.
  Click("Crate Preview");
  Tap({0, 2});
  Tap({1, 2});
  EXPECT_EQ(Copies().size(), 2u);
}
