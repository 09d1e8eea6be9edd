// The main toolbar: one panel at a time, outlines as a radio group, tool toggles,
// restart, cleaning, the link and the tooltips.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "options/option_values.h"
#include "panels/message_toast.h"
#include "panels/toolbar_tooltip.h"
#include "platform/net/analytics.h"
#include "platform/render/material.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "support/game_fixture.h"

using namespace ry;
using ry::testing::GameTest;
using MA = ScriptEvent::MouseAction;

namespace {
// Builds a canvas with a toolbar of three buttons and two hidden panels. Tests press buttons by
// name through the input script, or call the toolbar's methods directly when the pointer doesn't
// matter.
struct ToolbarTest : GameTest {
  LeftPanel* toolbar = nullptr;
  GameObject* panelA = nullptr;
  GameObject* panelB = nullptr;
  std::map<std::string, LeftPanelButton*> buttons;
  // Row index of the next button; AddButton reads it and then raises it.
  int nextY = 0;

  ToolbarTest() {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    canvas->AddComponent<RectTransform>();
    GameObject* bar = scene.CreateObject("Left Panel", canvas->transform());
    // The bar stays inactive while its buttons, LeftPanel and Outline are put in place, and is
    // switched on at the end, so the toolbar starts with a complete set to work on.
    bar->SetActive(false);
    auto* r = bar->AddComponent<RectTransform>();
    r->Stretch();
    for (auto [name, toggle] : {std::pair{"Camera Button", true}, std::pair{"A Button", false},
                                std::pair{"B Button", false}})
      buttons[name] = AddButton(bar, name, toggle);
    toolbar = bar->AddComponent<LeftPanel>();
    toolbar->Outline = Material::CreateOutline();
    panelA = scene.CreateObject("Panel A", canvas->transform());
    panelB = scene.CreateObject("Panel B", canvas->transform());
    panelA->SetActive(false);
    panelB->SetActive(false);
    // The panel buttons act through these listeners. Camera Button gets none, so pressing it can
    // change its own outline but opens no panel.
    buttons["A Button"]->GetComponent<Button>()->onClick.AddListener([this] { toolbar->ShowOrHideOtherPanel(panelA); });
    buttons["B Button"]->GetComponent<Button>()->onClick.AddListener([this] { toolbar->ShowOrHideOtherPanel(panelB); });
    bar->SetActive(true);
    Step();
  }
  // A toolbar button: background image and icon image, 120 pixels tall, one under another.
  LeftPanelButton* AddButton(GameObject* bar, const std::string& name, bool toggle) {
    GameObject* b = scene.CreateObject(name, bar->transform());
    auto* r = b->AddComponent<RectTransform>();
    r->SetAnchor({0, 1});
    r->pivot = {0, 1};
    r->sizeDelta = {150, 150};
    // Y runs downwards from the top left anchor as negative values: the three buttons land at 0,
    // -160 and -320. With a height of 150 that leaves a gap of 10, so a click at one button's
    // centre can't hit its neighbour.
    r->anchoredPosition = {0, static_cast<float>(-160 * nextY++)};
    b->AddComponent<UiImage>();
    b->AddComponent<Button>();
    GameObject* icon = scene.CreateObject("Icon", b->transform());
    auto* ir = icon->AddComponent<RectTransform>();
    ir->Stretch(20, 20, 20, 20);
    // The icon lies over the button's middle, just where the tests click, so it must let the
    // pointer through to the button's own image.
    icon->AddComponent<UiImage>()->raycastTarget = false;
    auto* lpb = b->AddComponent<LeftPanelButton>();
    lpb->IsToggle = toggle;
    return lpb;
  }
  void Click(const std::string& name) {
    script.Add(frame, ScriptEvent::ClickUi(name));
    Steps(2);
  }
};
}  // namespace

TEST_F(ToolbarTest, PanelButtonsOpenOnePanelAtATimeAndLightUpAsARadioGroup) {
  // ClickUi carries just a name, so this must be set before the first Click. It looks the object
  // up at the time of the click and gives its centre, or nothing when no object has that name.
  script.SetUiLocator([this](const std::string& n) -> std::optional<Vec2> {
    GameObject* g = scene.Find(n);
    if (!g) return std::nullopt;
    return g->GetComponent<RectTransform>()->screenRect().center();
  });
  Click("A Button");
  EXPECT_TRUE(panelA->activeSelf());
  EXPECT_TRUE(buttons["A Button"]->IsOutlineEnabled());
  Click("B Button");
  EXPECT_FALSE(panelA->activeSelf()) << "opening B hides A";
  EXPECT_TRUE(panelB->activeSelf());
  EXPECT_FALSE(buttons["A Button"]->IsOutlineEnabled());
  EXPECT_TRUE(buttons["B Button"]->IsOutlineEnabled());
  Click("Camera Button");
  EXPECT_TRUE(buttons["Camera Button"]->IsOutlineEnabled()) << "a tool toggle flips on its own";
  EXPECT_TRUE(buttons["B Button"]->IsOutlineEnabled());
  Click("B Button");
  EXPECT_FALSE(panelB->activeSelf()) << "pressing the open panel's button closes it";
  EXPECT_EQ(toolbar->activePanel(), nullptr);
  EXPECT_FALSE(buttons["B Button"]->IsOutlineEnabled());
  EXPECT_NE(buttons["A Button"]->image()->material, buttons["B Button"]->image()->material)
      << "every button outlines with its own material";
}

