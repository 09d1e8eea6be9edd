// The build panel: a press on the scene starts a plank that stretches to the finger and is
// built on release; presses on the interface or on a body the grab tool takes start none, a
// tap builds nothing, the camera holds still while drawing, and closing the panel mid-drawing
// leaves nothing behind.
#include "content/planks.h"
#include "objects/construction.h"
#include "objects/plank.h"
#include "panels/build_panel.h"
#include "platform/render/render.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_query.h"
#include "support/game_fixture.h"

using namespace ry;
using ry::testing::GameTest;
using MA = ScriptEvent::MouseAction;

namespace {
// Drives plank drawing with simulated mouse events and checks what is left in the scene. The
// fixture puts the grab and camera tools, a ground, one button and the opened build panel
// together, because a press may belong to any of them. Draw sends a whole gesture with a frame
// after each event, while tests that look at a half-drawn plank send the events themselves. Planks
// then reports what exists, and the static BuildPanel::IsBuilding tells whether a drawing is in
// progress.
struct BuildPanelTest : GameTest {
  BuildPanel* build = nullptr;
  GameObject* hint = nullptr;

  BuildPanelTest() {
    AddTools();
    Ground();  // top at y = -4
    GameObject* canvas = ui::CreateCanvas(scene, "Canvas");
    ui::CreateButton(canvas, "Some Button", "", {0, 0}, {200, 100}, {0.5f, 0});  // bottom middle of the screen
    GameObject* panel = content::BuildBuildPanel(canvas, content::MakePlankTemplate(scene));
    build = panel->GetComponent<BuildPanel>();
    hint = build->HoldAndDragToBuildMessage.get();
    panel->SetActive(true);
    script.SetUiLocator([this](const std::string& n) { return UiQuery::FindElementCenter(n, &scene); });
    Step();
  }

  // Searches whole hierarchies, so a plank below another object is found too. Objects already
  // marked for destruction are left out, as they may still be present until a later frame.
  std::vector<GameObject*> Planks() const {
    std::vector<GameObject*> out;
    for (GameObject* r : scene.roots())
      r->ForEachInHierarchy([&](GameObject* g) {
        if (g->GetComponent<Plank>() && !g->isDestroying()) out.push_back(g);
      });
    return out;
  }
  // Press at `from`, drag to `to` over a few frames, release there.
  void Draw(Vec2 from, Vec2 to) {
    Mouse(MA::Down, from);
    Step();
    for (int i = 1; i <= 4; ++i) {
      // Moves in quarters, so a drag from x = -3 to 3 passes -1.5, 0 and 1.5 before reaching 3.
      // The last move lands on the release point, so the plank has its full length before the
      // button goes up.
      Mouse(MA::Move, from + (to - from) * (static_cast<float>(i) / 4));
      Step();
    }
    Mouse(MA::Up, to);
    Step();
  }
};
}  // namespace

TEST_F(BuildPanelTest, APlankStretchesToTheFingerWhileTheCameraHoldsStillAndIsBuiltOnRelease) {
  EXPECT_TRUE(hint->activeSelf()) << "the hint shows when the panel opens";
  Vec3 cameraAt = camera->transform()->position();
  Mouse(MA::Down, {-2, 0});
  Step();
  EXPECT_TRUE(BuildPanel::IsBuilding);
  EXPECT_FALSE(hint->activeSelf()) << "hidden at the first press";
  // The drag covers 3 units across and 3 up, which gives the length sqrt(9 + 9), about 4.24, and
  // the angle of 45 degrees expected below.
  Mouse(MA::Move, {1, 3});
  Steps(2);
  GameObject* plank = build->plankInstance();
  ASSERT_NE(plank, nullptr);
  const float length = std::sqrt(18.0f);
  EXPECT_NEAR(plank->transform()->rotation(), 45, 0.5f);
  auto* look = plank->GetComponent<SpriteRenderer>();
  EXPECT_NEAR(look->size.x, length, 0.02f) << "the sprite stretches, it is not scaled";
  EXPECT_EQ(plank->transform()->localScale().x, 1);
  SpriteMask* mask = plank->GetComponentInChildren<SpriteMask>();
  ASSERT_NE(mask, nullptr) << "stains on the plank are clipped to it";
  // The bounds are axis-aligned around a tilted plank 0.2 thick, so their width is the length's
  // share plus the thickness's share: 3 + 0.14 = 3.14.
  EXPECT_NEAR(mask->bounds().size().x, length * std::cos(45 * kDeg2Rad) + 0.2f * std::sin(45 * kDeg2Rad), 0.05f)
      << "the mask covers the drawn plank";
  for (BoxCollider2D* c : plank->GetComponents<BoxCollider2D>()) {
    EXPECT_NEAR(c->size().x, length, 0.02f);
    // An offset of half the length, about 2.12, puts one end of the collider at the object's
    // origin, which is the press point.
    EXPECT_NEAR(c->offset().x, length * 0.5f, 0.01f) << "reaching from the press point";
  }
  EXPECT_EQ(plank->GetComponent<Rigidbody2D>()->bodyType(), BodyType::Kinematic) << "follows the finger";
  EXPECT_LT(look->color.a, 1) << "see-through while drawn";
  EXPECT_EQ(camera->transform()->position().x, cameraAt.x) << "the camera tool does not pan while drawing";
  EXPECT_EQ(camera->transform()->position().y, cameraAt.y);

  Mouse(MA::Up, {1, 3});
  Step();
  EXPECT_FALSE(BuildPanel::IsBuilding);
  ASSERT_EQ(Planks().size(), 1u);
  EXPECT_TRUE(plank->GetComponent<Plank>()->isBuilt());
  EXPECT_EQ(plank->GetComponent<Rigidbody2D>()->bodyType(), BodyType::Dynamic);
  EXPECT_FLOAT_EQ(look->color.a, 1) << "solid once built";
}

