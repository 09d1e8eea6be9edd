// The per-frame input state as game code reads it: edges, held state and touch phases
// across frames.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/input/input_device.h"
#include "platform/input/scripted_input_backend.h"

using namespace ry;
using Action = ScriptEvent::MouseAction;

namespace {

// Plays a script through the static InputDevice, one frame for each call of Frame. The device
// outlives a test, so it is reset on both sides.
struct InputFrames : ::testing::Test {
  void SetUp() override { InputDevice::Reset(); }
  void TearDown() override { InputDevice::Reset(); }
  // Plays one frame and returns its state.
  const InputState& Frame() {
    InputDevice::Sample(script);
    return InputDevice::State();
  }
  // Built anew for each test, so its frames count from 0 again: the first call of Frame plays the
  // events added for frame 0.
  ScriptedInputBackend script;
};

TEST_F(InputFrames, MouseButtonIsDownAndHeldInThePressFrameAndUpInTheReleaseFrame) {
  script.Add(0, ScriptEvent::Mouse(Action::Down, ScriptPoint::Screen(10, 20)));
  script.Add(1, ScriptEvent::Mouse(Action::Move, ScriptPoint::Screen(30, 40)));
  // Neither of the two events in this frame has a position, so both buttons change where the
  // pointer already is.
  script.Add(2, ScriptEvent::Mouse(Action::Up));
  script.Add(2, ScriptEvent::Mouse(Action::Down, std::nullopt, kSecondaryButton));

  Frame();
  EXPECT_TRUE(InputDevice::GetMouseButtonDown(0));
  EXPECT_TRUE(InputDevice::GetMouseButton(0));
  EXPECT_FALSE(InputDevice::GetMouseButtonUp(0));
  EXPECT_EQ(InputDevice::MousePosition(), Vec2(10, 20));

  Frame();
  EXPECT_FALSE(InputDevice::GetMouseButtonDown(0));
  EXPECT_TRUE(InputDevice::GetMouseButton(0));
  EXPECT_EQ(InputDevice::MousePosition(), Vec2(30, 40));

  Frame();
  EXPECT_FALSE(InputDevice::GetMouseButtonDown(0));
  EXPECT_FALSE(InputDevice::GetMouseButton(0));
  EXPECT_TRUE(InputDevice::GetMouseButtonUp(0));
  EXPECT_EQ(InputDevice::MousePosition(), Vec2(30, 40));  // released where it was
  EXPECT_TRUE(InputDevice::GetMouseButtonDown(kSecondaryButton));

  Frame();
  EXPECT_FALSE(InputDevice::GetMouseButtonUp(0));
  EXPECT_TRUE(InputDevice::GetMouseButton(kSecondaryButton));
  EXPECT_FALSE(InputDevice::GetMouseButton(7));  // no such button
}

// One key is pressed, repeated and released under three spellings. If case mattered, the release
// would miss the held key and GetKey would stay true in frame 2.
TEST_F(InputFrames, KeysHaveEdgesAndAreNamedInAnyCase) {
  script.Add(0, ScriptEvent::Key("Left Shift", true));
  script.Add(1, ScriptEvent::Key("left shift", true));  // a repeat: no second press
  script.Add(2, ScriptEvent::Key("LEFT SHIFT", false));

  Frame();
  EXPECT_TRUE(InputDevice::GetKeyDown("Left Shift"));
  EXPECT_TRUE(InputDevice::GetKey("left shift"));
  EXPECT_FALSE(InputDevice::GetKeyUp("Left Shift"));
  EXPECT_FALSE(InputDevice::GetKey("Q"));
  Frame();
  EXPECT_FALSE(InputDevice::GetKeyDown("Left Shift"));
  EXPECT_TRUE(InputDevice::GetKey("Left Shift"));
  Frame();
  EXPECT_TRUE(InputDevice::GetKeyUp("Left Shift"));
  EXPECT_FALSE(InputDevice::GetKey("Left Shift"));
  // Nothing is scheduled here; the frame only shows that the release edge lasts a single frame.
  Frame();
  EXPECT_FALSE(InputDevice::GetKeyUp("Left Shift"));
}

// Finger 0 has events in frames 0, 2 and 4 only. In the frames between it must still be listed, as
// Stationary and with no delta, until the frame after its end.
TEST_F(InputFrames, TouchGoesThroughItsPhasesAndIsRemovedAfterEnding) {
  script.Add(0, ScriptEvent::Touch(0, TouchPhase::Began, ScriptPoint::Screen(100, 100)));
  script.Add(2, ScriptEvent::Touch(0, TouchPhase::Moved, ScriptPoint::Screen(110, 95)));
  script.Add(2, ScriptEvent::Touch(1, TouchPhase::Began, ScriptPoint::Screen(500, 300)));
  // Without a position the finger ends where it last was, at (110, 95), and so has a zero delta.
  script.Add(4, ScriptEvent::Touch(0, TouchPhase::Ended));
  script.Add(5, ScriptEvent::Touch(1, TouchPhase::Cancelled));

  struct Expected {
    TouchPhase phase;
    Vec2 position, delta;
  };
  // One row for each frame of finger 0. The delta is the change since the frame before: (110, 95)
  // less (100, 100) gives (10, -5).
  const Expected first[] = {
      {TouchPhase::Began, {100, 100}, {0, 0}},     {TouchPhase::Stationary, {100, 100}, {0, 0}},
      {TouchPhase::Moved, {110, 95}, {10, -5}},    {TouchPhase::Stationary, {110, 95}, {0, 0}},
      {TouchPhase::Ended, {110, 95}, {0, 0}},
  };
  for (int frame = 0; frame < 5; ++frame) {
    SCOPED_TRACE(frame);
    Frame();
    // With no touch listed GetTouch(0) gives a default one, whose id 0 would pass the check below,
    // so the count has to be asserted first.
    ASSERT_GE(InputDevice::TouchCount(), 1);
    Touch t = InputDevice::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, first[frame].phase);
    EXPECT_EQ(t.position, first[frame].position);
    EXPECT_EQ(t.deltaPosition, first[frame].delta);
  }
  // Frame 4 listed both fingers, in order of arrival.
  ASSERT_EQ(InputDevice::TouchCount(), 2);
  EXPECT_EQ(InputDevice::GetTouch(1).fingerId, 1);
  EXPECT_EQ(InputDevice::GetTouch(1).phase, TouchPhase::Stationary);

