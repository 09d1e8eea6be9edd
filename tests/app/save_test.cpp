// Saving and loading end to end: a sandbox built with the mouse (a plank bridge between two
// crates, a car on it with a person on the roof, a person dropped from high up) is saved into a
// slot of the save panel; the game is started again with --load, and again without it to load
// the slot from the panel; both dumps show the sandbox as it was. A damaged file given to
// --load ends the run before it starts, saying why.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "run_game.h"

using namespace ry::testing;
using nlohmann::json;

namespace {

struct Script {
  std::ofstream out;
  explicit Script(const std::string& path) : out(path) {}
  void Click(int frame, const char* ui) { out << R"({"frame": )" << frame << R"(, "do": "click", "ui": ")" << ui << "\"}\n"; }
  void Mouse(int frame, const char* button, double x, double y) {
    out << R"({"frame": )" << frame << R"(, "do": "mouse", "button": ")" << button << R"(", "world": [)" << x << ", "
        << y << "]}\n";
  }
  void Tap(int frame, double x, double y) {
    Mouse(frame, "down", x, y);
    Mouse(frame + 1, "up", x, y);
  }
  void Dump(int frame, const std::string& file) {
    out << R"({"frame": )" << frame << R"(, "do": "dump", "file": ")" << file << "\"}\n";
  }
  void Quit(int frame) { out << R"({"frame": )" << frame << R"(, "do": "quit"})" << "\n"; }
};

// The saved things of a dump: everything but the playground, the interface and effects.
std::vector<json> Things(const json& dump) {
  static const std::vector<std::string> kThings = {"Person", "Crate", "Ball", "Car", "Plank", "Construction", "Barrel"};
  std::vector<json> out;
  for (const json& o : dump["objects"])
    if (std::find(kThings.begin(), kThings.end(), o["name"].get<std::string>()) != kThings.end()) out.push_back(o);
  return out;
}

// Both dumps show the same sandbox: the same things in the same order, where they were, and
// the same people in the same state.
void ExpectSameSandbox(const json& was, const json& is) {
  const std::vector<json> a = Things(was), b = Things(is);
  ASSERT_EQ(a.size(), b.size()) << is["objects"].dump();
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i]["name"].get<std::string>() + " " + std::to_string(i));
    EXPECT_EQ(b[i]["name"], a[i]["name"]);
    EXPECT_EQ(b[i].value("welds", 0), a[i].value("welds", 0));
    EXPECT_EQ(b[i]["scale"], a[i]["scale"]);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(b[i]["position"][k].get<double>(), a[i]["position"][k].get<double>(), 0.1);
  }
  ASSERT_EQ(is["people"].size(), was["people"].size());
  for (size_t i = 0; i < was["people"].size(); ++i) {
    const json &p = was["people"][i], &q = is["people"][i];
    SCOPED_TRACE("person " + std::to_string(i));
    for (const char* key : {"alive", "tornOff", "broken", "facingLeft", "pose", "holding", "openWounds"}) EXPECT_EQ(q[key], p[key]) << key;
    // Contacts start afresh on the first step: a person lying on something may take a light
    // knock (a grade-1 hit costs 8 of a person's 8,000).
    EXPECT_NEAR(q["blood"].get<double>(), p["blood"].get<double>(), 0.005 * p["initialBlood"].get<double>());
    for (const char* part : {"head", "hips"})
      for (int k = 0; k < 2; ++k) EXPECT_NEAR(q[part][k].get<double>(), p[part][k].get<double>(), 0.15) << part;
  }
}

struct SaveRun : ::testing::Test {
  TempDir dir;
  std::string data = dir / "data";
  std::string slot = dir / "data/saves/slot-2.json";

  // Builds the sandbox and saves it into slot 2; the dump "saved.json" shows it as saved.
  void BuildAndSave() {
    {
      Script s(dir / "build.jsonl");
      s.Click(10, "Spawn Button");
      s.Click(15, "Spawn Mode Button");  // Many
      s.Click(20, "Crate Preview");
      s.Tap(30, -2.3, 0.5);
      s.Tap(40, 2.0, 0.5);
      s.Click(60, "Build Button");
      s.Mouse(70, "down", -3.2, 0.95);
      for (int i = 1; i <= 10; ++i) s.Mouse(70 + i, "move", -3.2 + 5.8 * i / 10, 0.95);
      s.Mouse(82, "up", 2.6, 0.95);
      s.Click(90, "Spawn Button");
      s.Click(95, "Car Preview");
      s.Tap(100, 1.0, 2.4);
      s.Click(110, "Person Preview");
      s.Tap(115, 1.0, 3.6);
      s.Tap(125, 6.5, 5.0);  // a person dropped from up high
      s.Click(130, "Spawn Button");
      s.Click(400, "Save Button");
      s.Click(405, "Save Slot 2 Button");  // acts in frame 406
      s.Dump(407, dir / "saved.json");
      s.Quit(408);
    }
    ASSERT_EQ(RunGame("--headless --script " + (dir / "build.jsonl") + " --data-dir " + data, dir / "build.log"), 0)
        << ReadText(dir / "build.log");
    ASSERT_TRUE(std::filesystem::is_regular_file(slot)) << ReadText(dir / "build.log");
  }
};

