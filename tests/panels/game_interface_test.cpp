// The game's interface as BuildGameUi makes it: the spawn panel holding a long catalogue
// (rows that scroll inside the panel, whole on screen in a desktop window and in a
// phone-sized one, the selected preview lit), the toolbar's tooltips, and the messages that
// say why a press did nothing.
#include "content/catalogue.h"
#include "content/game_ui.h"
#include "panels/message_toast.h"
#include "panels/spawn_panel.h"
#include "panels/toolbar_tooltip.h"
#include "platform/net/browser.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_query.h"
#include "support/game_fixture.h"

using namespace ry;
using ry::testing::GameTest;

namespace {
struct SpawnCatalogueTest : GameTest {
  content::Catalogue catalogue;
  SpawnPanel* spawn = nullptr;

  explicit SpawnCatalogueTest() { AddTools(); }

  void Build(int entries = 4, int width = 1280, int height = 720, bool openSpawn = true) {
    Screen::Set(width, height);
    InputDevice::SetWindowSize(width, height);
    for (int i = 0; i < entries; ++i) {
      GameObject* t = content::MakeCrateTemplate(scene);
      content::AddCatalogueEntry(catalogue, "Thing " + std::to_string(i + 1), t, "crate");
    }
    content::BuildGameUi(scene, catalogue);
    script.SetUiLocator([this](const std::string& n) { return UiQuery::FindElementCenter(n, &scene); });
    Step();
    if (openSpawn) Click("Spawn Button");
    auto panels = scene.FindAll<SpawnPanel>(true);
    spawn = panels.empty() ? nullptr : panels.front();
  }
  void Click(const std::string& ui) {
    script.Add(frame, ScriptEvent::ClickUi(ui));
    Steps(3);  // down, up (the press acts), and a frame laid out after it
  }
  UiRect RectOf(const std::string& name) {
    GameObject* g = scene.Find(name);
    return g ? g->GetComponent<RectTransform>()->screenRect() : UiRect{};
  }
  static bool Inside(const UiRect& inner, const UiRect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.right() <= outer.right() + 0.5f &&
           inner.bottom() <= outer.bottom() + 0.5f;
  }
};
}  // namespace

struct SpawnCatalogueInWindow : SpawnCatalogueTest, ::testing::WithParamInterface<Vec2> {};

TEST_P(SpawnCatalogueInWindow, TwentyTwoEntriesScrollInsideAPanelThatStaysWholeOnScreen) {
  {
    const Vec2 window = GetParam();
    Build(22, static_cast<int>(window.x), static_cast<int>(window.y));
    ASSERT_NE(spawn, nullptr);
    ASSERT_TRUE(spawn->isActiveAndEnabled());
    const UiRect screen{0, 0, window.x, window.y};
    const UiRect panel = RectOf("Spawn Panel");
    EXPECT_TRUE(Inside(panel, screen));
    EXPECT_LT(panel.bottom(), window.y * 0.6f) << "the lower part of the scene stays free to tap";
    const UiRect view = RectOf("Spawn Previews");
    EXPECT_TRUE(Inside(RectOf("Thing 1 Preview"), view));
    EXPECT_FALSE(Inside(RectOf("Thing 22 Preview"), view)) << "the last row starts out of sight";
    // A preview takes a seventh of the screen's height: on a phone (1080 rows at about
    // 400 dpi) that is 1 cm, wider than a fingertip.
    EXPECT_GE(RectOf("Thing 1 Preview").h, window.y * 0.14f);
    EXPECT_TRUE(scene.Find("Spawn Previews")->GetComponent<ScrollRect>()->showScrollbar);

    Click("Thing 22 Preview");  // scrolled into view, then pressed
    EXPECT_TRUE(Inside(RectOf("Thing 22 Preview"), view));
    ASSERT_NE(spawn->selectedTemplate(), nullptr);
    EXPECT_EQ(spawn->selectedTemplate(), catalogue.Template("Thing 22"));
    auto* lit = scene.Find("Thing 22 Preview")->GetComponent<SpawnPreview>();
    auto* other = scene.Find("Thing 21 Preview")->GetComponent<SpawnPreview>();
    EXPECT_TRUE(lit->isSelected());
    EXPECT_FALSE(other->isSelected());
    EXPECT_NE(lit->GetComponent<UiImage>()->color, other->GetComponent<UiImage>()->color)
        << "the selected preview shows it";
  }
}

INSTANTIATE_TEST_SUITE_P(DesktopAndPhone, SpawnCatalogueInWindow, ::testing::Values(Vec2{1280, 720}, Vec2{800, 400}));

// Resting the mouse on a toolbar button names it, with the tool's state for the two tools;
// a press on the scene with both tools off, or the wheel with the camera off, says which
// tool to turn on; the link button says so when no browser opens.
TEST_F(SpawnCatalogueTest, TheInterfaceExplainsPressesThatDoNothing) {
  Build(4, 1280, 720, false);
  auto* tooltip = scene.FindFirst<ToolbarTooltip>();
  ASSERT_NE(tooltip, nullptr);
  const Vec2 grab = RectOf("Grab Tool Button").center();
  MouseScreen(ScriptEvent::MouseAction::Move, grab);
  Steps(10);
  EXPECT_EQ(tooltip->shownFor(), nullptr) << "not at once";
  Steps(20);
  ASSERT_NE(tooltip->shownFor(), nullptr);
  EXPECT_EQ(ToolbarTooltip::TextOf(*tooltip->shownFor()), "Grab and fling: on");
  EXPECT_TRUE(scene.Find("Toolbar Tooltip"));
  MouseScreen(ScriptEvent::MouseAction::Move, RectOf("Clean Button").center());
  Steps(30);
  ASSERT_NE(tooltip->shownFor(), nullptr);
  EXPECT_EQ(ToolbarTooltip::TextOf(*tooltip->shownFor()), "Clean up blood and debris");

  MessageToast* toast = MessageToast::Instance();
  ASSERT_NE(toast, nullptr);
  Click("Camera Tool Button");
  Click("Grab Tool Button");
  ASSERT_FALSE(LeftPanel::CameraToolSelected || LeftPanel::GrabToolSelected);
  EXPECT_EQ(ToolbarTooltip::TextOf(*scene.Find("Grab Tool Button")->GetComponent<Button>()), "Grab and fling: off");
  EXPECT_TRUE(toast->shownText().empty());
  MouseScreen(ScriptEvent::MouseAction::Down, {700, 400});
  Step();
  MouseScreen(ScriptEvent::MouseAction::Up, {700, 400});
  Step();
  EXPECT_NE(toast->shownText().find("both off"), std::string::npos) << toast->shownText();

  Browser::SetAllowed(false);  // as in a run without a window
  Steps(320);                  // the message has gone (after 5 s)
  EXPECT_TRUE(toast->shownText().empty());
  Click("Link Button");
  EXPECT_NE(toast->shownText().find(content::kProjectPage), std::string::npos) << toast->shownText();
  Browser::SetAllowed(true);
}