  Frame();  // finger 0 gone, finger 1 cancelled this frame
  ASSERT_EQ(InputDevice::TouchCount(), 1);
  // The index is a place in the list, not the finger's id: finger 1 moves to index 0 once finger 0
  // has left.
  EXPECT_EQ(InputDevice::GetTouch(0).fingerId, 1);
  EXPECT_EQ(InputDevice::GetTouch(0).phase, TouchPhase::Cancelled);
  Frame();
  EXPECT_EQ(InputDevice::TouchCount(), 0);
  // An index past the end gives a default touch. Its id 0 and phase Began look like those of a
  // real finger, so only TouchCount tells the two apart.
  Touch none = InputDevice::GetTouch(0);
  EXPECT_EQ(none.fingerId, 0);
  EXPECT_EQ(none.position, Vec2());
  EXPECT_EQ(none.phase, TouchPhase::Began);
}

TEST_F(InputFrames, PhasesWithinOneFrameAreSpreadOverFramesSoNoneIsLost) {
  // A tap that begins, moves and ends before the next frame, then the same finger again.
  script.Add(0, ScriptEvent::Touch(3, TouchPhase::Began, ScriptPoint::Screen(5, 5)));
  // The four changes of frame 0 take three frames to play: the first Began alone, then the move
  // together with the end, then the second Began. Began and Ended never share a frame, so code
  // that checks the phase once a frame sees both.
  script.Add(0, ScriptEvent::Touch(3, TouchPhase::Moved, ScriptPoint::Screen(8, 9)));
  script.Add(0, ScriptEvent::Touch(3, TouchPhase::Ended));
  script.Add(0, ScriptEvent::Touch(3, TouchPhase::Began, ScriptPoint::Screen(50, 50)));
  // Moves within one frame add up.
  script.Add(4, ScriptEvent::Touch(3, TouchPhase::Moved, ScriptPoint::Screen(52, 50)));
  script.Add(4, ScriptEvent::Touch(3, TouchPhase::Moved, ScriptPoint::Screen(55, 46)));

  Frame();
  ASSERT_EQ(InputDevice::TouchCount(), 1);
  EXPECT_EQ(InputDevice::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(InputDevice::GetTouch(0).position, Vec2(5, 5));
  Frame();
  // The move and the end land together: ended where it moved to.
  EXPECT_EQ(InputDevice::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(InputDevice::GetTouch(0).position, Vec2(8, 9));
  EXPECT_EQ(InputDevice::GetTouch(0).deltaPosition, Vec2(3, 4));
  Frame();
  ASSERT_EQ(InputDevice::TouchCount(), 1);
  EXPECT_EQ(InputDevice::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(InputDevice::GetTouch(0).position, Vec2(50, 50));
  // The held back changes are used up and nothing is scheduled for frame 3, so the finger rests.
  Frame();
  EXPECT_EQ(InputDevice::GetTouch(0).phase, TouchPhase::Stationary);
  Frame();
  EXPECT_EQ(InputDevice::GetTouch(0).phase, TouchPhase::Moved);
  // From (50, 50) by way of (52, 50) to (55, 46): the frame reports the one sum, (5, -4).
  EXPECT_EQ(InputDevice::GetTouch(0).deltaPosition, Vec2(5, -4));
}

TEST_F(InputFrames, TouchChangeThatDoesNotFitIsReportedAndSkipped) {
  std::string error;
  // Each line is well formed by itself, so loading succeeds. That finger 2 is not down, or that
  // finger 4 already is, shows only when the line is applied.
  ASSERT_TRUE(script.AddJsonLines("{\"frame\":0,\"do\":\"touch\",\"id\":2,\"phase\":\"moved\",\"x\":1,\"y\":1}\n"
                                  "{\"frame\":1,\"do\":\"touch\",\"id\":4,\"phase\":\"began\",\"x\":1,\"y\":1}\n"
                                  "{\"frame\":2,\"do\":\"touch\",\"id\":4,\"phase\":\"began\",\"x\":1,\"y\":1}\n",
                                  &error))
      << error;
  // Must exist before the frames are played, as the reports are made while sampling.
  LogCapture log;
  Frame();
  EXPECT_EQ(InputDevice::TouchCount(), 0);
  EXPECT_TRUE(log.Contains("line 1")) << log.Text();
  Frame();
  Frame();
  EXPECT_TRUE(log.Contains("line 3")) << log.Text();
  ASSERT_EQ(InputDevice::TouchCount(), 1);
  // The second Began for finger 4 is dropped and the touch from frame 1 goes on, so it rests
  // instead of starting again.
  EXPECT_EQ(InputDevice::GetTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputFrames, WheelAndTextLastOneFrameQuitStays) {
  script.Add(0, ScriptEvent::Wheel(1.5f));
  // Wheel steps of one frame are summed: 1.5 and -0.5 give the 1.0 expected below.
  script.Add(0, ScriptEvent::Wheel(-0.5f));
  // Writes only on its first sample. What the second one shows is therefore what the device
  // carried over: the quit request, but not the text.
  struct TypeAndQuit : InputBackend {
    void Sample(InputState& next) override {
      if (frame++ == 0) {
        next.TypeText("grüß");
        next.TypeText("!");
        next.quitRequested = true;
      }
    }
    int frame = 0;
  } typing;

  InputDevice::Sample(script);
  EXPECT_EQ(InputDevice::MouseScrollDelta(), 1.0f);
  // The state belongs to the device and not to the backend, so another backend can take over
  // between two frames. It adds no wheel step, and the 1.0 of the frame before is gone.
  InputDevice::Sample(typing);
  EXPECT_EQ(InputDevice::MouseScrollDelta(), 0.0f);
  EXPECT_EQ(InputDevice::TypedText(), "grüß!");
  EXPECT_TRUE(InputDevice::QuitRequested());
  InputDevice::Sample(typing);
  EXPECT_EQ(InputDevice::TypedText(), "");
  EXPECT_TRUE(InputDevice::QuitRequested());
}

TEST_F(InputFrames, OnMobileTheMousePositionFollowsTheFirstTouch) {
  script.Add(0, ScriptEvent::Mouse(Action::Move, ScriptPoint::Screen(1, 1)));
  script.Add(1, ScriptEvent::Touch(0, TouchPhase::Began, ScriptPoint::Screen(200, 100)));
  script.Add(2, ScriptEvent::Touch(0, TouchPhase::Ended, ScriptPoint::Screen(210, 90)));

  InputDevice::SetMobile(true);
  EXPECT_TRUE(InputDevice::IsMobile());
  Frame();
  EXPECT_EQ(InputDevice::MousePosition(), Vec2(1, 1));
  EXPECT_TRUE(InputDevice::State().isMobile);
  Frame();
  EXPECT_EQ(InputDevice::MousePosition(), Vec2(200, 100));
  Frame();
  Frame();  // the touch is gone; the pointer stays where it was last reported
  EXPECT_EQ(InputDevice::MousePosition(), Vec2(210, 90));

  InputDevice::SetMobile(false);
  // Frames 0 to 3 have been played, so 4 is the next. With mobile off, the touch at (7, 7) must
  // leave the pointer alone.
  script.Add(4, ScriptEvent::Touch(1, TouchPhase::Began, ScriptPoint::Screen(7, 7)));
  Frame();
  EXPECT_EQ(InputDevice::MousePosition(), Vec2(210, 90));
}

TEST_F(InputFrames, WindowSizeCarriesOver) {
  InputDevice::SetWindowSize(800, 600);
  Frame();
  EXPECT_EQ(InputDevice::WindowWidth(), 800);
  EXPECT_EQ(InputDevice::WindowHeight(), 600);
  // Brings the default size back, so a size set in one test does not carry into another.
  InputDevice::Reset();
  EXPECT_EQ(InputDevice::WindowWidth(), 1280);
}

}  // namespace
