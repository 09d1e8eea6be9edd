// Where elements end up on screen: the scaler, anchors and pivots, layout groups,
// world-space canvases, and what automation reads back.
#include "ui_fixture.h"

using namespace ry;
using namespace ry::test;

namespace {

using UiLayout = UiTest;

TEST_F(UiLayout, ScalerMatchesScreenHeightAndTheReferenceResolutionResizesEverything) {
  Screen::Set(1280, 720);
  RectTransform* box = ui::CreateElement(canvas, "Box", {150, 0}, {300, 150});
  auto* scaler = canvas->GetComponent<CanvasScaler>();
  EXPECT_EQ(scaler->referenceResolution, Vec2(1920, 1080));
  // Both 720 / 1080 and 1280 / 1920 give 2/3 here, so the box's 300 x 150 reference pixels become
  // 200 x 100 on screen.
  EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 2.0f / 3.0f);
  // Centre-anchored, 300 x 150 reference pixels, 150 right of centre.
  EXPECT_TRUE(RectNear(RectOf(box), {640 + 100 - 100, 360 - 50, 200, 100}));
  EXPECT_FLOAT_EQ(box->scale(), 2.0f / 3.0f);
  // size() stays in reference pixels, so it is still 300 although the box now covers 200 screen
  // pixels.
  EXPECT_NEAR(box->size().x, 300, 1e-3);

  // An interface-size multiplier of 1.5: everything a third smaller than before.
  scaler->referenceResolution = CanvasScaler::kDefaultReferenceResolution * 1.5f;
  // The reference height is now 1080 * 1.5 = 1620, so the scale is about 0.444 and the box shrinks
  // to about 133 x 67. Its left edge stays at 640, because the offset and half the width are both
  // 150 * s and cancel out.
  float s = 720.0f / 1620.0f;
  EXPECT_TRUE(RectNear(RectOf(box), {640 + 150 * s - 150 * s, 360 - 75 * s, 300 * s, 150 * s}));
  // The canvas itself covers the screen in reference pixels.
  EXPECT_NEAR(canvas->GetComponent<RectTransform>()->sizeDelta.x, 1280 / s, 1e-2);
}

TEST_F(UiLayout, AnchorsPivotAndSizePlaceAnElementInItsParent) {
  // Anchors, pivot and position count y upwards, while the wanted rect is in screen pixels with y
  // running down from the top. A position of {10, -20} from the top-left corner therefore lands at
  // y 20.
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    UiRect want;
  };
  // Where the two anchors differ on an axis, size is added to the span between them: a width of
  // -40 across 1920 gives 1880, and the centred pivot leaves 20 on each side. Where they coincide,
  // size is the plain extent, such as the 80 of height.
  const Case cases[] = {
      {"top-left corner, pivot at its top-left", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {10, 20, 100, 50}},
      {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50}, {1920 - 110, 1080 - 60, 100, 50}},
      {"centre, pivot in the middle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {200, 100},
       {860, 1080 / 2 - 100 - 50, 200, 100}},
      {"stretched across the top, 80 high", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 80}, {20, 0, 1880, 80}},
      {"stretched over the whole parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1920, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RectTransform* rt = ui::CreateElement(canvas, c.what, c.position, c.size);
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    EXPECT_TRUE(RectNear(RectOf(rt), c.want));
  }
}

TEST_F(UiLayout, ChildrenFollowTheirParentsRectangle) {
  RectTransform* panel = ui::CreateElement(canvas, "Panel", {0, 0}, {400, 300});
  RectTransform* inner = ui::CreateElement(panel->gameObject(), "Inner", {0, 0}, {0, 0});
  // The margins are left, top, right, bottom: the width loses 10 + 30 and the height 20 + 40, so
  // inner is 360 x 240 at {770, 410}.
  inner->Stretch(10, 20, 30, 40);
  RectTransform* corner = ui::CreateElement(inner->gameObject(), "Corner", {0, 0}, {50, 50}, {1, 1});
  // With its pivot on the anchored corner, the box lies wholly inside inner, its right edge on
  // inner's at 770 + 360 = 1130. A centred pivot would leave half of it sticking out.
  corner->pivot = {1, 1};
  EXPECT_TRUE(RectNear(RectOf(inner), {760 + 10, 390 + 20, 400 - 40, 300 - 60}));
  EXPECT_TRUE(RectNear(RectOf(corner), {760 + 370 - 50, 410, 50, 50}));

  panel->anchoredPosition = {100, -100};  // moving the parent moves the children
  EXPECT_TRUE(RectNear(RectOf(corner), {860 + 370 - 50, 510, 50, 50}));
}

