// Building end to end: two crates from the spawn panel, a plank bridge drawn across them with
// the build tool, a car with a person on its roof parked on the bridge, driven across it, and
// the whole construction deleted with one tap; the dump shows each step.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "run_game.h"

using namespace ry::testing;
using namespace ry::testing::e2e;

namespace {
double X(const json& o) { return o["position"][0].get<double>(); }
double Y(const json& o) { return o["position"][1].get<double>(); }

// Where things go: the first scene's crates stand at x = -4 (two stacked) and 3.5 (a big
// one), a ball at 0; the bridge spans the gap between, above the ball.
constexpr double kLeftCrate = -2.3, kRightCrate = 2.0, kBridgeY = 0.95;
constexpr double kBridgeFrom = -3.2, kBridgeTo = 2.6;  // the press clear of every crate
constexpr double kCarX = 1.0;

// Two crates from the spawn panel, the bridge drawn across them, a car parked on it and a
// person on the car's roof; dumps along the way.
void BuildBridge(Script& s, const TempDir& dir) {
  // Two crates, resting on the ground where they appear.
  s.Click(200, "Spawn Button");
  s.Click(205, "Spawn Mode Button");  // Many
  s.Click(210, "Crate Preview");
  s.Tap(220, kLeftCrate, 0.5);
  s.Tap(230, kRightCrate, 0.5);
  s.Dump(260, dir / "crates.json");
  // The bridge: pressed left of the left crate, dragged across both, let go beyond.
  s.Click(270, "Build Button");
  s.Dump(275, dir / "panel.json");
  s.Mouse(280, "down", kBridgeFrom, kBridgeY);
  for (int i = 1; i <= 10; ++i) s.Mouse(280 + i, "move", kBridgeFrom + (kBridgeTo - kBridgeFrom) * i / 10, kBridgeY);
  s.Dump(290, dir / "drawing.json");
  s.Mouse(292, "up", kBridgeTo, kBridgeY);
  s.Dump(293, dir / "bridge.json");
  // A car on the bridge, a person on its roof.
  s.Click(300, "Spawn Button");
  s.Click(305, "Car Preview");
  s.Tap(310, kCarX, 2.4);
  s.Click(320, "Person Preview");
  s.Tap(325, kCarX, 3.6);
  s.Click(330, "Spawn Button");  // closed: no more copies
  s.Dump(480, dir / "loaded.json");
}
}  // namespace

TEST(Build, APlankBridgeBetweenTwoCratesCarriesACarWithAPersonOnTop) {
  TempDir dir;
  {
    Script s(dir / "build.jsonl");
    BuildBridge(s, dir);
    s.Quit(481);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "build.jsonl") + " --data-dir " + (dir / "data"), dir / "log"), 0)
      << ReadText(dir / "log");

  json crates = ReadJson(dir / "crates.json");
  ASSERT_EQ(Named(crates, "Crate").size(), 5u) << "the first scene's three and two more";

  EXPECT_TRUE(Shows(ReadJson(dir / "panel.json"), "Hold And Drag To Build Message")) << "the build panel's hint";

  json drawing = ReadJson(dir / "drawing.json");
  ASSERT_EQ(Named(drawing, "Plank").size(), 1u) << "a plank follows the finger";
  EXPECT_NEAR(X(Named(drawing, "Plank")[0]), kBridgeFrom, 0.02) << "from the press point";
  EXPECT_EQ(drawing["camera"], crates["camera"]) << "the camera holds still while drawing";

  json bridge = ReadJson(dir / "bridge.json");
  std::vector<json> groups = Named(bridge, "Construction");
  ASSERT_EQ(groups.size(), 1u) << bridge["objects"].dump();
  EXPECT_EQ(groups[0]["children"], 3) << "both crates and the plank";
  EXPECT_EQ(groups[0]["welds"], 2);
  EXPECT_EQ(Named(bridge, "Crate").size(), 3u) << "the new crates are in the construction";
  EXPECT_TRUE(Named(bridge, "Plank").empty());

  json loaded = ReadJson(dir / "loaded.json");
  std::vector<json> cars = Named(loaded, "Car");
  ASSERT_EQ(cars.size(), 1u);
  EXPECT_NEAR(X(cars[0]), kCarX, 0.3) << "parked where it landed";
  EXPECT_NEAR(Y(cars[0]), kBridgeY + 0.1 + 0.5, 0.15) << "standing on the plank";
  ASSERT_EQ(loaded["people"].size(), 1u);
  const json& rider = loaded["people"][0];
  EXPECT_GT(rider["hips"][1].get<double>(), Y(cars[0]) + 0.5) << "on the roof";
  EXPECT_TRUE(rider["alive"].get<bool>());
  EXPECT_EQ(Named(loaded, "Construction")[0]["welds"], 2) << "the bridge holds the load";
}

