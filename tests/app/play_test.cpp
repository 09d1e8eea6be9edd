// Playing the game end to end through --script: grabbing and flinging, and options that
// outlive the program.
#include <gtest/gtest.h>

#include "run_game.h"

using namespace ry::testing;
using nlohmann::json;

namespace {
// The crate nearest to x in a dump.
json CrateNear(const json& dump, double x) {
  // Stays null if the dump has no crate, and reading a coordinate from it as a double then throws,
  // which fails the test. Only x is compared, so a crate lifted straight up is still found; on a
  // tie the first in the dump wins.
  json best;
  double bestD = 1e9;
  for (auto& o : dump["objects"])
    if (o["name"] == "Crate" && std::abs(o["position"][0].get<double>() - x) < bestD) {
      bestD = std::abs(o["position"][0].get<double>() - x);
      best = o;
    }
  return best;
}
}  // namespace

TEST(Play, DragACrateUpAndLetItFall) {
  TempDir dir;
  {
    std::ofstream s(dir / "drag.jsonl");
    s << R"({"frame": 120, "do": "mouse", "button": "down", "world": [-4.0, 0.5]})" << "\n";
    // Forty moves of 0.1 upwards: frame 121 puts the pointer at y 0.6 and frame 160 at 4.5, the
    // height at which it is later released.
    for (int f = 121; f <= 160; ++f)
      s << R"({"frame": )" << f << R"(, "do": "mouse", "button": "move", "world": [-4.0, )" << 0.5 + (f - 120) * 0.1
        << "]}\n";
    // The dump comes 15 frames after the last move, which gives the crate time to follow the
    // pointer, and 5 before the release, so it shows the crate still held.
    s << R"({"frame": 175, "do": "dump", "file": ")" << (dir / "held.json") << "\"}\n"
      << R"({"frame": 180, "do": "mouse", "button": "up", "world": [-4.0, 4.5]})" << "\n"
      << R"({"frame": 480, "do": "quit"})" << "\n";
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "drag.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  json held = CrateNear(ReadJson(dir / "held.json"), -4);
  EXPECT_GT(held["position"][1].get<double>(), 3.5) << "carried up on the spring: " << held.dump();
  // The run lasts 300 frames beyond the release, time for the crate to land and settle.
  json rest = CrateNear(ReadJson(dir / "end.json"), -4);
  EXPECT_LT(rest["position"][1].get<double>(), 2.2) << "fell back down: " << rest.dump();
  EXPECT_LT(std::hypot(rest["velocity"][0].get<double>(), rest["velocity"][1].get<double>()), 0.05)
      << "and came to rest";
}

TEST(Play, OptionsChangedOnThePanelSurviveARestartOfTheProgram) {
  TempDir dir;
  {
    std::ofstream s(dir / "change.jsonl");
    // Frame 40 both dumps and closes the panel; the dump stands first because it has to show the
    // panel still open.
    s << R"({"frame": 10, "do": "click", "ui": "Options Button"})" << "\n"
      << R"({"frame": 20, "do": "click", "ui": "ShowFramesPerSecond Toggle"})" << "\n"
      << R"({"frame": 30, "do": "click", "ui": "StainFromPerDropChance Slider"})" << "\n"
      << R"({"frame": 40, "do": "dump", "file": ")" << (dir / "open.json") << "\"}\n"
      << R"({"frame": 40, "do": "click", "ui": "Options Button"})" << "\n"
      << R"({"frame": 50, "do": "quit"})" << "\n";
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "change.jsonl") + " --data-dir " + (dir / "data"), dir / "log1"), 0)
      << ReadText(dir / "log1");
  json open = ReadJson(dir / "open.json");
  bool panelListed = false;
  for (auto& e : open["ui"]) panelListed = panelListed || e["name"] == "Options Panel";
  EXPECT_TRUE(panelListed) << "the panel was open";
  EXPECT_EQ(open["options"]["ShowFramesPerSecond"], true);
  float chance = open["options"]["StainFromPerDropChance"].get<float>();
  // The click presses the slider's centre, so the value need only be close to 50.
  EXPECT_NEAR(chance, 50, 2) << "the slider's middle";

  json stored = ReadJson(dir / "data/prefs.json");
  EXPECT_EQ(stored.dump().find("Options Panel ShowFramesPerSecond") != std::string::npos, true) << stored.dump();

  // This run has no script, so the changed values can only come from the data folder both runs
  // share.
  ASSERT_EQ(RunGame("--headless --frames 3 --data-dir " + (dir / "data") + " --dump " + (dir / "second.json"),
                    dir / "log2"),
            0)
      << ReadText(dir / "log2");
  json second = ReadJson(dir / "second.json");
  EXPECT_EQ(second["options"]["ShowFramesPerSecond"], true);
  // Compared with what the first run reported rather than with 50, as the click may land slightly
  // off the middle; 1e-4 leaves room for rounding when the value is stored and read back.
  EXPECT_NEAR(second["options"]["StainFromPerDropChance"].get<float>(), chance, 1e-4);
  EXPECT_EQ(second["options"]["BloodLossOnHit"], 25) << "untouched options keep their defaults";
}
