// Sequences wait on scaled time, real time, frames and conditions, and stop with their owner.
#include <gtest/gtest.h>

#include "platform/core/core.h"

using namespace ry;

namespace {
// The sequences log a word as they pass their waits, so the tests can read from log what resumed
// and in which order.
class Runner : public Component {
  RY_COMPONENT(Runner)
 public:
  std::vector<std::string> log;
  Sequence Scaled() {
    log.push_back("start");
    co_await WaitSeconds(1.0f);
    log.push_back("scaled");
  }
  Sequence Real() {
    co_await WaitRealSeconds(1.0f);
    log.push_back("real");
  }
  Sequence Frames() {
    co_await NextFrame();
    log.push_back("frame1");
    co_await EndOfFrame();
    log.push_back("eof");
    // Awaiting another sequence holds this one until Child has run to its end, which takes a
    // further frame because Child waits for one itself.
    co_await Child();
    log.push_back("after child");
  }
  Sequence Child() {
    co_await NextFrame();
    log.push_back("child");
  }
  bool flag = false;
  Sequence Until() {
    co_await WaitUntil([this] { return flag; });
    log.push_back("until");
  }
};

struct SequenceTest : ::testing::Test {
  // Time is static and shared by the tests, so a scale of 0.5 or 0 set in one must not reach the
  // next.
  void SetUp() override { Time::Reset(); }
  Scene scene;
  // Must stay below scene: members are built in the order of declaration, and this initialiser
  // uses it.
  Runner* runner = scene.CreateObject("R")->AddComponent<Runner>();
  int Count(const std::string& s) { return static_cast<int>(std::count(runner->log.begin(), runner->log.end(), s)); }
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) scene.Tick(dt);
  }
};
}  // namespace

TEST_F(SequenceTest, ScaledAndRealTime) {
  Time::SetTimeScale(0.5f);
  runner->StartSequence(runner->Scaled());
  runner->StartSequence(runner->Real());
  EXPECT_EQ(Count("start"), 1) << "runs at once up to its first wait";
  Frames(10);  // 1 real second, 0.5 game seconds
  EXPECT_EQ(Count("real"), 1);
  EXPECT_EQ(Count("scaled"), 0);
  // Twenty frames of 0.1 at half speed bring game time to 1.0, the length of the scaled wait.
  Frames(10);
  EXPECT_EQ(Count("scaled"), 1);
  Time::SetTimeScale(0);
  runner->StartSequence(runner->Scaled());
  Frames(30);
  EXPECT_EQ(Count("scaled"), 1) << "scaled waits stand still while time is stopped";
}

TEST_F(SequenceTest, FramesEndOfFrameAndNesting) {
  runner->StartSequence(runner->Frames());
  EXPECT_TRUE(runner->log.empty());
  Frames(1);
  // A single tick passes both waits, as the end of a frame comes after its resumed sequences.
  EXPECT_EQ(runner->log, (std::vector<std::string>{"frame1", "eof"}));
  Frames(1);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"frame1", "eof", "child", "after child"}));
  EXPECT_EQ(scene.runningSequences(), 0u);
}

TEST_F(SequenceTest, ConditionIsCheckedEveryFrame) {
  runner->StartSequence(runner->Until());
  Frames(3);
  EXPECT_EQ(Count("until"), 0);
  runner->flag = true;
  Frames(1);
  EXPECT_EQ(Count("until"), 1);
}

TEST_F(SequenceTest, StopsWhenTheOwnerIsDisabledHiddenOrDestroyed) {
  runner->StartSequence(runner->Scaled());
  // Each start is followed by a different way of stopping. One tick of 0.1 cannot finish a wait of
  // one second, so a sequence that survived would still be counted at the end.
  runner->SetEnabled(false);
  runner->SetEnabled(true);
  runner->StartSequence(runner->Scaled());
  runner->gameObject()->SetActive(false);
  runner->gameObject()->SetActive(true);
  runner->StartSequence(runner->Scaled());
  scene.Destroy(runner->gameObject());
  Frames(1);
  EXPECT_EQ(scene.runningSequences(), 0u);
}

TEST_F(SequenceTest, InactiveOwnerCannotStart) {
  runner->gameObject()->SetActive(false);
  LogCapture log;
  runner->StartSequence(runner->Scaled());
  EXPECT_EQ(scene.runningSequences(), 0u);
  EXPECT_TRUE(log.Contains("cannot start"));
}
