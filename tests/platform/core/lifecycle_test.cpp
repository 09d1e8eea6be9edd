// The order in which the engine calls components, physics steps per frame, destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/core.h"

using namespace ry;

namespace {
// Records which callbacks the scene makes and in what order, and counts physics steps against game
// time. Recorder components append a line to this shared list from each callback, so a test clears
// the list, ticks the scene and compares the whole sequence. StepCounter instead counts fixed
// updates and notes the step length it saw. The fixture empties the list and resets the static
// time before each test, since both outlive a scene. Ticks of zero length run a frame without any
// physics step, which keeps the expected sequences short.
std::vector<std::string> g_calls;

class Recorder : public Component {
  RY_COMPONENT(Recorder)
 public:
  // Read at each call, so a name given after AddComponent comes too late for Awake and OnEnable,
  // which are logged as "r".
  std::string tag = "r";
  void Awake() override { g_calls.push_back(tag + ".Awake"); }
  void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
  void Start() override { g_calls.push_back(tag + ".Start"); }
  void FixedUpdate() override { g_calls.push_back(tag + ".FixedUpdate"); }
  void Update() override { g_calls.push_back(tag + ".Update"); }
  void LateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
  void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
};

class StepCounter : public Component {
  RY_COMPONENT(StepCounter)
 public:
  int steps = 0;
  float stepDt = -1;
  void FixedUpdate() override {
    ++steps;
    // Time::deltaTime() gives the fixed step length while a physics step runs and the frame's own
    // length elsewhere. The starting -1 shows that no step has run.
    stepDt = Time::deltaTime();
  }
};

struct CoreTest : ::testing::Test {
  void SetUp() override {
    Time::Reset();
    g_calls.clear();
  }
  Scene scene;
};
}  // namespace

