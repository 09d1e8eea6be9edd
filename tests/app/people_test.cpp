// People end to end: placed from the spawn panel, one flung against the wall, a heap left
// alone, a lost arm that bleeds the person to death.
#include <gtest/gtest.h>

#include <cmath>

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

namespace {
// Spawns people from the spawn panel (Many mode) by tapping `taps` world points, one every
// 20 frames from frame 24, and closes the panel; returns the frame after the last tap.
int SpawnPeople(std::ofstream& s, const std::vector<std::pair<double, double>>& taps) {
  s << R"({"frame": 10, "do": "click", "ui": "Spawn Button"})" << "\n"
    << R"({"frame": 14, "do": "click", "ui": "Person Preview"})" << "\n"
    << R"({"frame": 18, "do": "click", "ui": "Spawn Mode Button"})" << "\n";
  int f = 24;
  for (auto [x, y] : taps) {
    s << R"({"frame": )" << f << R"(, "do": "mouse", "button": "down", "world": [)" << x << ", " << y << "]}\n"
      << R"({"frame": )" << f + 1 << R"(, "do": "mouse", "button": "up", "world": [)" << x << ", " << y << "]}\n";
    f += 20;
  }
  s << R"({"frame": )" << f << R"(, "do": "click", "ui": "Spawn Button"})" << "\n";
  return f + 2;
}
}  // namespace