TEST_F(UiLayout, AScaleFactorShrinksAnElementAndItsChildrenTowardItsAnchor) {
  // 1920 x 1080 reference pixels on a 1920 x 1080 screen; a panel 100 right of the
  // left edge's middle, a corner child in it.
  Screen::Set(1920, 1080);
  RectTransform* panel = ui::CreateElement(canvas, "Panel", {300, 0}, {400, 200}, {0, 0.5f});
  RectTransform* corner = ui::CreateElement(panel->gameObject(), "Corner", {0, 0}, {50, 50}, {1, 1});
  corner->pivot = {1, 1};
  // The offset from the anchor scales along with the size: the centre moves from 300 to 150 and
  // the width drops from 400 to 200, so the panel spans x 50..250. The corner child's 50 becomes
  // 25, ending at that same right edge.
  panel->scaleFactor = 0.5f;
  EXPECT_TRUE(RectNear(RectOf(panel), {150 - 100, 540 - 50, 200, 100})) << "offset and size halve";
  EXPECT_TRUE(RectNear(RectOf(corner), {250 - 25, 490, 25, 25})) << "and so does what it holds";
  EXPECT_FLOAT_EQ(corner->scale(), 0.5f);
}

TEST_F(UiLayout, VerticalGroupStacksActiveChildrenWithPaddingAndSpacing) {
  RectTransform* list = ui::CreateElement(canvas, "List", {0, 0}, {400, 600}, {0, 1});
  list->pivot = {0, 1};
  auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
  // The order here is left, right, top, bottom, unlike Stretch above: the first child starts at
  // {10, 30}, and its width is 400 - 10 - 20 = 370.
  group->padding = {10, 20, 30, 40};
  group->spacing = 5;
  group->controlChildWidth = true;
  // The group overrides this position. Only the width is controlled, so the child keeps its own
  // height of 100.
  RectTransform* a = ui::CreateElement(list->gameObject(), "A", {999, 999}, {50, 100});
  RectTransform* hidden = ui::CreateElement(list->gameObject(), "Hidden", {0, 0}, {50, 100});
  RectTransform* b = ui::CreateElement(list->gameObject(), "B", {0, 0}, {50, 60});
  hidden->gameObject()->SetActive(false);

  EXPECT_TRUE(RectNear(RectOf(a), {10, 30, 370, 100}));
  EXPECT_TRUE(RectNear(RectOf(b), {10, 135, 370, 60}));  // the hidden one takes no room

  // Content fitting: the list takes the height of its children.
  group->fitContent = true;
  ui->Layout();
  EXPECT_FLOAT_EQ(list->sizeDelta.y, 30 + 100 + 5 + 60 + 40);
  // Showing the child again adds its height and one more gap, 100 + 5, taking the list from 235 to
  // 340.
  hidden->gameObject()->SetActive(true);
  ui->Layout();
  EXPECT_FLOAT_EQ(list->sizeDelta.y, 30 + 100 + 5 + 100 + 5 + 60 + 40);
}

TEST_F(UiLayout, HorizontalGroupAlignsAndSharesSpace) {
  RectTransform* bar = ui::CreateElement(canvas, "Bar", {0, 0}, {600, 100}, {0, 1});
  bar->pivot = {0, 1};
  auto* group = bar->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->spacing = 20;
  group->childAlignment = UiAlignment::MiddleCenter;
  RectTransform* a = ui::CreateElement(bar->gameObject(), "A", {0, 0}, {100, 40});
  RectTransform* b = ui::CreateElement(bar->gameObject(), "B", {0, 0}, {100, 60});
  // 220 of content centred in 600; each child centred in the bar's height.
  EXPECT_TRUE(RectNear(RectOf(a), {190, 30, 100, 40}));
  EXPECT_TRUE(RectNear(RectOf(b), {310, 20, 100, 60}));

  // Controlled children split what is left after the spacing, (600 - 20) / 2 = 290 each, and fill
  // the bar's height. Their own sizes and the centring no longer show.
  group->controlChildWidth = true;
  group->controlChildHeight = true;
  EXPECT_TRUE(RectNear(RectOf(a), {0, 0, 290, 100}));
  EXPECT_TRUE(RectNear(RectOf(b), {310, 0, 290, 100}));
}