TEST_F(CoreTest, CallbacksRunInEngineOrder) {
  GameObject* go = scene.CreateObject("A");
  go->AddComponent<Recorder>();
  // Awake and OnEnable run inside AddComponent; Start waits for the next tick.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  g_calls.clear();
  scene.Tick(0.02f);  // exactly one physics step
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
  g_calls.clear();
  // Toggling an object that has already started repeats neither Awake nor Start.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable", "r.OnEnable"}));
  g_calls.clear();
  scene.Destroy(go);
  EXPECT_TRUE(g_calls.empty()) << "destruction waits for the end of the frame";
  // A doomed object still gets its full last frame; only then come OnDisable and OnDestroy.
  scene.Tick(0.0f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(CoreTest, InactiveObjectIsAwokenOnFirstActivation) {
  GameObject* parent = scene.CreateObject("P");
  parent->SetActive(false);
  GameObject* child = scene.CreateObject("C", parent->transform());
  auto* r = child->AddComponent<Recorder>();
  // The object is inactive through its parent, so not even Awake has run. Disabling the component
  // now separates the two conditions: Awake needs only an active object, while OnEnable and Start
  // also need the component enabled.
  r->SetEnabled(false);
  scene.Tick(0.02f);
  EXPECT_TRUE(g_calls.empty());
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake"})) << "disabled: awoken but not enabled";
  r->SetEnabled(true);
  scene.Tick(0.0f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(CoreTest, PhysicsStepsFollowTheScaledAccumulator) {
  struct Case { float scale; int steps; };
  // One real second times the scale, divided by the 0.02 s step: 0.5 / 0.02 = 25, for example.
  // Each case gets its own scene and a fresh clock, so no leftover fraction of a step carries
  // over.
  for (Case c : {Case{1.0f, 50}, Case{0.5f, 25}, Case{0.0f, 0}, Case{2.0f, 100}}) {
    Time::Reset();
    Scene s;
    auto* counter = s.CreateObject("Counter")->AddComponent<StepCounter>();
    Time::SetTimeScale(c.scale);
    for (int i = 0; i < 60; ++i) s.Tick(1.0f / 60.0f);  // one real second
    EXPECT_EQ(counter->steps, c.steps) << "time scale " << c.scale;
    if (c.steps) {
      EXPECT_FLOAT_EQ(counter->stepDt, 0.02f) << "a physics step reads the step length";
    }
  }
}

// A frame that took long (a hitch, a slow machine, a heavy pile) owes many steps; running
// them all makes the next frame longer still. The game slows down instead: one frame
// advances at most a third of a second of game time, whatever the time scale.
TEST_F(CoreTest, ALongFrameCatchesUpAtMostAThirdOfASecondOfGameTime) {
  struct Case {
    float realDt, scale;
    double gameTime;
    int steps;
  };
  const float kMax = 1.0f / 3.0f;
  // The cap applies after scaling: 0.25 s at scale 2 is 0.5 s of game time, cut to a third. A
  // third holds 16.67 steps, so 16 run. A negative frame counts as zero and does not turn time
  // back.
  for (Case c : {Case{5.0f, 1, kMax, 16}, Case{0.25f, 2, kMax, 16}, Case{0.1f, 1, 0.1, 5}, Case{-1.0f, 1, 0, 0}}) {
    Time::Reset();
    Scene s;
    auto* counter = s.CreateObject("Counter")->AddComponent<StepCounter>();
    Time::SetTimeScale(c.scale);
    s.Tick(c.realDt);
    EXPECT_NEAR(Time::time(), c.gameTime, 1e-6) << "frame of " << c.realDt << " s at scale " << c.scale;
    EXPECT_NEAR(Time::deltaTime(), c.gameTime, 1e-6);
    EXPECT_EQ(counter->steps, c.steps) << "frame of " << c.realDt << " s at scale " << c.scale;
  }
}

TEST_F(CoreTest, SlowFramesSlowTheGameDownWithoutABacklog) {
  auto* counter = scene.CreateObject("Counter")->AddComponent<StepCounter>();
  int most = 0;
  for (int i = 0; i < 10; ++i) {  // ten frames of a whole second each
    int before = counter->steps;
    scene.Tick(1.0f);
    most = std::max(most, counter->steps - before);
  }
  EXPECT_NEAR(Time::time(), 10.0 / 3.0, 1e-4) << "ten slow frames are ten thirds of a second of play";
  // The fraction left over from one frame carries into the next, so some frames run 17 steps
  // instead of 16.
  EXPECT_LE(most, 17) << "no frame runs more than a third of a second of steps";
  // 3.333 s / 0.02 s = 166.67, so 166 whole steps.
  EXPECT_EQ(counter->steps, 166);
  // Back to speed: nothing owed from the slow frames comes out in a burst.
  int before = counter->steps;
  scene.Tick(1.0f / 60.0f);
  // About two thirds of a step is left over, and this frame adds 0.83 of one: 1.5 in all, so one
  // step runs. Had the time cut from the long frames been kept, hundreds would be due.
  EXPECT_LE(counter->steps - before, 1);
}

// Asleep for good, a component keeps its place: components going before it close up the
// list, and once woken it runs again in its turn, still asleep in the frames between.
TEST_F(CoreTest, AComponentAsleepForGoodKeepsItsTurnAndWakesWhenAsked) {
  std::vector<Recorder*> r;
  for (const char* tag : {"a", "b", "c", "d"}) {
    r.push_back(scene.CreateObject(tag)->AddComponent<Recorder>());
    r.back()->tag = tag;
  }
  scene.Tick(0.0f);
  // The sleeper sits between b and d, so removing a shifts its place in the list; what follows
  // checks that its turn moves along with it.
  r[2]->SleepUntil(Component::kSleepForever);
  scene.Destroy(r[0]->gameObject());
  scene.Tick(0.0f);
  for (int i = 0; i < 3; ++i) {
    g_calls.clear();
    scene.Tick(0.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.Update", "d.Update", "b.LateUpdate", "c.LateUpdate", "d.LateUpdate"}))
        << "asleep, it misses only its Update";
  }
  scene.Destroy(r[1]->gameObject());
  scene.Tick(0.0f);
  // Game time has already reached 0, so this wakes it for the very next frame.
  r[2]->SleepUntil(0);
  g_calls.clear();
  scene.Tick(0.0f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Update", "d.Update", "c.LateUpdate", "d.LateUpdate"}));
}

TEST_F(CoreTest, RefsReadAsNoneAfterEndOfFrameDestruction) {
  GameObject* go = scene.CreateObject("A");
  auto* rec = go->AddComponent<Recorder>();
  // Only the parent is destroyed below; the child's reference must go empty with it.
  GameObject* child = scene.CreateObject("Child", go->transform());
  Ref<GameObject> rgo(go), rchild(child);
  Ref<Recorder> rrec(rec);
  scene.Destroy(go);
  EXPECT_TRUE(rgo && rchild && rrec) << "still readable until the frame ends";
  scene.Tick(1.0f / 60);
  EXPECT_FALSE(rgo);
  EXPECT_FALSE(rchild);
  EXPECT_FALSE(rrec);
  EXPECT_TRUE(scene.roots().empty());
}

TEST_F(CoreTest, DestroyingAComponentKeepsItsObject) {
  GameObject* go = scene.CreateObject("A");
  Ref<Recorder> r(go->AddComponent<Recorder>());
  // Given a component instead of an object, Destroy removes that component alone.
  scene.Destroy(r.get());
  scene.Tick(0);
  EXPECT_FALSE(r);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(scene.roots().size(), 1u);
}

TEST_F(CoreTest, ReloadRebuildsTheSceneAndKeepsStatics) {
  static int s_builds = 0;
  // The scene keeps this function and runs it again on reload. It captures nothing: the counter is
  // static, which is also why it survives the rebuild.
  scene.SetBuilder([](Scene& s) {
    ++s_builds;
    s.CreateObject("Ground");
  });
  scene.Build();
  Ref<GameObject> first(scene.roots().front());
  // Made outside the builder, so a reload must not bring it back.
  scene.CreateObject("Extra");
  scene.RequestReload();
  scene.Tick(1.0f / 60);
  EXPECT_EQ(s_builds, 2);
  EXPECT_FALSE(first);
  ASSERT_EQ(scene.roots().size(), 1u);
  EXPECT_EQ(scene.roots()[0]->name(), "Ground");
}

namespace {
// Differs from Recorder only in its order, so any change in the sequence comes from that.
class Early : public Recorder {
  RY_COMPONENT(Early)
 public:
  int executionOrder() const override { return -10; }
};
}  // namespace

TEST_F(CoreTest, LowerExecutionOrderRunsFirstWhateverTheCreationOrder) {
  auto* late = scene.CreateObject("Late")->AddComponent<Recorder>();
  late->tag = "late";
  auto* early = scene.CreateObject("Early")->AddComponent<Early>();
  early->tag = "early";
  // Uses up the Start calls, so the next frame logs only updates.
  scene.Tick(0.0f);
  g_calls.clear();
  scene.Tick(0.0f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"early.Update", "late.Update", "early.LateUpdate", "late.LateUpdate"}));
}

TEST_F(CoreTest, ASleepingComponentMissesItsUpdatesUntilGameTimeCatchesUp) {
  struct Counter : Component {
    RY_COMPONENT(Counter)
   public:
    int updates = 0;
    void Update() override { ++updates; }
  };
  auto* c = scene.CreateObject("Sleeper")->AddComponent<Counter>();
  scene.Tick(0.1f);
  // Game time is 0.1 here, so it wakes at 0.6. The paused second adds nothing, four more ticks
  // reach 0.5 and the fifth reaches 0.6.
  c->SleepUntil(Time::time() + 0.5);
  Time::SetTimeScale(0);
  for (int i = 0; i < 10; ++i) scene.Tick(0.1f);
  EXPECT_EQ(c->updates, 1) << "stopped time does not wake it";
  Time::SetTimeScale(1);
  for (int i = 0; i < 4; ++i) scene.Tick(0.1f);
  EXPECT_EQ(c->updates, 1);
  scene.Tick(0.1f);
  EXPECT_EQ(c->updates, 2);
}
