// What a new player meets first, end to end: the start view keeps the playground clear of
// the toolbar, and Ctrl+Q ends the run as the window's close button does, options saved.
#include <gtest/gtest.h>

#include <fstream>

#include "run_game.h"

using namespace ry::testing;
using namespace ry::testing::e2e;

TEST(NewPlayer, TheStartViewKeepsEverythingThatMovesClearOfTheToolbar) {
  TempDir dir;
  ASSERT_EQ(RunGame("--headless --frames 2 --data-dir " + (dir / "data") + " --dump " + (dir / "start.json"), dir / "log"),
            0)
      << ReadText(dir / "log");
  json d = ReadJson(dir / "start.json");
  json bar = Rect(d, "Left Panel");
  // Rect gives null when no active element has that name, and the edge computed next needs real
  // numbers.
  ASSERT_FALSE(bar.is_null());
  const double barRight = bar[0].get<double>() + bar[2].get<double>();
  const double W = 1280, H = 720;
  const double camX = d["camera"]["x"], half = d["camera"]["halfHeight"];
  // Maps world x to pixels: half * W / H is half the view's width in world units, so the camera's
  // x lands on 640. With halfHeight 9 that half width is 16, and a point 4 units right of the
  // camera lands at 800.
  auto screenX = [&](double x) { return (x - camX) / (half * W / H) * (W * 0.5) + W * 0.5; };
  int things = 0;
  for (auto& o : d["objects"]) {
    if (!o.contains("velocity")) continue;  // scenery
    ++things;
    EXPECT_GT(screenX(o["position"][0].get<double>() - 0.8), barRight) << o["name"] << " is hidden by the toolbar";
  }
  // Without a moving object the loop above would pass having compared nothing.
  EXPECT_GT(things, 0);
  for (auto& o : d["objects"])
    if (o["name"] == "Right Wall") { EXPECT_LT(screenX(o["position"][0].get<double>() - 0.5), W) << "the right wall shows"; }
}

TEST(NewPlayer, CtrlQEndsTheRunAfterItsFrameAndTheOptionsAreSaved) {
  TempDir dir;
  {
    // The stream closes with this block, so the script is complete on disk before the game reads
    // it.
    std::ofstream s(dir / "quit.jsonl");
    // Ctrl goes down a frame before Q and is not released, so it is still held when Q arrives.
    s << R"({"frame": 5, "do": "click", "ui": "Options Button"})" << "\n"
      << R"({"frame": 10, "do": "click", "ui": "KeepUsageLog Toggle"})" << "\n"
      << R"({"frame": 20, "do": "key", "key": "Left Ctrl", "state": "down"})" << "\n"
      << R"({"frame": 21, "do": "key", "key": "Q", "state": "down"})" << "\n";
  }
  ASSERT_EQ(RunGame("--headless --frames 600 --script " + (dir / "quit.jsonl") + " --data-dir " + (dir / "data") +
                        " --dump " + (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  json d = ReadJson(dir / "end.json");
  // Q goes down at frame 21; an ignored shortcut would let the run go on towards its 600 frames.
  EXPECT_LE(d["frame"].get<int>(), 23) << "the run ended at the Ctrl+Q";
  EXPECT_EQ(d["options"]["KeepUsageLog"], false);
  json prefs = ReadJson(dir / "data/prefs.json");
  EXPECT_NE(prefs.dump().find("\"Options Panel KeepUsageLog\""), std::string::npos) << prefs.dump();
  // Searches the raw file because dump() writes no space after a colon.
  EXPECT_NE(ReadText(dir / "data/prefs.json").find("KeepUsageLog\": 0"), std::string::npos) << prefs.dump();
}