TEST(People, ATwentyPersonHeapLeftAloneForAMinuteHoldsTogether) {
  TempDir dir;
  int placed = 0;
  {
    std::ofstream s(dir / "heap.jsonl");
    placed = SpawnPeople(s, std::vector<std::pair<double, double>>(20, {0.5, 4.0}));  // onto one spot
    s << R"({"frame": )" << placed + 60 * 60 << R"(, "do": "quit"})" << "\n";  // a minute untouched
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "heap.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  json end = ReadJson(dir / "end.json");
  ASSERT_EQ(end["people"].size(), 20u);
  for (auto& p : end["people"]) {
    EXPECT_EQ(p["alive"], true) << p.dump();
    EXPECT_TRUE(p["tornOff"].empty()) << p.dump();
  }
}

// Seven taps across the playground, one of them on the crate stack at the left: the person
// put down inside the crates is shoved out of them, and everyone lands unhurt.
TEST(People, PeopleSpawnedAcrossThePlaygroundAndIntoTheCratesLandUnhurt) {
  TempDir dir;
  {
    std::ofstream s(dir / "taps.jsonl");
    std::vector<std::pair<double, double>> taps;
    for (int i = 0; i < 7; ++i) taps.push_back({-6.0 + 2 * i, 1.2});  // the second lands in the crates
    int placed = SpawnPeople(s, taps);
    s << R"({"frame": )" << placed + 300 << R"(, "do": "quit"})" << "\n";
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "taps.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  json end = ReadJson(dir / "end.json");
  ASSERT_EQ(end["people"].size(), 7u);
  for (auto& p : end["people"]) EXPECT_TRUE(p["broken"].empty() && p["tornOff"].empty()) << p.dump();
}

TEST(People, APersonWhoLosesAnArmLivesOnAWhileThenBleedsToDeath) {
  TempDir dir;
  {
    std::ofstream s(dir / "arm.jsonl");
    int f = SpawnPeople(s, {{1.0, 1.2}}) + 120;
    // A violent yank by the near hand (it hangs at hip height, in front): the pointer speeds
    // up to 60 units a second within a tenth of a second.
    double x = 1.05, y = 0.8, speed = 0;
    s << R"({"frame": )" << f << R"(, "do": "mouse", "button": "down", "world": [)" << x << ", " << y << "]}\n";
    for (int k = 1; k <= 12; ++k) {
      speed = std::min(60.0, speed + 10);
      x += speed / 60;
      y += speed * 0.3 / 60;
      s << R"({"frame": )" << f + k << R"(, "do": "mouse", "button": "move", "world": [)" << x << ", " << y << "]}\n";
    }
    s << R"({"frame": )" << f + 13 << R"(, "do": "mouse", "button": "up", "world": [)" << x << ", " << y << "]}\n";
    f += 13;
    s << R"({"frame": )" << f + 60 << R"(, "do": "dump", "file": ")" << (dir / "torn.json") << "\"}\n"
      << R"({"frame": )" << f + 60 * 60 << R"(, "do": "dump", "file": ")" << (dir / "minute.json") << "\"}\n"
      << R"({"frame": )" << f + 60 * 450 << R"(, "do": "quit"})" << "\n";
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "arm.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  json torn = ReadJson(dir / "torn.json")["people"][0];
  bool armLost = false;
  for (auto& part : torn["tornOff"])
    for (const char* arm : {"Front Upper Arm", "Front Forearm"}) armLost = armLost || part == arm;
  ASSERT_TRUE(armLost) << torn.dump();
  EXPECT_EQ(torn["alive"], true) << "an arm is not the head";
  json minute = ReadJson(dir / "minute.json")["people"][0];
  EXPECT_EQ(minute["alive"], true) << "still alive a minute later: " << minute.dump();
  EXPECT_LT(minute["blood"].get<double>(), torn["blood"].get<double>()) << "and bleeding";
  json end = ReadJson(dir / "end.json")["people"][0];
  EXPECT_EQ(end["alive"], false) << "bled to death within seven and a half minutes: " << end.dump();
  EXPECT_LE(end["blood"].get<double>(), 0.0);
}

// Lie Down chosen from the control panel: the person lies on its back within two seconds
// and stays there, head and hips low and level, losing no blood, for ten seconds; so with
// every seed.
TEST(People, LieDownFromTheControlPanelLiesStillAndUnhurtForTenSeconds) {
  for (const char* seed : {"1", "7", "99"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    TempDir dir;
    {
      std::ofstream s(dir / "lie.jsonl");
      s << R"({"frame": 10, "do": "click", "ui": "Spawn Button"})" << "\n"
        << R"({"frame": 14, "do": "click", "ui": "Person Preview"})" << "\n"
        << R"({"frame": 20, "do": "mouse", "button": "down", "world": [1.0, 1.2]})" << "\n"
        << R"({"frame": 21, "do": "mouse", "button": "up", "world": [1.0, 1.2]})" << "\n"
        << R"({"frame": 24, "do": "click", "ui": "Spawn Button"})" << "\n"
        << R"({"frame": 40, "do": "click", "ui": "Control Button"})" << "\n"
        << R"({"frame": 90, "do": "mouse", "button": "down", "world": [1.0, 1.0]})" << "\n"
        << R"({"frame": 91, "do": "mouse", "button": "up", "world": [1.0, 1.0]})" << "\n"
        << R"({"frame": 100, "do": "click", "ui": "Lie Down Pose Button"})" << "\n";
      for (int k = 1; k <= 5; ++k)
        s << R"({"frame": )" << 100 + 120 * k << R"(, "do": "dump", "file": ")" << (dir / ("lie" + std::to_string(k) + ".json")) << "\"}\n";
      s << R"({"frame": 700, "do": "quit"})" << "\n";
    }
    ASSERT_EQ(RunGame(std::string("--headless --seed ") + seed + " --script " + (dir / "lie.jsonl") + " --data-dir " +
                          (dir / "data") + " --dump " + (dir / "end.json"),
                      dir / "log"),
              0)
        << ReadText(dir / "log");
    for (int k = 1; k <= 6; ++k) {
      json d = ReadJson(k <= 5 ? dir / ("lie" + std::to_string(k) + ".json") : dir / "end.json");
      ASSERT_EQ(d["people"].size(), 1u);
      json p = d["people"][0];
      SCOPED_TRACE(std::to_string(2 * k) + " s after the press: " + p.dump());
      EXPECT_EQ(p["pose"], "Lie Down");
      EXPECT_LT(p["head"][1].get<double>(), 0.4);
      EXPECT_LT(p["hips"][1].get<double>(), 0.4);
      EXPECT_NEAR(p["head"][1].get<double>(), p["hips"][1].get<double>(), 0.15) << "lying level";
      EXPECT_EQ(p["blood"].get<double>(), p["initialBlood"].get<double>()) << "no blood lost to its own knocks";
    }
  }
}

// Twenty-five people tapped in 0.25 apart along the ground: ten seconds later each stands
// upright (hips to head within 15 degrees of vertical) or lies on the ground.
TEST(People, TwentyFivePlacedShoulderToShoulderAllStandUprightOrLie) {
  TempDir dir;
  {
    std::ofstream s(dir / "row.jsonl");
    std::vector<std::pair<double, double>> taps;
    for (int i = 0; i < 25; ++i) taps.push_back({-3.0 + 0.25 * i, 1.2});
    int placed = SpawnPeople(s, taps);
    s << R"({"frame": )" << placed + 600 << R"(, "do": "quit"})" << "\n";
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "row.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  json end = ReadJson(dir / "end.json");
  ASSERT_EQ(end["people"].size(), 25u);
  for (auto& p : end["people"]) {
    const double dx = p["head"][0].get<double>() - p["hips"][0].get<double>();
    const double dy = p["head"][1].get<double>() - p["hips"][1].get<double>();
    const bool upright = dy > 0 && std::atan2(std::fabs(dx), dy) * 180 / M_PI < 15;
    const bool lying = p["head"][1].get<double>() < 0.4 && p["hips"][1].get<double>() < 0.4;
    EXPECT_TRUE(p["alive"] == false || upright || lying) << p.dump();
  }
}
