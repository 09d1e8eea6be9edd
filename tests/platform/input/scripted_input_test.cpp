// Scripts: the JSON-lines format, its errors, world positions, UI clicks and commands.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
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

struct Script : ::testing::Test {
  void SetUp() override { InputDevice::Reset(); }
  void TearDown() override { InputDevice::Reset(); }
  const InputState& Frame() {
    InputDevice::Sample(script);
    return InputDevice::State();
  }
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
  script.SetUiLocator([](const std::string& name) -> std::optional<Vec2> {
    if (name == "Spawn Button") return Vec2(50, 60);
    return std::nullopt;
  });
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
  EXPECT_EQ(s->mousePosition, Vec2(110, 280));
  EXPECT_TRUE(s->MouseHeld(kPrimaryButton));
  EXPECT_EQ(s->touches[0].phase, TouchPhase::Moved);
  EXPECT_EQ(s->touches[0].position, Vec2(100, 300));
  EXPECT_EQ(s->touches[0].deltaPosition, Vec2(90, 280));
  EXPECT_TRUE(s->KeyUp("Space"));
  EXPECT_EQ(s->wheelDelta, 0.0f);

  s = &Frame();  // 2
  EXPECT_TRUE(s->MouseUp(kPrimaryButton));
  EXPECT_TRUE(s->MouseHeld(kSecondaryButton));
  EXPECT_EQ(s->touches[0].phase, TouchPhase::Stationary);

  s = &Frame();  // 3
  EXPECT_EQ(s->touches[0].phase, TouchPhase::Ended);
  EXPECT_EQ(s->touches[0].position, Vec2(100, 300));
  EXPECT_TRUE(s->MouseDown(kPrimaryButton));
  EXPECT_EQ(s->mousePosition, Vec2(50, 60));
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
  EXPECT_EQ(commands[1].line, 16);
  EXPECT_TRUE(script.TakeCommands(5).empty());  // handed out once

  Frame();  // 6
  commands = script.TakeCommands(6);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Quit);
  EXPECT_EQ(commands[0].frame, 6);
  EXPECT_EQ(script.LastFrame(), -1);
}

TEST_F(Script, BadLinesAreRejectedNamingTheLine) {
  struct Case {
    const char* line;
    const char* says;
  };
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    EXPECT_FALSE(script.ParseJsonLine(c.line, 7, &error));
    EXPECT_EQ(error.rfind("line 7: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  EXPECT_EQ(script.LastFrame(), -1);  // nothing was scheduled
}

TEST_F(Script, AFileIsLoadedWholeOrNotAtAll) {
  std::string templ = (fs::temp_directory_path() / "ragyard-script-XXXXXX").string();
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  const fs::path dir = templ;
  const fs::path good = dir / "good.jsonl", bad = dir / "bad.jsonl";
  std::ofstream(good) << "{\"frame\":0,\"do\":\"key\",\"key\":\"F11\",\"state\":\"down\"}\r\n"
                         "{\"frame\":2,\"do\":\"quit\"}\r\n";
  std::ofstream(bad) << "{\"frame\":0,\"do\":\"quit\"}\n\n{\"frame\":1,\"do\":\"wheel\",\"delta\":true}\n";

  std::string error;
  EXPECT_FALSE(script.LoadJsonLines(bad.string(), &error));
  EXPECT_EQ(error.rfind(bad.string() + ":3: ", 0), 0u) << error;
  EXPECT_EQ(script.LastFrame(), -1);

  EXPECT_FALSE(script.LoadJsonLines((dir / "missing.jsonl").string(), &error));
  EXPECT_NE(error.find("missing.jsonl"), std::string::npos);

  ASSERT_TRUE(script.LoadJsonLines(good.string(), &error)) << error;
  EXPECT_EQ(script.LastFrame(), 2);
  EXPECT_TRUE(Frame().KeyDown("f11"));
  fs::remove_all(dir);
}

TEST_F(Script, WorldPositionsUseTheConversionOfTheFrameTheyApplyIn) {
  float cameraX = 0;
  script.SetWorldToScreen([&](Vec2 w) { return WorldToScreen({w.x - cameraX, w.y}); });
  script.Add(0, ScriptEvent::Mouse(ScriptEvent::MouseAction::Move, ScriptPoint::World(1, 1)));
  script.Add(1, ScriptEvent::Touch(0, TouchPhase::Began, ScriptPoint::World(1, 1)));
  script.Add(1, ScriptEvent::ClickAt(ScriptPoint::World(2, 0)));

  EXPECT_EQ(Frame().mousePosition, Vec2(110, 290));
  cameraX = 1;  // the camera moved before the next frame
  const InputState& s = Frame();
  EXPECT_EQ(s.touches.at(0).position, Vec2(100, 290));
  EXPECT_EQ(s.mousePosition, Vec2(110, 300));
  EXPECT_TRUE(s.MouseDown(kPrimaryButton));
}

TEST_F(Script, WorldPositionWithoutAConversionIsReportedAndSkipped) {
  std::string error;
  ASSERT_TRUE(script.ParseJsonLine(R"({"frame":0,"do":"mouse","button":"down","world":[1,1]})", 4, &error));
  LogCapture log;
  const InputState& s = Frame();
  EXPECT_FALSE(s.MouseDown(kPrimaryButton));
  EXPECT_TRUE(log.Contains("line 4")) << log.Text();
}

TEST_F(Script, ClickFindsTheElementWhenItApplies) {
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
  EXPECT_TRUE(asked.empty());
  LogCapture log;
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
  EXPECT_EQ(asked, (std::vector<std::string>{"Missing Panel", "Delete Button"}));
}

TEST_F(Script, LateCommandsAndEventsAreNotLost) {
  Frame();
  Frame();
  script.Add(0, ScriptEvent::Key("Escape", true));  // already past
  script.AddCommand(1, ScriptCommand{ScriptCommand::Kind::Dump, "late.json"});
  EXPECT_EQ(script.NextFrame(), 2);
  EXPECT_TRUE(Frame().KeyDown("Escape"));
  std::vector<ScriptCommand> commands = script.TakeCommands(2);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].file, "late.json");
}

}  // namespace