TEST_F(SaveRun, ASavedSlotComesBackWithLoadAndFromThePanel) {
  BuildAndSave();
  const json saved = ReadJson(dir / "saved.json");
  ASSERT_GE(saved["people"].size(), 2u);

  // Started again with --load: the first frame shows the sandbox as saved.
  {
    Script s(dir / "load.jsonl");
    s.Dump(1, dir / "loaded.json");
    s.Quit(2);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "load.jsonl") + " --data-dir " + data + " --load " + slot, dir / "load.log"), 0)
      << ReadText(dir / "load.log");
  EXPECT_NE(ReadText(dir / "load.log").find("Loaded"), std::string::npos);
  {
    SCOPED_TRACE("--load");
    ExpectSameSandbox(saved, ReadJson(dir / "loaded.json"));
  }

  // Started again without it: the panel shows the slot, and loads it.
  {
    Script s(dir / "panel.jsonl");
    s.Click(5, "Save Button");
    s.Dump(8, dir / "panel.json");
    s.Click(10, "Load Slot 2 Button");  // acts in frame 11
    s.Dump(12, dir / "panel-loaded.json");
    s.Quit(13);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "panel.jsonl") + " --data-dir " + data, dir / "panel.log"), 0)
      << ReadText(dir / "panel.log");
  json panel = ReadJson(dir / "panel.json");
  auto shows = [&](const std::string& name) {
    for (const json& e : panel["ui"])
      if (e["name"] == name) return true;
    return false;
  };
  EXPECT_TRUE(shows("Load Slot 2 Button")) << "slot 2 holds a save";
  EXPECT_FALSE(shows("Load Slot 1 Button")) << "slot 1 is empty";
  SCOPED_TRACE("from the panel");
  ExpectSameSandbox(saved, ReadJson(dir / "panel-loaded.json"));
}

TEST_F(SaveRun, ADamagedFileGivenToLoadEndsTheRunSayingWhy) {
  BuildAndSave();
  std::string text = ReadText(slot);
  std::ofstream(dir / "cut.json") << text.substr(0, text.size() / 3);
  EXPECT_EQ(RunGame("--headless --frames 5 --data-dir " + data + " --load " + (dir / "cut.json"), dir / "cut.log"), 2);
  EXPECT_NE(ReadText(dir / "cut.log").find("cut short"), std::string::npos) << ReadText(dir / "cut.log");
  EXPECT_EQ(ReadText(slot), text) << "the slot itself is untouched";
}

// The press's root in a dump.
std::vector<double> PressRoot(const json& dump) {
  for (const json& o : dump["objects"])
    if (o["name"] == "Hydraulic Press") return {o["position"][0].get<double>(), o["position"][1].get<double>()};
  return {};
}

