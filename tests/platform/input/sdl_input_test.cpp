// The SDL backend fed through SDL's real event queue (events subsystem only, no window).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/input/input_device.h"
#include "platform/input/sdl_input_backend.h"

using namespace ry;

namespace {

// Puts hand-made SDL events into the real queue, lets the backend turn them into input, and checks
// the InputState that comes out. The fixture's tests push events, then call Frame, which samples
// the backend once and returns the state shared through InputDevice. One Frame stands for one
// frame of the program, so everything pushed between two calls arrives together. That state
// belongs to InputDevice and not to a test, so it is reset both before and after each fixture
// test.
struct SdlInput : ::testing::Test {
  void SetUp() override {
    InputDevice::Reset();
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // A window's video subsystem turns text events on; here there is none.
    SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
  }
  void TearDown() override {
    SDL_Quit();
    InputDevice::Reset();
  }

  // SDL copies the event into its queue, so the local may go away. A result of 1 means it was
  // queued; 0 would mean a filter dropped it.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void PushButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  static void PushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat ? 1 : 0;
    Push(e);
  }
  static void PushWheel(float y, bool flipped) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The integer field drops any fraction of y, which only preciseY keeps.
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseY = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    Push(e);
  }
  // SDL gives finger positions as fractions of the window, 0 to 1, so pixel results depend on the
  // window size InputDevice holds. Every finger shares one touchId and differs only in fingerId.
  static void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  // Takes in everything pushed since the last call. Call it once per simulated frame: a second
  // call with nothing pushed is a new frame, in which presses, wheel and typed text are over.
  const InputState& Frame() {
    InputDevice::Sample(backend);
    return InputDevice::State();
  }
  SdlInputBackend backend;
};

TEST_F(SdlInput, MouseWheelKeysTextWindowAndQuitReachTheFrame) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 5;
  motion.motion.y = 6;
  Push(motion);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20);
  PushWheel(1, false);
  PushWheel(2, true);  // "natural" scrolling reports the other way round
  PushKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
  PushKey(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, true);  // a repeat is no press
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "é");
  Push(text);
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resized.window.data1 = 800;
  resized.window.data2 = 600;
  Push(resized);
  int hooked = 0;
  // Set after the pushes, yet it still counts all nine events: one motion, two buttons, two
  // wheels, two keys, one text, one resize. The hook runs while the backend samples, and it sees
  // the key repeat too.
  backend.SetEventHook([&](const SDL_Event&) { ++hooked; });

  const InputState* s = &Frame();
  EXPECT_EQ(hooked, 9);
  // Button events carry a position as well, and the later (10, 20) replaces the motion's (5, 6).
  EXPECT_EQ(s->mousePosition, Vec2(10, 20));
  EXPECT_TRUE(s->MouseDown(kPrimaryButton));
  EXPECT_TRUE(s->MouseHeld(kPrimaryButton));
  EXPECT_TRUE(s->MouseDown(kSecondaryButton));
  EXPECT_FALSE(s->MouseDown(kMiddleButton));
  // The two turns add up within the frame, the flipped one negated: 1 - 2 = -1.
  EXPECT_EQ(s->wheelDelta, -1.0f);
  EXPECT_TRUE(InputDevice::GetKeyDown("Left Shift"));
  EXPECT_FALSE(InputDevice::GetKey("Q"));
  EXPECT_EQ(s->text, "é");
  EXPECT_EQ(s->windowWidth, 800);
  EXPECT_EQ(s->windowHeight, 600);
  EXPECT_FALSE(s->quitRequested);

  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 15, 25);
  PushKey(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
  PushKey(SDL_KEYDOWN, SDLK_F11, SDL_SCANCODE_F11);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  s = &Frame();
  EXPECT_TRUE(s->MouseUp(kPrimaryButton));
  // No button-up came for the right button, so it stays held from the first frame.
  EXPECT_TRUE(s->MouseHeld(kSecondaryButton));
  EXPECT_EQ(s->mousePosition, Vec2(15, 25));
  // Key names match whatever their case; the first frame asked for "Left Shift".
  EXPECT_TRUE(InputDevice::GetKeyUp("left shift"));
  EXPECT_TRUE(InputDevice::GetKeyDown("F11"));
  EXPECT_EQ(s->wheelDelta, 0.0f);
  EXPECT_EQ(s->text, "");
  EXPECT_TRUE(s->quitRequested);
}

