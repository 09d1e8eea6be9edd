// The time panel, the frame counter and press-and-hold buttons.
#include "interaction/frames_counter.h"
#include "interaction/paused_mark.h"
#include "interaction/time_panel.h"
#include "options/options_panel.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_image.h"
#include "support/game_fixture.h"

using namespace ry;
using ry::testing::GameTest;
using MA = ScriptEvent::MouseAction;

namespace {
// Builds a small time panel by hand: a slider from 0 to 2 and a pause and a resume button, of
// which one shows at a time. The tests move the slider or call PauseOrUnpause and read the
// resulting time scale, with no frames needed except where labels and marks are checked.
struct TimeTest : GameTest {
  TimePanel* panel = nullptr;
  Slider* slider = nullptr;
  GameObject* pause = nullptr;
  GameObject* resume = nullptr;
  TimeTest() {
    GameObject* p = scene.CreateObject("Time Panel");
    GameObject* s = scene.CreateObject("Slider", p->transform());
    slider = s->AddComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 2;
    pause = scene.CreateObject("Pause Button", p->transform());
    resume = scene.CreateObject("Resume Button", p->transform());
    // Time is running at the start, so the resume button begins hidden, as PauseOrUnpause leaves
    // it after resuming.
    resume->SetActive(false);
    panel = p->AddComponent<TimePanel>();
    panel->_pauseButton = pause;
    panel->_unpauseButton = resume;
    // The listener drops the value it is passed and only tells the panel that something changed.
    // Without this link, moving the slider would leave the time scale alone.
    slider->onValueChanged.AddListener([this](float) { panel->ChangeTimeScale(); });
  }
};

// A frame counter on its label, shown.
struct FramesCounterTest : ::testing::Test {
  // This fixture ticks a scene of its own, so each test picks the exact length of every frame.
  Scene scene;
  Label* label = nullptr;
  FramesCounterTest() {
    // Time is shared by the whole process, so what an earlier test left there must be cleared
    // before the counter starts to measure.
    Time::Reset();
    OptionsPanel::ShowFramesPerSecond = true;
    GameObject* go = scene.CreateObject("FPS");
    label = go->AddComponent<Label>();
    go->AddComponent<FramesCounter>();
  }
  ~FramesCounterTest() override {
    // The option and the time scale are static and outlive the scene, so both are put back for the
    // tests that follow.
    OptionsPanel::ShowFramesPerSecond = false;
    Time::SetTimeScale(1);
  }
};
}  // namespace

TEST_F(TimeTest, PauseSlideResume) {
  EXPECT_FLOAT_EQ(slider->value(), 1) << "shows the speed in force";
  panel->PauseOrUnpause();
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_FALSE(pause->activeSelf());
  EXPECT_TRUE(resume->activeSelf());
  // While paused the slider only chooses the speed to return to: time stays at 0 here, and the
  // next PauseOrUnpause brings 0.5 and not the earlier 1.
  slider->SetValue(0.5f);
  EXPECT_EQ(Time::timeScale(), 0) << "paused stays paused";
  panel->PauseOrUnpause();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
  EXPECT_TRUE(pause->activeSelf());
}

TEST_F(TimeTest, SliderAtZeroStopsWithoutCountingAsPaused) {
  slider->SetValue(0);
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_FALSE(panel->isPaused());
  EXPECT_TRUE(pause->activeSelf());
  // The first press pauses and stores the speed in force, 0; the second restores it. Time
  // therefore stands still after both, although the panel is no longer paused.
  panel->PauseOrUnpause();
  panel->PauseOrUnpause();
  EXPECT_EQ(Time::timeScale(), 0) << "pressing pause stored 0 as the speed to return to";
}

TEST_F(FramesCounterTest, ShowsZeroWhilePausedAndHidesWithTheOption) {
  // 61 frames are one more than a second holds at this rate, so a whole second has surely been
  // measured when the label is read.
  for (int i = 0; i < 61; ++i) scene.Tick(1.0f / 60);
  EXPECT_EQ(label->text, "60");
  Time::SetTimeScale(0);
  // The ticks keep their real length while the time scale is 0; the counter has to show 0 although
  // frames are still passing.
  for (int i = 0; i < 61; ++i) scene.Tick(1.0f / 60);
  EXPECT_EQ(label->text, "0");
  OptionsPanel::ShowFramesPerSecond = false;
  scene.Tick(1.0f / 60);
  EXPECT_FALSE(label->enabled());
  Time::SetTimeScale(1);
}