TEST_F(BuildPanelTest, APlankAcrossTwoCratesWeldsThemAndTheyFallAsOne) {
  GameObject* a = Crate({-2, 2});
  GameObject* b = Crate({2, 2});
  // The plank runs from x = -3 to 3, overlapping the crates at -2 and 2, so releasing it joins
  // both into one group.
  Draw({-3, 2.2f}, {3, 2.2f});
  ASSERT_EQ(Planks().size(), 1u);
  GameObject* group = Construction::Of(a);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Construction::Of(b), group);
  Steps(40);
  EXPECT_LT(a->transform()->position().y, 1) << "they fall";
  EXPECT_NEAR(b->transform()->position().y, a->transform()->position().y, 0.02f) << "level, as one";
  // The crates started 4 apart at equal height; keeping both figures while falling shows that the
  // weld is rigid.
  EXPECT_NEAR(b->transform()->position().x - a->transform()->position().x, 4, 0.02f);
}

TEST_F(BuildPanelTest, PressesOnTheInterfaceOrOnABodyTheGrabToolTakesStartNoPlank) {
  GameObject* crate = Crate({3, 2});
  Vec2 button = UiQuery::FindElementCenter("Some Button", &scene).value();
  struct Case {
    const char* what;
    std::function<void()> press;
  } cases[] = {
      {"on the interface", [&] { MouseScreen(MA::Down, button); }},
      {"on a crate", [&] { Mouse(MA::Down, crate->transform()->position().xy()); }},
  };
  for (const Case& c : cases) {
    c.press();
    Step();
    EXPECT_FALSE(BuildPanel::IsBuilding) << c.what;
    // The pointer moves on to empty space before release: a press refused at the start must stay
    // refused for the whole gesture.
    Mouse(MA::Move, {-2, 3});
    Steps(2);
    Mouse(MA::Up, {-2, 3});
    Step();
    EXPECT_TRUE(Planks().empty()) << c.what;
  }
}

TEST_F(BuildPanelTest, ATapBuildsNothingButAShortDragDoes) {
  struct Case {
    float length;
    // The shortest length that builds lies between 0.08 and 0.12.
    size_t planks;
  } cases[] = {{0, 0}, {0.08f, 0}, {0.12f, 1}};
  for (const Case& c : cases) {
    // Clears the plank of the previous case, with a step to complete the removal, so each count
    // belongs to one drag.
    for (GameObject* p : Planks()) scene.Destroy(p);
    Step();
    Draw({0, 1}, {c.length, 1});
    Step();
    EXPECT_EQ(Planks().size(), c.planks) << "drawn " << c.length << " long";
    EXPECT_FALSE(BuildPanel::IsBuilding);
  }
}

TEST_F(BuildPanelTest, ClosingThePanelMidDrawingDropsTheHalfDrawnPlank) {
  Mouse(MA::Down, {-2, 0});
  Step();
  Mouse(MA::Move, {1, 0});
  Step();
  ASSERT_TRUE(BuildPanel::IsBuilding);
  // Closing has to reset the static flag as well as drop the plank; a flag left true would keep
  // the camera held.
  build->gameObject()->SetActive(false);
  Step();
  EXPECT_FALSE(BuildPanel::IsBuilding) << "the camera is free again";
  EXPECT_TRUE(Planks().empty());
  // The release comes after the panel has closed, and must not finish the abandoned drawing.
  Mouse(MA::Up, {1, 0});
  Step();
  EXPECT_TRUE(Planks().empty()) << "the release builds nothing";
}

TEST_F(BuildPanelTest, APlankDrawnWhileTimeStandsStillHangsUntilTimeRunsAgain) {
  GameObject* crate = Crate({0, 2});
  // The crate gets one step while time still runs, so that it is in the physics world before the
  // plank is welded to it.
  Steps(1);
  Time::SetTimeScale(0);
  Draw({-1.5f, 2}, {1.5f, 2});
  ASSERT_EQ(Planks().size(), 1u);
  GameObject* plank = Planks()[0];
  // The weld is made on release, even though time is stopped, and not put off until physics
  // resumes.
  EXPECT_EQ(plank->GetComponent<Plank>()->weldCount(), 1);
  Steps(30);
  EXPECT_NEAR(plank->transform()->position().y, 2, 1e-4) << "nothing moves while time stands still";
  Time::SetTimeScale(1);
  Steps(30);
  EXPECT_LT(plank->transform()->position().y, 1.5f) << "then it falls, with the crate";
  // Both began near y = 2, so a difference near zero after the fall shows that they moved
  // together.
  EXPECT_NEAR(crate->transform()->position().y - plank->transform()->position().y, 0, 0.05f);
}
