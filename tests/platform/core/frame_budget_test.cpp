// A frame's physics steps give way: to a request to stop (a real SIGTERM) and, when a budget
// of real time is set, to the clock. The steps left over are dropped and the game's clock
// leaves them out.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/core/core.h"
#include "platform/core/stop_request.h"

using namespace ry;

namespace {

// A physics step that costs real time, and one that is interrupted by a signal.
class SlowStep : public Component {
  RY_COMPONENT(SlowStep)
 public:
  int steps = 0;
  int signalAtStep = -1;
  std::chrono::milliseconds cost{0};
  void FixedUpdate() override {
    if (++steps == signalAtStep) std::raise(SIGTERM);
    std::this_thread::sleep_for(cost);
  }
};

struct FrameBudgetTest : ::testing::Test {
  Scene scene;
  SlowStep* step = nullptr;
  FrameBudgetTest() {
    Time::Reset();
    StopRequest::Clear();
    step = scene.CreateObject("Slow")->AddComponent<SlowStep>();
    scene.Tick(0);  // started
  }
  ~FrameBudgetTest() override {
    StopRequest::Clear();
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    Time::Reset();
  }
};

constexpr float kLongFrame = 1.0f / 3.0f;  // asks for 16 steps

TEST_F(FrameBudgetTest, WithoutABudgetEveryStepRuns) {
  scene.Tick(kLongFrame);
  EXPECT_EQ(step->steps, 16);
  EXPECT_EQ(scene.droppedStepCount(), 0);
}

TEST_F(FrameBudgetTest, ASigtermInsideALongFrameEndsItsStepsAtOnce) {
  StopRequest::HandleSignals();
  step->signalAtStep = 2;
  const double before = Time::time();
  scene.Tick(kLongFrame);
  EXPECT_TRUE(StopRequest::Asked()) << "the signal was heard";
  EXPECT_EQ(step->steps, 2) << "no step ran after the one the signal came in";
  EXPECT_EQ(scene.droppedStepCount(), 14);
  EXPECT_NEAR(Time::time() - before, kLongFrame - 14 * Time::kFixedDeltaTime, 1e-6) << "the clock left the dropped steps out";
}

TEST_F(FrameBudgetTest, ABudgetOfRealTimeEndsTheStepsAndSlowsTheClock) {
  scene.SetStepBudget(0.05);
  step->cost = std::chrono::milliseconds(30);
  const double before = Time::time();
  scene.Tick(kLongFrame);
  EXPECT_GE(step->steps, 1) << "a frame always runs its first step";
  EXPECT_LE(step->steps, 2) << "no step starts once the budget is spent";
  EXPECT_EQ(scene.droppedStepCount(), 16 - step->steps);
  const double kept = kLongFrame - scene.droppedStepCount() * Time::kFixedDeltaTime;
  EXPECT_NEAR(Time::time() - before, kept, 1e-6);
  EXPECT_NEAR(Time::deltaTime(), kept, 1e-6) << "the frame's time follows its steps";
}

}  // namespace