TEST_F(SdlInput, FingersGetPixelPositionsAndSmallReusedIds) {
  // Turns fractions into pixels: (0.5, 0.5) becomes (500, 250) and (0.125, 0.25) becomes (125,
  // 125). These fractions are exact in binary, so the positions can be compared for equality.
  InputDevice::SetWindowSize(1000, 500);
  PushFinger(SDL_FINGERDOWN, 12345, 0.5f, 0.5f);
  PushFinger(SDL_FINGERDOWN, 999, 0.125f, 0.25f);
  PushFinger(SDL_FINGERMOTION, 4242, 0.9f, 0.9f);  // a finger never seen going down
  const InputState* s = &Frame();
  ASSERT_EQ(s->touches.size(), 2u);
  EXPECT_EQ(s->touches[0].fingerId, 0);
  EXPECT_EQ(s->touches[0].position, Vec2(500, 250));
  EXPECT_EQ(s->touches[1].fingerId, 1);
  EXPECT_EQ(s->touches[1].position, Vec2(125, 125));

  PushFinger(SDL_FINGERMOTION, 12345, 0.625f, 0.5f);
  PushFinger(SDL_FINGERUP, 999, 0.125f, 0.25f);
  PushFinger(SDL_FINGERDOWN, 555, 0.75f, 0.75f);  // id 1 is still listed, ending
  s = &Frame();
  ASSERT_EQ(s->touches.size(), 3u);
  EXPECT_EQ(s->touches[0].phase, TouchPhase::Moved);
  // The finger went from 0.5 to 0.625 of 1000 pixels: 625 - 500 = 125.
  EXPECT_EQ(s->touches[0].deltaPosition, Vec2(125, 0));
  EXPECT_EQ(s->touches[1].phase, TouchPhase::Ended);
  EXPECT_EQ(s->touches[2].fingerId, 2);
  EXPECT_EQ(s->touches[2].position, Vec2(750, 375));

  PushFinger(SDL_FINGERUP, 12345, 0.625f, 0.5f);
  PushFinger(SDL_FINGERDOWN, 777, 0.25f, 0.25f);
  s = &Frame();
  ASSERT_EQ(s->touches.size(), 3u);
  EXPECT_EQ(s->touches[0].fingerId, 0);
  EXPECT_EQ(s->touches[0].phase, TouchPhase::Ended);
  // Touches keep their order of arrival, not of id: finger 555 moves up as 999 leaves the list,
  // and the newcomer with id 1 comes last. Id 0 is not yet free, since its touch is still listed
  // as ending.
  EXPECT_EQ(s->touches[1].fingerId, 2);
  EXPECT_EQ(s->touches[1].phase, TouchPhase::Stationary);
  EXPECT_EQ(s->touches[2].fingerId, 1);  // free again
  EXPECT_EQ(s->touches[2].phase, TouchPhase::Began);
}

// A plain TEST, so that the fixture does not start SDL. Sampling must then leave no touches and no
// held button.
TEST(SdlInputWithoutSdl, SamplesNothingWhenSdlIsNotRunning) {
  InputDevice::Reset();
  SdlInputBackend backend;
  InputDevice::Sample(backend);
  EXPECT_EQ(InputDevice::TouchCount(), 0);
  EXPECT_FALSE(InputDevice::GetMouseButton(kPrimaryButton));
}

}  // namespace

namespace {

SDL_Event Composing(const char* text, int start) {
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  // Copies at most one byte less than the buffer holds; the zeroed event supplies the terminator
  // that strncpy leaves out when it cuts a text short.
  std::strncpy(e.edit.text, text, sizeof(e.edit.text) - 1);
  e.edit.start = start;
  return e;
}

TEST_F(SdlInput, AnInputMethodsCompositionStaysUntilItChangesOrEnds) {
  SDL_EventState(SDL_TEXTEDITING, SDL_ENABLE);
  SDL_EventState(SDL_TEXTEDITING_EXT, SDL_ENABLE);
  Push(Composing("かな", 1));
  const InputState* s = &Frame();
  EXPECT_EQ(s->composition, "かな");
  EXPECT_EQ(s->compositionCaret, 1);
  EXPECT_EQ(s->text, "");
  s = &Frame();  // nothing new: still composing
  EXPECT_EQ(s->composition, "かな");

  // A composition too long for the plain event arrives whole in the extended one, which
  // hands over text that the backend frees.
  const std::string longer = "とても長い変換中の文字列です";
  SDL_Event ext{};
  ext.type = SDL_TEXTEDITING_EXT;
  // Must come from SDL's allocator to match the free on the other side. The test must not free it
  // itself, or it would be freed twice.
  ext.editExt.text = SDL_strdup(longer.c_str());
  ext.editExt.start = 3;
  Push(ext);
  s = &Frame();
  EXPECT_EQ(s->composition, longer);
  EXPECT_EQ(s->compositionCaret, 3);

  // Committing: the composition ends and the text is typed.
  Push(Composing("", 0));
  SDL_Event commit{};
  commit.type = SDL_TEXTINPUT;
  std::strcpy(commit.text.text, "仮名");
  // Both events fall into one frame: the empty edit clears the composition, and the typed text
  // arrives beside it.
  Push(commit);
  s = &Frame();
  EXPECT_EQ(s->composition, "");
  EXPECT_EQ(s->text, "仮名");
}

}  // namespace
