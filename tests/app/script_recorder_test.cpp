// A session's real input (SDL's event queue) recorded as a script plays back the same
// frames, and a recorded windowed session replays to the same end.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/script_recorder.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/input/sdl_input_backend.h"
#include "run_game.h"

using namespace ry;
using namespace ry::testing;

namespace {

// Flattens one frame's input into a line of text, so a live frame and its replay compare with one
// string check and a failure prints both. Keys and touches keep their container order, so a
// changed order counts as a difference.
std::string Describe(const InputState& s) {
  std::ostringstream o;
  // Nine significant digits tell any two different floats apart; the default six could let a
  // slightly shifted coordinate pass as equal.
  o.precision(9);
  o << s.mousePosition.x << "," << s.mousePosition.y << " wheel " << s.wheelDelta << " text '" << s.text << "'"
    << " quit " << s.quitRequested;
  // The flags are down, held and up in that order, so b110 is a button that went down in this
  // frame and is held.
  for (int b = 0; b < kMouseButtonCount; ++b) o << " b" << s.mouseDown[b] << s.mouseHeld[b] << s.mouseUp[b];
  for (const std::string& k : s.keysDown) o << " down " << k;
  for (const std::string& k : s.keysHeld) o << " held " << k;
  for (const std::string& k : s.keysUp) o << " up " << k;
  for (const Touch& t : s.touches)
    o << " touch " << t.fingerId << ":" << static_cast<int>(t.phase) << "@" << t.position.x << "," << t.position.y
      << " d" << t.deltaPosition.x << "," << t.deltaPosition.y;
  o << " deferred " << s.deferredTouches.size();
  return o.str();
}

// SDL_PushEvent copies the event into its queue and returns 1 only if it was queued; 0 means an
// event filter dropped it. A failed assertion leaves only this helper, and the calling frame goes
// on.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
void Button(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  Push(e);
}
void Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  Push(e);
}
void Key(Uint32 type, SDL_Keycode sym, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat;
  Push(e);
}
// SDL gives touch positions as fractions of the window, so 0.5, 0.5 is its middle. Fingers share
// touch device 1 and differ by id.
void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  Push(e);
}
void Wheel(float y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = y;
  Push(e);
}
void Text(const char* s) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Stops one byte short of the array to leave room for the terminator; strncpy fills the unused
  // rest with zeros.
  std::strncpy(e.text.text, s, sizeof e.text.text - 1);
  Push(e);
}

// Each frame's events, pushed into SDL's queue before that frame is sampled.
using Frames = std::vector<std::function<void()>>;

TEST(ScriptRecorder, RecordedEventsReplayAsTheSameFrames) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  // SDL keeps text events disabled until text input is started, which this test does not do.
  SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
  // The index is the frame number, 0 to 14. Buttons, keys and fingers stay down across entries,
  // and frame 13 has no events while finger 8 is still down, so carried-over state is compared as
  // well as new events.
  const Frames frames = {
      [] { Motion(10, 20); },
      [] { Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 11, 21); },
      [] { Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 21); Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 11, 21); },
      [] { Motion(40, 50); Motion(45, 52); Wheel(1.25f); },
      [] { Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 45, 52); Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 45, 52); },
      [] { Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 45, 52); Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 58, 225);
           Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 58, 225); },  // a drag let go and a click, in one frame
      [] { Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 600, 400); Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 600, 400);
           // Two clicks far apart in one frame: a single mouse position for the frame could not
           // say where both happened.
           Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 45, 52); Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 45, 52); },
      [] { Key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT); Key(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q); Text("Q"); },
      [] { Key(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, true); Key(SDL_KEYUP, SDLK_q, SDL_SCANCODE_Q); Text("ÿ漢"); },
      [] { Key(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT); Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
           Finger(SDL_FINGERDOWN, 8, 0.1f, 0.9f); },
      [] { Finger(SDL_FINGERMOTION, 7, 0.6f, 0.4f); Finger(SDL_FINGERMOTION, 7, 0.61f, 0.41f); },
      [] { Finger(SDL_FINGERUP, 7, 0.62f, 0.42f); Finger(SDL_FINGERDOWN, 9, 0.3f, 0.3f);
           Finger(SDL_FINGERUP, 9, 0.3f, 0.3f); },  // a tap within one frame
      [] { Finger(SDL_FINGERMOTION, 8, 0.2f, 0.8f); },
      [] {},
      [] { Finger(SDL_FINGERUP, 8, 0.2f, 0.8f); SDL_Event q{}; q.type = SDL_QUIT; Push(q); },
  };
  TempDir dir;
  const std::string file = dir / "rec.jsonl";
  std::vector<std::string> live;
  {
    // Leaving this scope destroys the recorder, then the backend it wraps, before SDL shuts down
    // and the file is read back.
    SdlInputBackend sdl;
    app::ScriptRecorder recorder(sdl);
    std::string error;
    ASSERT_TRUE(recorder.Open(file, {"a test session"}, &error)) << error;
    InputState state;
    for (size_t f = 0; f < frames.size(); ++f) {
      frames[f]();
      // NextFrame derives the new frame from the previous one, so what is held carries over;
      // replay below must advance its state the same way.
      state = state.NextFrame();
      recorder.Sample(state);
      // Five frames of exactly 1/60 s, then a new length each time: frame 5 takes 0.03335 s, frame
      // 6 0.03336 s. Steps this small are lost if the file rounds them.
      recorder.FrameTime(f < 5 ? 1 / 60.f : 0.0333f + static_cast<float>(f) * 1e-5f);
      live.push_back(Describe(state));
    }
  }
  SDL_Quit();

  ScriptedInputBackend replay;
  std::string error;
  ASSERT_TRUE(replay.LoadJsonLines(file, &error)) << error << "\n" << ReadText(file);
  EXPECT_TRUE(replay.Quits()) << "the quit at the end is kept";
  InputState state;
  // The last frame, where the player quit, ends the replay before it is played.
  for (size_t f = 0; f + 1 < frames.size(); ++f) {
    ASSERT_TRUE(replay.TakeCommands(static_cast<int>(f)).empty()) << "frame " << f;
    state = state.NextFrame();
    replay.Sample(state);
    EXPECT_EQ(Describe(state), live[f]) << "frame " << f << "\n" << ReadText(file);
    float dt = f < 5 ? 1 / 60.f : 0.0333f + static_cast<float>(f) * 1e-5f;
    // Compared exactly, so the time must come back from the file as the same float; the expression
    // above has to match the one used while recording.
    EXPECT_EQ(replay.TakeFrameTime(static_cast<int>(f)), dt) << "frame " << f;
  }
  // The loop stopped after frame 13. Asking at frame 15 still hands over the quit recorded for
  // frame 14, with its own frame number.
  std::vector<ScriptCommand> end = replay.TakeCommands(static_cast<int>(frames.size()));
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].kind, ScriptCommand::Kind::Quit);
  EXPECT_EQ(end[0].frame, static_cast<int>(frames.size()) - 1) << "the frame the player quit in is not played";
}

