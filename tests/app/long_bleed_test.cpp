// A long bleed end to end: three people placed, one yanked into the right wall so that it
// tears and bleeds, then minutes of game time while the drops fly, under several seeds.
// Drops that nearly stop at the top of their arc once ended the game in Box2D's ray assert.
#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "run_game.h"

using namespace ry::testing;
using nlohmann::json;

namespace {
constexpr int kMinutes = 3;
constexpr int kLastFrame = kMinutes * 60 * 60;

// `midway` is dumped half a minute in, while the torn person still bleeds.
void WriteYankScript(const std::string& path, const std::string& midway) {
  std::ofstream s(path);
  s << R"({"frame": 10, "do": "click", "ui": "Spawn Button"})" << "\n"
    << R"({"frame": 14, "do": "click", "ui": "Person Preview"})" << "\n"
    << R"({"frame": 18, "do": "click", "ui": "Spawn Mode Button"})" << "\n";
  int f = 24;
  for (double x : {-2.0, 1.0, 6.0}) {
    s << R"({"frame": )" << f << R"(, "do": "mouse", "button": "down", "world": [)" << x << ", 1.2]}\n"
      << R"({"frame": )" << f + 1 << R"(, "do": "mouse", "button": "up", "world": [)" << x << ", 1.2]}\n";
    f += 4;
  }
  s << R"({"frame": 40, "do": "click", "ui": "Spawn Button"})" << "\n"
    << R"({"frame": 200, "do": "mouse", "button": "down", "world": [6.05, 0.8]})" << "\n";
  double x = 6.05, y = 0.8;
  for (int k = 1; k <= 6; ++k) {
    x = std::min(9.3, x + 0.8);
    y += 0.6;
    s << R"({"frame": )" << 200 + k << R"(, "do": "mouse", "button": "move", "world": [)" << x << ", " << y << "]}\n";
  }
  s << R"({"frame": 207, "do": "mouse", "button": "up", "world": [9.3, 4.4]})" << "\n"
    << R"({"frame": 1800, "do": "dump", "file": ")" << midway << "\"}\n"
    << R"({"frame": )" << kLastFrame << R"(, "do": "quit"})" << "\n";
}
}  // namespace

TEST(LongBleed, ThreePeopleOneTornBleedForMinutesUnderSeveralSeeds) {
  TempDir dir;
  const std::vector<int> seeds = {8, 3, 17, 29};  // 8 ended the game within 1,800 frames
  for (int seed : seeds)
    WriteYankScript(dir / ("yank" + std::to_string(seed) + ".jsonl"), dir / ("midway" + std::to_string(seed) + ".json"));
  std::vector<std::future<int>> runs;
  for (int seed : seeds) {
    std::string tag = std::to_string(seed);
    runs.push_back(std::async(std::launch::async, [&dir, tag] {
      return RunGame("--headless --seed " + tag + " --script " + (dir / ("yank" + tag + ".jsonl")) + " --data-dir " +
                         (dir / ("data" + tag)) + " --dump " + (dir / ("end" + tag + ".json")),
                     dir / ("log" + tag));
    }));
  }
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::string tag = std::to_string(seeds[i]);
    SCOPED_TRACE("seed " + tag);
    ASSERT_EQ(runs[i].get(), 0) << ReadText(dir / ("log" + tag));
    json end = ReadJson(dir / ("end" + tag + ".json"));
    ASSERT_TRUE(end.is_object());
    EXPECT_EQ(end["frame"], kLastFrame);
    EXPECT_GE(end["time"].get<double>(), kMinutes * 60 - 1);
    ASSERT_EQ(end["people"].size(), 3u);
    int torn = 0;
    for (auto& p : end["people"]) torn += p["tornOff"].empty() ? 0 : 1;
    EXPECT_GE(torn, 1) << "the yanked person tore and bled";
    // Stains fade a few seconds after they land: some half a minute in means drops were
    // still landing then.
    json midway = ReadJson(dir / ("midway" + tag + ".json"));
    ASSERT_TRUE(midway.is_object());
    EXPECT_GT(midway["counts"]["stains"].get<int>(), 0);
  }
}
