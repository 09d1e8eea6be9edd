// Scripts: the JSON-lines format, its errors, world positions, UI clicks and commands.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/input/input_device.h"
#include "platform/input/scripted_input_backend.h"

using namespace ry;
namespace fs = std::filesystem;

namespace {

// A camera looking at the world with 10 pixels per unit, world origin at pixel (100, 300).
Vec2 WorldToScreen(Vec2 w) { return {100 + 10 * w.x, 300 - 10 * w.y}; }

// InputDevice keeps its state between tests, so it is reset before and after each one. The script
// is a member and therefore new for every test.
struct Script : ::testing::Test {
  void SetUp() override { InputDevice::Reset(); }
  void TearDown() override { InputDevice::Reset(); }
  // Plays one frame of the script: the first call samples frame 0, the next frame 1, and so on.
  // Read what it returns before calling it again.
  const InputState& Frame() {
    InputDevice::Sample(script);
    return InputDevice::State();
  }
  // The ASSERT ends just this helper, not the test that called it.
  void Load(const std::string& text) {
    std::string error;
    ASSERT_TRUE(script.AddJsonLines(text, &error)) << error;
  }
  ScriptedInputBackend script;
};

TEST_F(Script, EveryVerbPlaysAtItsFrame) {
  Load(R"(# a comment line, then a blank one

{"frame":0,"do":"mouse","button":"down","x":640,"y":360}
{"frame":0,"do":"mouse","button":"down","which":"secondary"}
{"frame":0,"do":"touch","id":0,"phase":"began","x":10,"y":20}
{"frame":0,"do":"key","key":"Space","state":"down"}
{"frame":0,"do":"wheel","delta":-2}
{"frame":1,"do":"mouse","button":"move","world":[1,2]}
{"frame":1,"do":"touch","id":0,"phase":"moved","world":[0,0]}
{"frame":1,"do":"key","key":"space","state":"up"}
{"frame":2,"do":"mouse","button":"up"}
{"frame":2,"do":"touch","id":0,"phase":"stationary"}
{"frame":3,"do":"touch","id":0,"phase":"ended"}
{"frame":3,"do":"click","ui":"Spawn Button"}
{"frame":5,"do":"dump","file":"state.json"}
{"frame":5,"do":"screenshot","file":"shot.png","comment":"after the click"}
{"frame":6,"do":"quit"}
)");
  script.SetWorldToScreen(WorldToScreen);
  // Stands in for the game's UI: one known element at a fixed pixel, nothing for other names.
  script.SetUiLocator([](const std::string& name) -> std::optional<Vec2> {
    if (name == "Spawn Button") return Vec2(50, 60);
    return std::nullopt;
  });
  // The highest frame that still has something to play, here the quit's.
  EXPECT_EQ(script.LastFrame(), 6);

  const InputState* s = &Frame();  // 0
  EXPECT_TRUE(s->MouseDown(kPrimaryButton));
  EXPECT_TRUE(s->MouseDown(kSecondaryButton));
  EXPECT_EQ(s->mousePosition, Vec2(640, 360));
  ASSERT_EQ(s->touches.size(), 1u);
  EXPECT_EQ(s->touches[0].phase, TouchPhase::Began);
  EXPECT_EQ(s->touches[0].position, Vec2(10, 20));
  EXPECT_TRUE(s->KeyDown("Space"));
  EXPECT_EQ(s->wheelDelta, -2.0f);

  s = &Frame();  // 1
  // World (1, 2) goes through WorldToScreen: 100 + 10 * 1 = 110 and 300 - 10 * 2 = 280.
  EXPECT_EQ(s->mousePosition, Vec2(110, 280));
  EXPECT_TRUE(s->MouseHeld(kPrimaryButton));
  EXPECT_EQ(s->touches[0].phase, TouchPhase::Moved);
  EXPECT_EQ(s->touches[0].position, Vec2(100, 300));
  // The movement since the frame before: (100, 300) less (10, 20).
  EXPECT_EQ(s->touches[0].deltaPosition, Vec2(90, 280));
  // The script wrote "space" in lower case for the release; key names are matched without regard
  // to case and reported under one spelling.
  EXPECT_TRUE(s->KeyUp("Space"));
  // Wheel movement belongs to one frame and does not carry over.
  EXPECT_EQ(s->wheelDelta, 0.0f);

  s = &Frame();  // 2
  EXPECT_TRUE(s->MouseUp(kPrimaryButton));
  // Pressed in frame 0 and not released by any line, so it is still held while the primary button
  // comes up.
  EXPECT_TRUE(s->MouseHeld(kSecondaryButton));
  EXPECT_EQ(s->touches[0].phase, TouchPhase::Stationary);

  s = &Frame();  // 3
  EXPECT_EQ(s->touches[0].phase, TouchPhase::Ended);
  // The "ended" line gives no position, so the touch ends where it last was.
  EXPECT_EQ(s->touches[0].position, Vec2(100, 300));
  // A click is one line but two frames: it moves the pointer and presses here, and releases in the
  // next frame.
  EXPECT_TRUE(s->MouseDown(kPrimaryButton));
  EXPECT_EQ(s->mousePosition, Vec2(50, 60));
  // Asking for frame 3 must not hand out the dump that waits for frame 5.
  EXPECT_TRUE(script.TakeCommands(3).empty());

  s = &Frame();  // 4: the click's release
  EXPECT_TRUE(s->touches.empty());
  EXPECT_TRUE(s->MouseUp(kPrimaryButton));
  EXPECT_FALSE(s->MouseHeld(kPrimaryButton));
  EXPECT_EQ(s->mousePosition, Vec2(50, 60));

  Frame();  // 5
  std::vector<ScriptCommand> commands = script.TakeCommands(5);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Dump);
  EXPECT_EQ(commands[0].file, "state.json");
  EXPECT_EQ(commands[1].kind, ScriptCommand::Kind::Screenshot);
  EXPECT_EQ(commands[1].file, "shot.png");
  // Counted from 1, with the comment and the blank line included, so that the number matches what
  // an editor shows.
  EXPECT_EQ(commands[1].line, 16);
  EXPECT_TRUE(script.TakeCommands(5).empty());  // handed out once