// A person standing in the press, its ram come down on the person's head, is saved; the game
// is started again with the save, and the second after plays as the unsaved run's did: the
// press stands where it stood, frame by frame, and the person in it stays put too.
TEST_F(SaveRun, APressWithAPersonInItKeepsItsPlaceAfterALoad) {
  {
    Script s(dir / "press.jsonl");
    s.Click(10, "Spawn Button");
    s.Click(15, "Spawn Mode Button");  // Many
    s.Click(20, "Hydraulic Press Preview");
    s.Tap(30, 3, 1.7);
    s.Click(40, "Person Preview");
    s.Tap(50, 3, 0.9);
    s.Click(60, "Spawn Button");
    s.Click(300, "Save Button");
    s.Click(305, "Save Slot 1 Button");  // acts in frame 306, in the rest at the bottom of the stroke
    for (int f = 306; f <= 366; ++f) s.Dump(f, dir / NumberedName("u", f - 306, ".json"));
    s.Quit(367);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "press.jsonl") + " --data-dir " + data, dir / "press.log"), 0)
      << ReadText(dir / "press.log");
  {
    Script s(dir / "again.jsonl");
    for (int f = 0; f <= 60; ++f) s.Dump(f, dir / NumberedName("l", f, ".json"));
    s.Quit(61);
  }
  const std::string save = dir / "data/saves/slot-1.json";
  ASSERT_EQ(RunGame("--headless --script " + (dir / "again.jsonl") + " --data-dir " + data + " --load " + save, dir / "again.log"), 0)
      << ReadText(dir / "again.log");
  for (int f = 1; f <= 60; f += 1) {
    SCOPED_TRACE("frame " + std::to_string(f) + " after the save");
    const json was = ReadJson(dir / NumberedName("u", f, ".json")), is = ReadJson(dir / NumberedName("l", f, ".json"));
    const std::vector<double> a = PressRoot(was), b = PressRoot(is);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[0], a[0], 0.02) << "the press stays where it stands";
    EXPECT_NEAR(b[1], a[1], 0.02) << "the press stays where it stands";
    ASSERT_EQ(is["people"].size(), 1u);
    // Squeezed under the ram, the person's contacts start afresh and it settles a little
    // differently, but it stays where it was.
    for (const char* part : {"head", "hips"})
      for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(is["people"][0][part][k].get<double>(), was["people"][0][part][k].get<double>(), 0.25) << part;
  }
}

// A save of the first format, written before a save kept the press's stroke, the torn meat
// and the wounds in the meat (the first scene's crates and balls, a press, a circular saw,
// a person standing in the press and one the saw has taken apart), still loads and plays.
TEST_F(SaveRun, ASaveOfTheFirstFormatStillLoads) {
  const std::string old = std::string(RAGYARD_SOURCE_DIR) + "/tests/app/saves/format-1.json";
  const json file = ReadJson(old);
  {
    Script s(dir / "old.jsonl");
    s.Dump(1, dir / "first.json");
    s.Dump(120, dir / "later.json");
    s.Quit(121);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "old.jsonl") + " --data-dir " + data + " --load " + old, dir / "old.log"), 0)
      << ReadText(dir / "old.log");
  EXPECT_NE(ReadText(dir / "old.log").find("Loaded 9 things."), std::string::npos) << ReadText(dir / "old.log");
  const json first = ReadJson(dir / "first.json"), later = ReadJson(dir / "later.json");
  ASSERT_EQ(first["people"].size(), 2u);
  const json& torn = first["people"][1];
  size_t tornInFile = 0;
  for (const json& part : file["objects"][8]["person"]["parts"]) tornInFile += part["tornOff"].get<bool>();
  EXPECT_EQ(torn["tornOff"].size(), tornInFile);
  EXPECT_FALSE(torn["alive"]);
  EXPECT_TRUE(first["people"][0]["alive"]);
  const std::vector<double> saved = {file["objects"][5]["position"][0].get<double>(), file["objects"][5]["position"][1].get<double>()};
  for (const json* d : {&first, &later}) {
    const std::vector<double> at = PressRoot(*d);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0], saved[0], 0.05) << "the press stands where it was saved";
    EXPECT_NEAR(at[1], saved[1], 0.05) << "the press stands where it was saved";
  }
}

// A monkey run without --data-dir presses every slot's buttons, but in a throwaway folder:
// the player's data folder gets no saves, and nothing is left behind.
TEST(SaveMonkey, NeverTouchesThePlayersSaves) {
  TempDir home;
  std::filesystem::create_directories(home / "data/Ragyard/Ragyard/saves");
  std::ofstream(home / "data/Ragyard/Ragyard/saves/slot-1.json") << "the player's own";
  const std::string env = "HOME='" + home.path.string() + "' XDG_DATA_HOME='" + (home / "data") + "' ";
  ASSERT_EQ(RunGame("--headless --monkey 1 --frames 8000 --monkey-script " + (home / "in.jsonl"), home / "log", env), 0)
      << ReadText(home / "log");
  EXPECT_NE(ReadText(home / "in.jsonl").find("Save Slot"), std::string::npos) << "the monkey pressed the slots";
  EXPECT_EQ(ReadText(home / "data/Ragyard/Ragyard/saves/slot-1.json"), "the player's own");
  int saves = 0;
  for (auto& e : std::filesystem::directory_iterator(home / "data/Ragyard/Ragyard/saves")) saves += e.is_regular_file();
  EXPECT_EQ(saves, 1);
}

}  // namespace