// A windowed session with the real clock (frames of uneven length) and, where xdotool is
// installed, real X input (a drag, toolbar and scene clicks, keys, the wheel) replays,
// headless, to the same scene.
TEST(ScriptRecorder, ARecordedWindowedSessionReplaysToTheSameDump) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // Without xdotool the session still runs and tests the uneven clock; only the checks for
  // recorded input are left out.
  const bool player = std::system("command -v xdotool >/dev/null 2>&1") == 0;
  TempDir dir;
  {
    std::ofstream drive(dir / "drive.sh");
    // The script gets the game's command line as its arguments and runs it in the background, so
    // xdotool can act while the window is open.
    drive << "#!/bin/sh\n\"$@\" &\ngame=$!\n";
    if (player) {
      drive << "xdotool search --sync --onlyvisible --name Ragyard >/dev/null\nsleep 0.5\n"
               "xdotool mousemove 640 300 mousedown 1 sleep 0.2 mousemove 700 250 sleep 0.1 mousemove 800 200 mouseup 1\n"
               "xdotool mousemove 58 225 click 1 sleep 0.3 mousemove 600 400 click 1 sleep 0.3\n"
               "xdotool key space sleep 0.3 key space click 4 click 5 click 5\n";
    }
    // Waiting last makes the game's exit status the script's own, which is what the check on rc
    // below relies on.
    drive << "wait $game\n";
  }
  std::filesystem::permissions(dir.path / "drive.sh", std::filesystem::perms::owner_all);
  int rc = RunGame("--frames 420 --windowed 1280 720 --record-script " + (dir / "rec.jsonl") + " --data-dir " +
                       (dir / "a") + " --dump " + (dir / "session.json"),
                   dir / "log",
                   "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" + (dir / "drive.sh") + "' ");
  ASSERT_EQ(rc, 0) << ReadText(dir / "log");
  std::string script = ReadText(dir / "rec.jsonl");
  size_t steps = 0;
  // Counts frame-time entries by plain text search, so it depends on the recorder writing no space
  // after the colon. Each search starts one character past the last match.
  for (size_t at = script.find("\"do\":\"dt\""); at != std::string::npos; at = script.find("\"do\":\"dt\"", at + 1)) ++steps;
  EXPECT_GT(steps, 10u) << "the frames took uneven times, each written down: " << script.substr(0, 2000);
  if (player) {
    EXPECT_NE(script.find("\"button\":\"down\""), std::string::npos) << script.substr(0, 3000);
    EXPECT_NE(script.find("\"do\":\"wheel\""), std::string::npos) << script.substr(0, 3000);
  }
  // The replay gets its own data directory, so nothing the session saved can affect it, and no
  // --frames, so the recording decides where it ends.
  rc = RunGame("--headless --script " + (dir / "rec.jsonl") + " --data-dir " + (dir / "b") + " --dump " +
                   (dir / "replay.json"),
               dir / "log2");
  ASSERT_EQ(rc, 0) << ReadText(dir / "log2");
  nlohmann::json a = ReadJson(dir / "session.json"), b = ReadJson(dir / "replay.json");
  // Pins the length first: two dumps that both stopped early would otherwise still be equal.
  EXPECT_EQ(a["frame"], 420);
  EXPECT_EQ(a, b) << "session:\n" << a.dump().substr(0, 1500) << "\nreplay:\n" << b.dump().substr(0, 1500);
}

}  // namespace