TEST(Build, TheCarDrivesAcrossTheBridgeWithItsRiderAndOneTapDeletesTheWholeConstruction) {
  TempDir dir;
  {
    std::ofstream(dir / "look.jsonl") << Dump(2, dir / "look.json") << Quit(3);
    ASSERT_EQ(RunGame("--headless --script " + (dir / "look.jsonl") + " --data-dir " + (dir / "data0"), dir / "log0"), 0);
    json look = ReadJson(dir / "look.json");
    if (!Shows(look, "Possess Button") || !Shows(look, "Delete Button"))
      GTEST_SKIP() << "needs the possess panel (to use the car) and the delete panel";
  }
  {
    Script s(dir / "drive.jsonl");
    BuildBridge(s, dir);
    // Possess the car by its boot, use it, let it go.
    s.Click(490, "Possess Button");
    s.Tap(500, kCarX + 1.05, 1.6);
    s.Dump(505, dir / "possessed.json");
    s.Click(510, "Use Button");
    s.Click(515, "Possess Button");
    s.Dump(590, dir / "driving.json");
    // One tap on the plank, with the car gone from it, takes the whole bridge.
    s.Click(700, "Delete Button");
    s.Dump(705, dir / "before.json");
    s.Tap(710, kRightCrate - 0.5, kBridgeY);
    s.Dump(715, dir / "deleted.json");
    s.Quit(716);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "drive.jsonl") + " --data-dir " + (dir / "data"), dir / "log"), 0)
      << ReadText(dir / "log");

  json loaded = ReadJson(dir / "loaded.json");
  ASSERT_EQ(Named(loaded, "Car").size(), 1u);
  const double parked = X(Named(loaded, "Car")[0]);
  EXPECT_TRUE(Shows(ReadJson(dir / "possessed.json"), "Use Button")) << "a car is used without a person";

  json driving = ReadJson(dir / "driving.json");
  ASSERT_EQ(Named(driving, "Car").size(), 1u);
  const json car = Named(driving, "Car")[0];
  EXPECT_LT(X(car), parked - 1.0) << "it drove along the bridge, the way it faces";
  EXPECT_GT(Y(car), kBridgeY) << "on the bridge";
  ASSERT_EQ(driving["people"].size(), 1u);
  const json& rider = driving["people"][0];
  EXPECT_NEAR(rider["hips"][0].get<double>(), X(car), 1.3) << "the rider came along";
  EXPECT_GT(rider["hips"][1].get<double>(), Y(car) + 0.4) << "on top";
  EXPECT_EQ(Named(driving, "Construction")[0]["welds"], 2) << "the bridge held";

  json before = ReadJson(dir / "before.json");
  ASSERT_EQ(Named(before, "Construction").size(), 1u) << "still standing before the tap";
  json deleted = ReadJson(dir / "deleted.json");
  EXPECT_TRUE(Named(deleted, "Construction").empty()) << "the tap on the plank took the whole construction";
  EXPECT_EQ(Named(deleted, "Crate").size(), 3u) << "the first scene's crates stay";
  EXPECT_EQ(Named(deleted, "Car").size(), 1u) << "the car was not part of it";
  EXPECT_EQ(deleted["people"].size(), 1u);
}