TEST_F(ToolbarTest, ToolTogglesAndTheirAnalytics) {
  Analytics::ClearRecentEvents();
  Analytics::SetEnabled(true);
  // The toolbar turned both tools on when it started in the fixture, so this first call switches
  // the tool off.
  toolbar->SelectOrDeselectGrabTool();
  EXPECT_FALSE(LeftPanel::GrabToolSelected);
  toolbar->SelectOrDeselectCameraTool();
  EXPECT_FALSE(LeftPanel::CameraToolSelected);
  auto events = Analytics::RecentEvents();
  if (Log::IsDevelopmentBuild()) {
    EXPECT_TRUE(events.empty()) << "development builds send nothing";
  } else {
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Grab Tool Button Press");
    EXPECT_EQ(events[1].name, "Grab Tool Button Press") << "the camera toggle reports under the same name";
  }
  // With the usage log switched off in the options, the toggles record nothing.
  Analytics::ClearRecentEvents();
  // The option is static and would carry over into later tests, so it is put back as soon as the
  // two calls are done.
  OptionValues::KeepUsageLog = false;
  toolbar->SelectOrDeselectGrabTool();
  toolbar->SelectOrDeselectCameraTool();
  OptionValues::KeepUsageLog = true;
  EXPECT_TRUE(Analytics::RecentEvents().empty());
}

TEST_F(ToolbarTest, RestartReloadsAtNormalSpeedWithBothToolsOn) {
  // The reloaded scene has a toolbar of its own, which turns both tools on as it starts.
  int builds = 0;
  // The builder fills the scene when it is reloaded. Counting its runs shows that one restart
  // leads to exactly one reload.
  scene.SetBuilder([&](Scene& s) {
    ++builds;
    s.CreateObject("Left Panel")->AddComponent<LeftPanel>();
  });
  // These flags are static and outlive the scene. Starting from false means that finding them true
  // afterwards proves the new toolbar set them.
  LeftPanel::GrabToolSelected = false;
  LeftPanel::CameraToolSelected = false;
  Time::SetTimeScale(0);
  toolbar->RestartScene();
  EXPECT_EQ(Time::timeScale(), 1);
  // The time scale is back at once, but the reload needs frames to happen. From here on the
  // fixture's toolbar pointer belongs to the old scene, so the checks go through Instance().
  Steps(2);
  EXPECT_EQ(builds, 1);
  EXPECT_NE(LeftPanel::Instance(), nullptr) << "the new scene's toolbar";
  EXPECT_TRUE(LeftPanel::GrabToolSelected) << "the grab tool is on again";
  EXPECT_TRUE(LeftPanel::CameraToolSelected) << "the camera tool is on again";
}

TEST_F(ToolbarTest, CleanRemovesActiveStainsAndDebrisOnly) {
  Layers::Define(Layers::kGarbage, "Garbage");
  GameObject* stain = scene.CreateObject("Stain");
  stain->SetTag("Splat");
  GameObject* hidden = scene.CreateObject("Hidden Stain");
  hidden->SetTag("Splat");
  hidden->SetActive(false);
  GameObject* gore = scene.CreateObject("Gore");
  gore->SetLayer(Layers::kGarbage);
  GameObject* crate = scene.CreateObject("Crate");
  // A Ref turns false once its object is destroyed, which a raw pointer couldn't tell. The hidden
  // stain carries the same tag as the visible one, so being inactive is all that spares it; the
  // crate has neither the tag nor the layer.
  Ref<GameObject> rs(stain), rh(hidden), rg(gore), rc(crate);
  toolbar->Clean();
  Step();
  EXPECT_FALSE(rs);
  EXPECT_FALSE(rg);
  EXPECT_TRUE(rh) << "hidden objects are left alone";
  EXPECT_TRUE(rc);
}

namespace {
// A folder of stand-in programs put first on the PATH for the length of a test.
struct StandInPath {
  std::filesystem::path dir;
  std::string oldPath;
  explicit StandInPath(bool keepSystem) {
    // mkdtemp writes the folder's unique name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/ry-path-XXXXXX";
    dir = mkdtemp(name);
    const char* p = std::getenv("PATH");
    oldPath = p ? p : "";
    // Without the system part, PATH holds just this folder, so an opener installed on the machine
    // can't be found. With it, the folder comes first and its programs win, while the scripts can
    // still reach sleep and dirname.
    setenv("PATH", (dir.string() + (keepSystem ? ":" + oldPath : "")).c_str(), 1);
  }
  ~StandInPath() {
    setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(dir);
  }
  void Program(const std::string& name, const std::string& script) {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before it is made executable and run.
    std::ofstream(dir / name) << script;
    std::filesystem::permissions(dir / name, std::filesystem::perms::owner_all);
  }
};
}  // namespace

