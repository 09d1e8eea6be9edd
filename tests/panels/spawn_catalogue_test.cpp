// The game's spawn panel holding a long catalogue: rows that scroll inside the panel, whole
// on screen in a desktop window and in a phone-sized one, the selected preview lit.
#include "content/catalogue.h"
#include "content/game_ui.h"
#include "panels/spawn_panel.h"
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

  void Build(int entries, int width, int height) {
    Screen::Set(width, height);
    InputDevice::SetWindowSize(width, height);
    for (int i = 0; i < entries; ++i) {
      GameObject* t = content::MakeCrateTemplate(scene);
      content::AddCatalogueEntry(catalogue, "Thing " + std::to_string(i + 1), t, "crate");
    }
    content::BuildGameUi(scene, catalogue);
    script.SetUiLocator([this](const std::string& n) { return UiQuery::FindElementCenter(n, &scene); });
    Step();
    Click("Spawn Button");
    spawn = scene.FindFirst<SpawnPanel>();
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