TEST_F(UiLayout, WorldSpaceCanvasIsPlacedInTheWorldThroughTheMainCamera) {
  Screen::Set(1280, 720);
  GameObject* camGo = scene->CreateObject("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition({0, 0, -10});
  // An orthographic size of 5 is half the visible height, so 720 pixels cover 10 units.
  camGo->AddComponent<OrthoCamera>()->orthographicSize = 5;  // 72 pixels per world unit
  GameObject* world = ui::CreateCanvas(*scene, "World Canvas", CanvasRenderMode::WorldSpace);
  world->transform()->SetPosition({2, 1, 0});
  world->transform()->SetLocalScale({0.01f, 0.01f, 1});
  world->GetComponent<RectTransform>()->sizeDelta = {400, 200};  // 4 x 2 world units
  Button* button = ui::CreateButton(world, "Use Button", "", {0, 0}, {100, 100});

  // The canvas centre, 2 right and 1 up, projects to {784, 288}; 400 x 200 at 0.01 units each is 4
  // x 2 units, or 288 x 144 pixels.
  EXPECT_TRUE(RectNear(RectOf(world->GetComponent<Canvas>()), {640 + 2 * 72 - 144, 360 - 72 - 72, 288, 144}, 0.05f));
  EXPECT_TRUE(RectNear(RectOf(button), {640 + 144 - 36, 360 - 72 - 36, 72, 72}, 0.05f));
  // One canvas unit is 0.01 world units, and 0.01 * 72 = 0.72 pixels.
  EXPECT_NEAR(button->GetComponent<RectTransform>()->scale(), 0.72f, 1e-4);

  // Placing the button at a world point; its Transform reads the same point.
  button->GetComponent<RectTransform>()->SetWorldPosition({3, -1, -10});
  EXPECT_TRUE(RectNear(RectOf(button), {640 + 216 - 36, 360 + 72 - 36, 72, 72}, 0.05f));
  // The Transform is read after a layout pass; the z given to SetWorldPosition comes back too, not
  // the canvas's 0.
  ui->Layout();
  Vec3 p = button->transform()->position();
  EXPECT_NEAR(p.x, 3, 1e-4);
  EXPECT_NEAR(p.y, -1, 1e-4);
  EXPECT_FLOAT_EQ(p.z, -10);
  // It follows when the camera moves.
  camGo->transform()->SetPosition({1, 0, -10});
  // The world point stays at x 3, now 2 units right of the camera instead of 3, so the button's
  // centre moves from 640 + 216 to 640 + 144.
  EXPECT_TRUE(RectNear(RectOf(button), {640 + 144 - 36, 360 + 72 - 36, 72, 72}, 0.05f));
}

TEST_F(UiLayout, QueriesListActiveElementsAndFindCentresByName) {
  GameObject* panel = ui::CreatePanel(canvas, "Spawn Panel", {0, 0}, {600, 400});
  ui::CreateButton(panel, "Spawn Button", "Spawn", {0, -100}, {300, 100});
  GameObject* hidden = ui::CreatePanel(canvas, "Options Panel", {0, 0}, {600, 400});
  hidden->SetActive(false);

  auto names = [] {
    std::vector<std::string> out;
    for (auto& e : UiQuery::ActiveElements()) out.push_back(e.name);
    return out;
  };
  // Parents come before their children, and the button's caption is listed as an element of its
  // own, "Text". The hidden panel is left out. The index 2 used below relies on this order.
  EXPECT_EQ(names(), (std::vector<std::string>{"Canvas", "Spawn Panel", "Spawn Button", "Text"}));
  auto elements = UiQuery::ActiveElements();
  EXPECT_TRUE(RectNear(elements[2].rect, {810, 540 + 100 - 50, 300, 100}));
  // The centre is in screen pixels, so the position's -100 puts it 100 below the middle, at 540 +
  // 100.
  EXPECT_EQ(UiQuery::FindElementCenter("Spawn Button"), Vec2(960, 640));
  EXPECT_EQ(UiQuery::FindElementCenter("Options Panel"), std::nullopt);

  panel->SetActive(false);
  // The button itself is still active; its hidden parent is enough to make the lookup come back
  // empty.
  EXPECT_EQ(UiQuery::FindElementCenter("Spawn Button"), std::nullopt);
  canvas->GetComponent<Canvas>()->SetEnabled(false);  // a disabled canvas shows nothing
  EXPECT_TRUE(UiQuery::ActiveElements().empty());
}

TEST_F(UiLayout, ScriptedClickPressesTheNamedElement) {
  Button* button = ui::CreateButton(canvas, "Spawn Button", "Spawn", {-400, 200}, {300, 100});
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // The script knows the button only by name; this callback turns the name into a screen point,
  // here {960 - 400, 540 - 200} = {560, 340}.
  script.SetUiLocator([](const std::string& name) { return UiQuery::FindElementCenter(name); });
  std::string error;
  ASSERT_TRUE(script.ParseJsonLine(R"({"frame":1,"do":"click","ui":"Spawn Button"})", 1, &error)) << error;
  // The click is scripted for frame 1, so a single frame would not be enough; the extra frames let
  // both press and release play out.
  Frames(4);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