  Frame();  // 6
  commands = script.TakeCommands(6);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Quit);
  EXPECT_EQ(commands[0].frame, 6);
  // With everything played and every command taken, nothing is left, which reads as -1.
  EXPECT_EQ(script.LastFrame(), -1);
}

TEST_F(Script, BadLinesAreRejectedNamingTheLine) {
  struct Case {
    const char* line;
    const char* says;
  };
  // The second text is a fragment the message must contain, so the rest of the wording can change
  // without breaking the test.
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {"[1]", "expected an object"},
      {R"({"do":"quit"})", "\"frame\""},
      {R"({"frame":-1,"do":"quit"})", "\"frame\" must be a whole number from 0 up"},
      {R"({"frame":1.5,"do":"quit"})", "\"frame\" must be a whole number"},
      {R"({"frame":0})", "\"do\""},
      {R"({"frame":0,"do":"jump"})", "unknown verb \"jump\""},
      {R"({"frame":0,"do":"mouse","buton":"down"})", "unknown field \"buton\""},
      {R"({"frame":0,"do":"mouse","button":"press","x":1,"y":1})", "\"button\" must be one of down, up, move"},
      {R"({"frame":0,"do":"mouse","button":"move"})", "needs a position"},
      {R"({"frame":0,"do":"mouse","button":"down","x":1})", "both \"x\" and \"y\""},
      {R"({"frame":0,"do":"mouse","button":"down","x":1,"y":2,"world":[1,2]})", "not both"},
      {R"({"frame":0,"do":"mouse","button":"down","world":[1]})", "[x, y]"},
      {R"({"frame":0,"do":"mouse","button":"down","x":"1","y":2})", "\"x\" must be a number"},
      {R"({"frame":0,"do":"mouse","button":"down","which":"left"})", "\"which\" must be one of"},
      {R"({"frame":0,"do":"touch","phase":"began","x":1,"y":1})", "needs \"id\""},
      {R"({"frame":0,"do":"touch","id":0,"phase":"pressed","x":1,"y":1})", "\"phase\" must be one of"},
      {R"({"frame":0,"do":"touch","id":0,"phase":"began"})", "needs a position"},
      {R"({"frame":0,"do":"key","key":"Hyper Shift","state":"down"})", "not an SDL key name"},
      {R"({"frame":0,"do":"key","key":"Q"})", "needs \"state\""},
      {R"({"frame":0,"do":"wheel"})", "needs \"delta\""},
      {R"({"frame":0,"do":"click"})", "needs \"ui\""},
      {R"({"frame":0,"do":"click","ui":"A","x":1,"y":2})", "not both"},
      {R"({"frame":0,"do":"dump"})", "needs \"file\""},
      {R"({"frame":0,"do":"screenshot","file":3})", "\"file\" must be a text"},
      {R"({"frame":0,"do":"quit","file":"x"})", "unknown field \"file\""},
      {R"({"frame":0,"do":"text"})", "needs \"text\""},
      {R"({"frame":0,"do":"dt","dt":-0.1})", "\"dt\" must be from 0 to 60 seconds"},
      {R"({"frame":0,"do":"dt","dt":1e9})", "\"dt\" must be from 0 to 60 seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    // The line number is the caller's to give; 7 is arbitrary and must come back at the start of
    // the message.
    EXPECT_FALSE(script.ParseJsonLine(c.line, 7, &error));
    // Searching backwards from position 0 can match just there, which makes this a "starts with"
    // check.
    EXPECT_EQ(error.rfind("line 7: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // A refused line leaves no trace, even when its frame and verb were good.
  EXPECT_EQ(script.LastFrame(), -1);  // nothing was scheduled
}

// Hostile lines: each is refused with a short message, however big the line.
TEST_F(Script, HostileLinesAreRefusedWithAShortMessage) {
  // A line whose delta is an array nested to the given depth. The object around it adds a level,
  // so a depth of kMaxNesting - 1 comes exactly to the limit and fails for its type instead.
  auto nested = [](int depth) {
    return R"({"frame":0,"do":"wheel","delta":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  // Below the limit of 65536 bytes, so these lines get past the length check and are refused for
  // their content. By contrast, nested(50000) has over 100000 bytes and is refused for its length,
  // while nested(10000) fits and is refused for its depth.
  const std::string huge(60000, 'x');
  struct Case {
    std::string line;
    const char* says;
  };
  const Case cases[] = {
      // The line's own object is the first level.
      {nested(ScriptedInputBackend::kMaxNesting - 1), "\"delta\" must be a number"},  // deep, but allowed
      {nested(ScriptedInputBackend::kMaxNesting), "deeper than 32 levels"},
      {nested(10000), "deeper than 32 levels"},
      {nested(50000), "longer than 65536 bytes"},
      {std::string(R"({"frame":0,"do":"quit"})") + '\0' + "anything", "NUL byte"},
      {R"({"frame":0,"do":"mouse","button":")" + huge + R"(","x":1,"y":1})", "must be one of down, up, move"},
      {R"({"frame":0,"do":")" + huge + R"("})", "unknown verb"},
      {R"({"frame":0,"do":"quit",")" + huge + R"(":1})", "unknown field"},
      {R"({"frame":0,"do":"wheel","delta":")" + huge + R"("})", "must be a number"},
      {"{\"frame\":0,\"do\":\"quit\"" + huge, "not valid JSON"},
      {"{\"frame\":0,\"do\":\"\xff\xfe\x1b[2J\"}", "not valid JSON"},  // bytes that are not text
      {R"({"frame":0,"do":"wheel","delta":1e300})", "out of range"},
  };
  for (const Case& c : cases) {
    // Just the start of the line, or a failure would print tens of thousands of characters.
    SCOPED_TRACE(c.line.substr(0, 80));
    std::string error;
    EXPECT_FALSE(script.ParseJsonLine(c.line, 1, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error.substr(0, 300);
    EXPECT_LT(error.size(), 300u) << "quotes at most an excerpt";
    // Printable() changes control bytes and broken UTF-8, so a message it leaves as it was holds
    // neither, though some of these lines do.
    EXPECT_EQ(error, Log::Printable(error)) << "the message is text a terminal shows as it is";
  }
}

// The frames a script plays, written out field by field for comparing.
std::vector<std::string> Played(ScriptedInputBackend& s, int frames) {
  // Both conversions give fixed answers, so two scripts with the same events play identically
  // wherever a position comes from.
  s.SetWorldToScreen(WorldToScreen);
  s.SetUiLocator([](const std::string&) -> std::optional<Vec2> { return Vec2(12, 34); });
  std::vector<std::string> out;
  InputState state;
  for (int f = 0; f < frames; ++f) {
    // The state is local and passed from frame to frame here, not kept in InputDevice, so that two
    // scripts played one after the other don't mix.
    state = state.NextFrame();
    s.Sample(state);
    std::ostringstream o;
    o.precision(9);  // every bit of a float
    o << state.mousePosition.x << "," << state.mousePosition.y << " wheel " << state.wheelDelta << " text '"
      << state.text << "'";
    // Down, held and up for each button as three digits, so a press that lasts one frame too long
    // shows as a difference.
    for (int b = 0; b < kMouseButtonCount; ++b) o << " b" << state.mouseDown[b] << state.mouseHeld[b] << state.mouseUp[b];
    for (const std::string& k : state.keysDown) o << " down " << k;
    for (const std::string& k : state.keysUp) o << " up " << k;
    for (const Touch& t : state.touches)
      o << " touch " << t.fingerId << ":" << static_cast<int>(t.phase) << "@" << t.position.x << "," << t.position.y;
    out.push_back(o.str());
  }
  return out;
}

// What the recorder and the monkey write reads back as the same input, exactly.
TEST_F(Script, WrittenLinesReadBackAsTheSameEvents) {
  using A = ScriptEvent::MouseAction;
  // Chosen to be hard to write back: fractions with no exact decimal form, a tiny negative number,
  // a key name in lower case, and text with quotes, a backslash, a tab and characters outside
  // ASCII.
  const ScriptEvent events[] = {
      ScriptEvent::Mouse(A::Down, ScriptPoint::Screen(0.1f, 719.99f)),
      ScriptEvent::Mouse(A::Down, std::nullopt, kSecondaryButton),
      ScriptEvent::Mouse(A::Move, ScriptPoint::World(-1e-7f, 3.3f), kMiddleButton),
      ScriptEvent::Touch(3, TouchPhase::Began, ScriptPoint::Screen(1.f / 3, 2)),
      ScriptEvent::Key("left shift", true),
      ScriptEvent::Key("F11", true),
      ScriptEvent::Wheel(-0.3f),
      ScriptEvent::Text("ÿ€漢字 \"quoted\" \\ \t"),
      ScriptEvent::ClickUi("Spawn Button"),
      ScriptEvent::ClickAt(ScriptPoint::Screen(5, 6)),
  };
  // Each event takes two ways, written as a line and parsed, or added directly, and the frames
  // they play are compared.
  for (const ScriptEvent& e : events) {
    const std::string line = script_line::Event(1, e);
    SCOPED_TRACE(line);
    ScriptedInputBackend read, direct;
    std::string error;
    ASSERT_TRUE(read.ParseJsonLine(line, 1, &error)) << error;
    direct.Add(1, e);
    // The event sits in frame 1. Frame 0 shows that it does not come early, and frame 2 catches
    // what follows it, such as the release of a click.
    EXPECT_EQ(Played(read, 3), Played(direct, 3));
  }
  ScriptedInputBackend back;
  std::string error;
  ASSERT_TRUE(back.AddJsonLines(script_line::FrameTime(2, 0.0123456789f) + "\n" + script_line::Quit(5), &error)) << error;
  // Before the first dt line there is no scripted frame time.
  EXPECT_FALSE(back.TakeFrameTime(1).has_value());
  // Compared for equality, not nearness: the decimal text must give back the same float.
  EXPECT_EQ(back.TakeFrameTime(2), 0.0123456789f);
  EXPECT_EQ(back.TakeFrameTime(4), 0.0123456789f) << "holds until the next dt";
  EXPECT_TRUE(back.Quits());
}

TEST_F(Script, TypedTextReachesTheFrame) {
  Load(R"({"frame":0,"do":"text","text":"ab"})"
       "\n"
       R"({"frame":0,"do":"text","text":"c"})");
  // Texts of one frame are joined in the order of their lines, and the next frame starts empty.
  EXPECT_EQ(Frame().text, "abc");
  EXPECT_EQ(Frame().text, "");
}

TEST_F(Script, AFileIsLoadedWholeOrNotAtAll) {
  std::string templ = (fs::temp_directory_path() / "ragyard-script-XXXXXX").string();
  // mkdtemp writes the folder's final name over the X's, so it needs the string's own buffer and
  // must run before the path is copied from it.
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  const fs::path dir = templ;
  const fs::path good = dir / "good.jsonl", bad = dir / "bad.jsonl";
  // Windows line ends: the \r before each newline must not disturb the parsing.
  std::ofstream(good) << "{\"frame\":0,\"do\":\"key\",\"key\":\"F11\",\"state\":\"down\"}\r\n"
                         "{\"frame\":2,\"do\":\"quit\"}\r\n";
  std::ofstream(bad) << "{\"frame\":0,\"do\":\"quit\"}\n\n{\"frame\":1,\"do\":\"wheel\",\"delta\":true}\n";

  std::string error;
  EXPECT_FALSE(script.LoadJsonLines(bad.string(), &error));
  EXPECT_EQ(error.rfind(bad.string() + ":3: ", 0), 0u) << error;
  EXPECT_EQ(script.LastFrame(), -1);

  EXPECT_FALSE(script.LoadJsonLines((dir / "missing.jsonl").string(), &error));
  EXPECT_NE(error.find("missing.jsonl"), std::string::npos);

  // The same script object, after two failed loads, must still accept a good file.
  ASSERT_TRUE(script.LoadJsonLines(good.string(), &error)) << error;
  EXPECT_EQ(script.LastFrame(), 2);
  EXPECT_TRUE(script.Quits());
  EXPECT_TRUE(Frame().KeyDown("f11"));

  EXPECT_FALSE(script.LoadJsonLines(dir.string(), &error));
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;

  const fs::path longLine = dir / "long.jsonl";
  // The second line is far beyond 65536 bytes; the message must still give its number.
  std::ofstream(longLine) << "{\"frame\":0,\"do\":\"quit\"}\n{\"frame\":0,\"do\":\"click\",\"ui\":\""
                          << std::string(200000, 'x') << "\"}\n";
  EXPECT_FALSE(script.LoadJsonLines(longLine.string(), &error));
  EXPECT_NE(error.find(":2: the line is longer than 65536 bytes"), std::string::npos) << error.substr(0, 300);
  fs::remove_all(dir);
}

// A file is played as it is read; out of order, it is kept whole; either way each line
// applies at its frame.
TEST_F(Script, AFilePlaysTheSameInOrderOrNot) {
  std::string templ = (fs::temp_directory_path() / "ragyard-script-XXXXXX").string();
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  const fs::path dir = templ;
  const char* inOrder =
      "{\"frame\":0,\"do\":\"wheel\",\"delta\":1}\n# comment\n{\"frame\":2,\"do\":\"wheel\",\"delta\":2}\n"
      "{\"frame\":2,\"do\":\"dt\",\"dt\":0.5}\n{\"frame\":3,\"do\":\"quit\"}\n";
  // The same four events as above with the last frame first, so the reader can't simply play the
  // lines as they come.
  const char* shuffled =
      "{\"frame\":3,\"do\":\"quit\"}\n{\"frame\":2,\"do\":\"wheel\",\"delta\":2}\n{\"frame\":2,\"do\":\"dt\",\"dt\":0.5}\n"
      "{\"frame\":0,\"do\":\"wheel\",\"delta\":1}\n";
  for (const char* text : {inOrder, shuffled}) {
    SCOPED_TRACE(text);
    const fs::path file = dir / "s.jsonl";
    std::ofstream(file) << text;
    ScriptedInputBackend s;
    std::string error;
    ASSERT_TRUE(s.LoadJsonLines(file.string(), &error)) << error;
    // Known before any frame is played, in either order of lines.
    EXPECT_EQ(s.LastFrame(), 3);
    EXPECT_TRUE(s.Quits());
    std::vector<float> wheel;
    std::vector<std::optional<float>> dt;
    bool quit = false;
    InputState state;
    for (int f = 0; f < 4 && !quit; ++f) {
      // Commands are taken before the frame is sampled, so the quit of frame 3 ends the loop after
      // three samples. A quit handed out at another frame does not count and fails the test below.
      for (const ScriptCommand& c : s.TakeCommands(f)) quit = quit || (c.kind == ScriptCommand::Kind::Quit && f == 3);
      if (quit) break;
      state = state.NextFrame();
      s.Sample(state);
      wheel.push_back(state.wheelDelta);
      dt.push_back(s.TakeFrameTime(f));
    }
    EXPECT_TRUE(quit);
    // Frame 1 has no wheel line and reads 0.
    EXPECT_EQ(wheel, (std::vector<float>{1, 0, 2}));
    // The dt of frame 2 does not reach back to frames 0 and 1, even when its line is read before
    // theirs.
    EXPECT_EQ(dt, (std::vector<std::optional<float>>{std::nullopt, std::nullopt, 0.5f}));
    // Frame 3 itself was not sampled; taking its quit was enough to finish the script.
    EXPECT_EQ(s.LastFrame(), -1);
  }
  fs::remove_all(dir);
}

TEST_F(Script, WorldPositionsUseTheConversionOfTheFrameTheyApplyIn) {
  float cameraX = 0;
  // Captures cameraX by reference, so a later change to it acts on events that were scheduled
  // before.
  script.SetWorldToScreen([&](Vec2 w) { return WorldToScreen({w.x - cameraX, w.y}); });
  script.Add(0, ScriptEvent::Mouse(ScriptEvent::MouseAction::Move, ScriptPoint::World(1, 1)));
  script.Add(1, ScriptEvent::Touch(0, TouchPhase::Began, ScriptPoint::World(1, 1)));
  script.Add(1, ScriptEvent::ClickAt(ScriptPoint::World(2, 0)));

  EXPECT_EQ(Frame().mousePosition, Vec2(110, 290));
  cameraX = 1;  // the camera moved before the next frame
  const InputState& s = Frame();
  // With the camera at 1, world (1, 1) is one unit further left than in frame 0: x is 100 instead
  // of 110.
  EXPECT_EQ(s.touches.at(0).position, Vec2(100, 290));
  // The click at world (2, 0) becomes (1, 0) relative to the camera, so pixel (110, 300).
  EXPECT_EQ(s.mousePosition, Vec2(110, 300));
  EXPECT_TRUE(s.MouseDown(kPrimaryButton));
}

TEST_F(Script, WorldPositionWithoutAConversionIsReportedAndSkipped) {
  std::string error;
  // Parsing succeeds, because whether a conversion exists matters only when the event applies. The
  // 4 is kept with the event for the message logged then.
  ASSERT_TRUE(script.ParseJsonLine(R"({"frame":0,"do":"mouse","button":"down","world":[1,1]})", 4, &error));
  LogCapture log;
  const InputState& s = Frame();
  // The whole event is dropped: a press at an unknown place must not turn into a press at the old
  // one.
  EXPECT_FALSE(s.MouseDown(kPrimaryButton));
  EXPECT_TRUE(log.Contains("line 4")) << log.Text();
}

TEST_F(Script, ClickFindsTheElementWhenItApplies) {
  // Records each question to the locator, so the test can tell when and how often it was asked.
  std::vector<std::string> asked;
  script.SetUiLocator([&](const std::string& name) -> std::optional<Vec2> {
    asked.push_back(name);
    if (name == "Delete Button") return Vec2(30, 700);
    return std::nullopt;
  });
  std::string error;
  ASSERT_TRUE(script.ParseJsonLine(R"({"frame":1,"do":"click","ui":"Missing Panel"})", 2, &error));
  ASSERT_TRUE(script.ParseJsonLine(R"({"frame":2,"do":"click","ui":"Delete Button"})", 3, &error));

  Frame();
  // Parsing and playing frame 0 must not look anything up: the element may not exist until its
  // click is due.
  EXPECT_TRUE(asked.empty());
  LogCapture log;
  // An element that can't be found gives no press at all, only a log line with the script's line
  // and the name.
  EXPECT_FALSE(Frame().mouseDown[kPrimaryButton]);
  EXPECT_TRUE(log.Contains("line 2"));
  EXPECT_TRUE(log.Contains("Missing Panel"));

  const InputState* s = &Frame();
  EXPECT_EQ(s->mousePosition, Vec2(30, 700));
  EXPECT_TRUE(s->MouseDown(kPrimaryButton));
  EXPECT_TRUE(s->MouseHeld(kPrimaryButton));
  s = &Frame();
  EXPECT_TRUE(s->MouseUp(kPrimaryButton));
  s = &Frame();
  EXPECT_FALSE(s->MouseUp(kPrimaryButton));
  // One question per click: the release reuses the position found for the press.
  EXPECT_EQ(asked, (std::vector<std::string>{"Missing Panel", "Delete Button"}));
}

TEST_F(Script, LateCommandsAndEventsAreNotLost) {
  // Two frames are played first, so that frames 0 and 1 are past when something is added for them.
  Frame();
  Frame();
  script.Add(0, ScriptEvent::Key("Escape", true));  // already past
  script.AddCommand(1, ScriptCommand{ScriptCommand::Kind::Dump, "late.json"});
  EXPECT_EQ(script.NextFrame(), 2);
  // An event for a frame already gone applies in the next one sampled, here frame 2.
  EXPECT_TRUE(Frame().KeyDown("Escape"));
  // Asking for frame 2 also hands out commands of earlier frames not yet taken, so the dump of
  // frame 1 comes now.
  std::vector<ScriptCommand> commands = script.TakeCommands(2);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].file, "late.json");
}

}  // namespace