// The link hands its address to the desktop's opener. Where that opener is missing, or ends
// saying it found no browser (some frames later), the message at the bottom of the screen
// says so and gives the address; where it opens the page, no message.
TEST_F(ToolbarTest, TheLinkSaysSoWhereNoBrowserOpens) {
  struct Case {
    const char* name;
    const char* opener;  // the stand-in xdg-open; none: not installed
    bool message;
  } cases[] = {
      {"no opener installed", nullptr, true},
      {"an opener that finds no browser, after a while", "#!/bin/sh\nsleep 0.3\necho no browser >&2\nexit 3\n", true},
      {"an opener that opens the page", "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/opened\"\n", false},
  };
  const std::string url = "https://github.com/ragyard/ragyard";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInPath path(/*keepSystem=*/c.opener != nullptr);
    if (c.opener) path.Program("xdg-open", c.opener);
    // A new toast for each case, so a message from the case before can't be taken for this one's.
    MessageToast* toast = scene.CreateObject("Message")->AddComponent<MessageToast>();
    LogCapture log;
    toolbar->OpenURL(url);
    // Wait (in real time, as the opener runs) for the opener to end.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Frames must keep running while waiting, since the message appears some frames after the
    // opener ends. The opener that sleeps 0.3 s takes about 30 rounds of 10 ms; the five seconds
    // are just a limit for a failing run.
    while (toast->shownText().empty() && std::chrono::steady_clock::now() < until) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!c.message && std::filesystem::exists(path.dir / "opened")) break;
    }
    // A few more frames give a wrongly shown message time to appear before the text is checked for
    // being empty.
    Steps(3);
    if (c.message) {
      EXPECT_EQ(toast->shownText(), "No browser opened. The project page: " + url);
      EXPECT_TRUE(log.Contains("Could not open")) << log.Text();
    } else {
      EXPECT_EQ(toast->shownText(), "");
      EXPECT_FALSE(log.Contains("Could not open")) << log.Text();
      std::ifstream opened(path.dir / "opened");
      std::string given;
      std::getline(opened, given);
      EXPECT_EQ(given, url) << "the address is the opener's one argument";
    }
    scene.Destroy(toast->gameObject());
    Step();
  }
}

// A tooltip answers "what is this button?"; once pressed, the button has answered, and its
// tooltip stays away (it would lie over the panel just opened) until the pointer leaves it.
TEST_F(ToolbarTest, ATooltipGoesWhenItsButtonIsPressedAndStaysAwayWhileThePointerRests) {
  GameObject* canvas = scene.Find("Canvas");
  GameObject* tipObject = scene.CreateObject("Toolbar Tooltip", canvas->transform());
  auto* tip = tipObject->AddComponent<RectTransform>();
  GameObject* words = scene.CreateObject("Words", tipObject->transform());
  words->AddComponent<RectTransform>();
  // The component sits on an object of its own, because the tip object is switched off while no
  // tooltip is shown.
  auto* tooltip = scene.CreateObject("Tooltips")->AddComponent<ToolbarTooltip>();
  tooltip->_toolbar = scene.Find("Left Panel");
  tooltip->_tip = tip;
  tooltip->_text = words->AddComponent<Label>();
  auto centre = [&](const char* name) { return scene.Find(name)->GetComponent<RectTransform>()->screenRect().center(); };
  auto button = [&](const char* name) { return scene.Find(name)->GetComponent<Button>(); };

  for (bool quick : {false, true}) {
    SCOPED_TRACE(quick ? "a click down and up within one frame" : "a press held for a frame");
    MouseScreen(MA::Move, centre("A Button"));
    Steps(30);
    ASSERT_EQ(tooltip->shownFor(), button("A Button")) << "half a second of rest shows the tooltip";
    MouseScreen(MA::Down, centre("A Button"));
    // The slow press puts down and up in separate frames; the quick one leaves both to the same
    // frame, where no frame ever sees the button held.
    if (!quick) Step();
    MouseScreen(MA::Up, centre("A Button"));
    Step();
    // If the press hadn't opened the panel, the missing tooltip below would prove nothing, so the
    // test stops here.
    ASSERT_TRUE(panelA->activeSelf());
    // Twice the rest that brought the tooltip up, so one that was merely delayed again would show
    // by now.
    Steps(60);
    EXPECT_EQ(tooltip->shownFor(), nullptr) << "the pressed button's tooltip stays away while the pointer rests on it";
    EXPECT_FALSE(tipObject->activeSelf());
    MouseScreen(MA::Move, centre("B Button"));
    Steps(30);
    EXPECT_EQ(tooltip->shownFor(), button("B Button")) << "another button still shows its tooltip";
    MouseScreen(MA::Move, centre("A Button"));
    Steps(30);
    EXPECT_EQ(tooltip->shownFor(), button("A Button")) << "back on the pressed one after leaving it, it shows again";
    // Left open, the panel would be closed by the next round's press, and the check that it is
    // open would fail.
    toolbar->ShowOrHideOtherPanel(panelA);  // closed again for the next round
  }
}