TEST_F(FramesCounterTest, TinyFirstFramesShowNoRateAndDoNotSwampTheFirstOne) {
  // The first frames after start take microseconds, then the game runs at 60.
  for (int i = 0; i < 20; ++i) scene.Tick(1e-6f);
  // Twenty frames of a microsecond and 59 of 1/60 s add up to about 0.983 s, just short of the
  // second the counter needs.
  for (int i = 0; i < 59; ++i) {
    scene.Tick(1.0f / 60);
    EXPECT_EQ(label->text, "") << "no rate before a whole second was measured (frame " << i << ")";
  }
  scene.Tick(1.0f / 60);
  ASSERT_FALSE(label->text.empty());
  // The frame above completes the second: 20 tiny frames and 60 normal ones make 80. Averaging the
  // rate of each frame would give a huge number instead, since a microsecond frame alone counts as
  // a million per second.
  EXPECT_NEAR(std::stof(label->text), 80, 1) << "80 frames in the first second: " << label->text;
  // Another full second pushes the tiny frames out of the measurement, so the plain rate of 60
  // appears.
  for (int i = 0; i < 61; ++i) scene.Tick(1.0f / 60);
  EXPECT_EQ(label->text, "60");
}

TEST_F(GameTest, PressAndHoldRaisesEveryFrameUntilThePointerComesUp) {
  GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<CanvasScaler>();
  canvas->AddComponent<RectTransform>();
  GameObject* b = scene.CreateObject("Rotate Button", canvas->transform());
  auto* r = b->AddComponent<RectTransform>();
  r->SetAnchor({0, 1});
  r->pivot = {0, 1};
  r->sizeDelta = {200, 200};
  b->AddComponent<UiImage>();
  auto* press = b->AddComponent<UIButtonPress>();
  int raised = 0;
  press->OnPressed.push_back([&] { ++raised; });
  Step();
  MouseScreen(MA::Down, {50, 50});
  Steps(5);
  MouseScreen(MA::Move, {900, 600});  // off the button, still held
  Steps(5);
  // Five frames on the button and five off it make ten, so the frame of the press counts too and
  // leaving the button does not end the hold.
  EXPECT_EQ(raised, 10);
  MouseScreen(MA::Up, {900, 600});
  Steps(5);
  // The frame in which the pointer comes up raises nothing more, otherwise the count would be 11.
  EXPECT_EQ(raised, 10);
}

// The panel shows the speed its slider sets, and a mark says "Paused" whenever time stands
// still, whether the pause button or the slider at its left end stopped it, and with the
// panel closed as well.
TEST_F(TimeTest, TheSpeedShowsAndAPausedMarkAppearsWheneverTimeStandsStill) {
  Label* speed = scene.CreateObject("Speed Value", panel->transform())->AddComponent<Label>();
  panel->_speedLabel = speed;
  GameObject* mark = scene.CreateObject("Paused Mark");
  mark->SetActive(false);
  // The watcher sits on an object outside the panel, so it keeps running when the panel is
  // deactivated further down.
  scene.CreateObject("Watcher")->AddComponent<PausedMark>()->_mark = mark;
  slider->SetValue(0.25f);
  Step();
  EXPECT_EQ(speed->text, "0.25\u00d7");
  EXPECT_FALSE(mark->activeSelf());
  slider->SetValue(0);
  Step();
  EXPECT_EQ(speed->text, "0.00\u00d7");
  EXPECT_TRUE(mark->activeSelf()) << "the slider at 0 stops time without pausing the panel";
  EXPECT_FALSE(panel->isPaused());
  slider->SetValue(1);
  Step();
  EXPECT_FALSE(mark->activeSelf());
  panel->PauseOrUnpause();
  // Time was stopped through the panel just before, and closing the panel must neither resume it
  // nor take the mark away.
  panel->gameObject()->SetActive(false);  // the panel closed
  Step();
  EXPECT_TRUE(mark->activeSelf());
  panel->gameObject()->SetActive(true);
  panel->PauseOrUnpause();
  Step();
  EXPECT_FALSE(mark->activeSelf());
}
