// Blood end to end: two people dropped onto the ground bleed from the impact, leave
// stains on the ground, and the stains fade away on the default schedule.
#include <gtest/gtest.h>

#include "run_game.h"

using namespace ry::testing;
using nlohmann::json;

TEST(Stains, PeopleFallingOntoTheGroundStainItAndTheStainsFadeAway) {
  TempDir dir;
  {
    std::ofstream s(dir / "fall.jsonl");
    s << R"({"frame": 10, "do": "click", "ui": "Spawn Button"})" << "\n"
      << R"({"frame": 14, "do": "click", "ui": "Person Preview"})" << "\n"
      << R"({"frame": 18, "do": "click", "ui": "Spawn Mode Button"})" << "\n"
      // Hips 4 units up, clear of the crates: a hard landing, but nothing tears off.
      << R"({"frame": 24, "do": "mouse", "button": "down", "world": [0.5, 4]})" << "\n"
      << R"({"frame": 25, "do": "mouse", "button": "up", "world": [0.5, 4]})" << "\n"
      << R"({"frame": 28, "do": "mouse", "button": "down", "world": [6.5, 4]})" << "\n"
      << R"({"frame": 29, "do": "mouse", "button": "up", "world": [6.5, 4]})" << "\n"
      << R"({"frame": 34, "do": "click", "ui": "Spawn Button"})" << "\n"
      << R"({"frame": 150, "do": "dump", "file": ")" << (dir / "landed.json") << "\"}\n"
      // The last stains land about two seconds in; 5 s of waiting and 1 s of fading later
      // every one is gone.
      << R"({"frame": 700, "do": "quit"})" << "\n";
  }
  ASSERT_EQ(RunGame("--headless --seed 1 --script " + (dir / "fall.jsonl") + " --data-dir " + (dir / "data") +
                        " --dump " + (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  json landed = ReadJson(dir / "landed.json");
  ASSERT_EQ(landed["people"].size(), 2u) << landed.dump();
  EXPECT_GT(landed["counts"]["stains"].get<int>(), 0);
  for (auto& p : landed["people"]) {
    EXPECT_LT(p["blood"].get<double>(), p["initialBlood"].get<double>()) << p.dump();
    EXPECT_TRUE(p["tornOff"].empty()) << p.dump();
  }
  json end = ReadJson(dir / "end.json");
  EXPECT_EQ(end["counts"]["stains"].get<int>(), 0);
}
