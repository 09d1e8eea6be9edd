// People end to end: placed from the spawn panel, one flung against the wall.
#include <gtest/gtest.h>

#include "run_game.h"

using namespace ry::testing;
using nlohmann::json;

TEST(People, ThreePlacedOneFlungAgainstTheWallTheOthersStillStand) {
  TempDir dir;
  {
    std::ofstream s(dir / "fling.jsonl");
    s << R"({"frame": 10, "do": "click", "ui": "Spawn Button"})" << "\n"
      << R"({"frame": 14, "do": "click", "ui": "Person Preview"})" << "\n"
      << R"({"frame": 18, "do": "click", "ui": "Spawn Mode Button"})" << "\n";
    int f = 24;
    for (double x : {-2.0, 1.0, 6.0}) {  // clear of the crates
      s << R"({"frame": )" << f << R"(, "do": "mouse", "button": "down", "world": [)" << x << ", 1.2]}\n"
        << R"({"frame": )" << f + 1 << R"(, "do": "mouse", "button": "up", "world": [)" << x << ", 1.2]}\n";
      f += 4;
    }
    s << R"({"frame": 40, "do": "click", "ui": "Spawn Button"})" << "\n"
      << R"({"frame": 199, "do": "dump", "file": ")" << (dir / "before.json") << "\"}\n"
      // The right-hand person's near hand hangs at about hip height, in front of it.
      << R"({"frame": 200, "do": "mouse", "button": "down", "world": [6.05, 0.8]})" << "\n";
    double x = 6.05, y = 0.8;
    for (int k = 1; k <= 6; ++k) {
      x = std::min(9.3, x + 0.8);
      y += 0.6;
      s << R"({"frame": )" << 200 + k << R"(, "do": "mouse", "button": "move", "world": [)" << x << ", " << y << "]}\n";
    }
    s << R"({"frame": 207, "do": "mouse", "button": "up", "world": [9.3, 4.4]})" << "\n"
      << R"({"frame": 480, "do": "quit"})" << "\n";
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "fling.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  json before = ReadJson(dir / "before.json");
  ASSERT_EQ(before["people"].size(), 3u) << before["people"].dump();
  json end = ReadJson(dir / "end.json");
  ASSERT_EQ(end["people"].size(), 3u);
  int hurt = 0, standing = 0;
  for (auto& p : end["people"]) {
    bool damaged = !p["tornOff"].empty() || !p["broken"].empty();
    double headAboveHips = p["head"][1].get<double>() - p["hips"][1].get<double>();
    if (damaged) ++hurt;
    else if (p["alive"] == true && headAboveHips > 0.4) ++standing;
  }
  EXPECT_EQ(hurt, 1) << end["people"].dump(1);
  EXPECT_EQ(standing, 2) << end["people"].dump(1);
}
