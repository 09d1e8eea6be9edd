// What a new player meets first, end to end: the start view shows the playground whole
// beside the toolbar at every window and interface size, the wheel and a pinch zoom toward
// where they point, a far pan stops with the ground's end beside the toolbar, and Ctrl+Q ends
// the run as the window's close button does, options saved.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "run_game.h"

using namespace ry::testing;
using namespace ry::testing::e2e;

namespace {
// The view of one dump: the main camera's conversions between world and screen pixels.
struct View {
  double camX, camY, half, W, H;
  View(const json& dump, double w, double h)
      : camX(dump["camera"]["x"]), camY(dump["camera"]["y"]), half(dump["camera"]["halfHeight"]), W(w), H(h) {}
  double unitsPerPixel() const { return 2 * half / H; }
  double ScreenX(double x) const { return (x - camX) / unitsPerPixel() + W * 0.5; }
  double ScreenY(double y) const { return H * 0.5 - (y - camY) / unitsPerPixel(); }
  double WorldX(double sx) const { return camX + (sx - W * 0.5) * unitsPerPixel(); }
  double WorldY(double sy) const { return camY - (sy - H * 0.5) * unitsPerPixel(); }
};

double RightOf(const json& rect) { return rect[0].get<double>() + rect[2].get<double>(); }

// A touch at screen pixels.
std::string TouchAt(int frame, int id, const char* phase, double x, double y) {
  std::ostringstream s;
  s << "\"do\": \"touch\", \"id\": " << id << ", \"phase\": \"" << phase << "\", \"x\": " << x << ", \"y\": " << y;
  return Line(frame, s.str());
}
}  // namespace

// The walls' outer faces, the ground and everything that moves are in view right of the
// toolbar: at the normal interface size, the smallest (50%) and largest (130%) ones, and in
// a narrow window and a small one.
TEST(NewPlayer, TheStartViewShowsThePlaygroundWholeBesideTheToolbarAtEverySize) {
  struct Size {
    int w, h;
    float multiplier;  // stored interface size: 100 / percent
  };
  for (Size z : {Size{1280, 720, 1}, Size{1280, 720, 2}, Size{1280, 720, 100.0f / 130}, Size{800, 720, 1},
                 Size{640, 480, 100.0f / 130}}) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h) + " at interface multiplier " +
                 std::to_string(z.multiplier));
    TempDir dir;
    std::filesystem::create_directories(dir.path / "data");
    std::ofstream(dir / "data/prefs.json") << R"({"ints": {}, "floats": {"Options Panel UISizeMultiplier": )"
                                           << z.multiplier << "}}";
    ASSERT_EQ(RunGame("--headless --frames 2 --windowed " + std::to_string(z.w) + " " + std::to_string(z.h) +
                          " --data-dir " + (dir / "data") + " --dump " + (dir / "start.json"),
                      dir / "log"),
              0)
        << ReadText(dir / "log");
    json d = ReadJson(dir / "start.json");
    json bar = Rect(d, "Left Panel");
    ASSERT_FALSE(bar.is_null());
    const View v(d, z.w, z.h);
    int things = 0;
    for (auto& o : d["objects"]) {
      const double x = o["position"][0];
      if (o["name"] == "Left Wall") EXPECT_GE(v.ScreenX(x - 0.5), RightOf(bar)) << "the left wall is under the toolbar";
      if (o["name"] == "Right Wall") EXPECT_LE(v.ScreenX(x + 0.5), z.w) << "the right wall is off screen";
      if (!o.contains("velocity")) continue;  // scenery
      ++things;
      EXPECT_GT(v.ScreenX(x - 0.8), RightOf(bar)) << o["name"] << " is hidden by the toolbar";
    }
    EXPECT_GT(things, 0);
    EXPECT_LT(v.ScreenY(0), z.h) << "the ground is below the screen";
  }
}

// Pointing at a crate on the ground near the bottom and scrolling in six notches: the point
// under the pointer stays under it to a pixel (and the crate with it).
TEST(NewPlayer, TheWheelZoomsTowardThePointer) {
  TempDir dir;
  std::ofstream s(dir / "wheel.jsonl");
  s << Mouse(3, "move", -4, 0.5) << Dump(4, dir / "before.json");  // the crate near the bottom left
  for (int i = 0; i < 6; ++i) s << Line(5 + i, R"("do": "wheel", "delta": 1)");
  s << Dump(12, dir / "after.json") << Quit(13);
  s.close();
  ASSERT_EQ(RunGame("--headless --script " + (dir / "wheel.jsonl") + " --data-dir " + (dir / "data"), dir / "log"), 0)
      << ReadText(dir / "log");
  const View before(ReadJson(dir / "before.json"), 1280, 720), after(ReadJson(dir / "after.json"), 1280, 720);
  EXPECT_NEAR(after.half, before.half - 3, 1e-4) << "six notches of half a unit";
  const double x = before.ScreenX(-4), y = before.ScreenY(0.5);
  EXPECT_GT(y, 720 * 0.75) << "the pointer is near the bottom";
  EXPECT_NEAR(after.ScreenX(-4), x, 1.0);
  EXPECT_NEAR(after.ScreenY(0.5), y, 1.0);
}

// Two fingers on the sky spread apart as they drift: the point between them stays between
// them to a pixel.
TEST(NewPlayer, APinchZoomsAboutThePointBetweenTheFingers) {
  TempDir dir;
  std::ofstream s(dir / "pinch.jsonl");
  double ax = 600, ay = 200, bx = 700, by = 220;
  s << TouchAt(3, 0, "began", ax, ay) << TouchAt(3, 1, "began", bx, by) << Dump(4, dir / "before.json");
  for (int i = 0; i < 20; ++i) {
    ax -= 3, ay += 1, bx += 5, by += 2;
    s << TouchAt(5 + i, 0, "moved", ax, ay) << TouchAt(5 + i, 1, "moved", bx, by);
  }
  s << Dump(26, dir / "after.json") << Quit(27);
  s.close();
  ASSERT_EQ(RunGame("--headless --touch --script " + (dir / "pinch.jsonl") + " --data-dir " + (dir / "data"), dir / "log"),
            0)
      << ReadText(dir / "log");
  const View before(ReadJson(dir / "before.json"), 1280, 720), after(ReadJson(dir / "after.json"), 1280, 720);
  EXPECT_LT(after.half, before.half - 1) << "spreading the fingers zooms in";
  const double wx = before.WorldX(650), wy = before.WorldY(210);
  EXPECT_NEAR(after.ScreenX(wx), (ax + bx) / 2, 1.0);
  EXPECT_NEAR(after.ScreenY(wy), (ay + by) / 2, 1.0);
}

// Panned as far as it goes to either side, the ground's end stops in the middle of the view
// beside the toolbar, the same on both sides.
TEST(NewPlayer, AFarPanStopsWithTheGroundsEndInTheMiddleBesideTheToolbar) {
  for (double way : {1.0, -1.0}) {
    SCOPED_TRACE(way > 0 ? "left" : "right");
    TempDir dir;
    Script s(dir / "pan.jsonl");
    for (int i = 0; i < 5; ++i) {  // drags over the sky, far past the edge
      s.MouseAt(3 + 3 * i, "down", 640 - 500 * way, 100);
      s.MouseAt(4 + 3 * i, "move", 640 + 500 * way, 100);
      s.MouseAt(5 + 3 * i, "up", 640 + 500 * way, 100);
    }
    s.Dump(20, dir / "end.json");
    s.Quit(21);
    s.Close();
    ASSERT_EQ(RunGame("--headless --script " + (dir / "pan.jsonl") + " --data-dir " + (dir / "data"), dir / "log"), 0)
        << ReadText(dir / "log");
    json d = ReadJson(dir / "end.json");
    const View v(d, 1280, 720);
    const double groundEnd = 30 * -way;
    EXPECT_NEAR(v.ScreenX(groundEnd), (RightOf(Rect(d, "Left Panel")) + 1280) / 2, 1.0);
  }
}

TEST(NewPlayer, CtrlQEndsTheRunAfterItsFrameAndTheOptionsAreSaved) {
  TempDir dir;
  {
    std::ofstream s(dir / "quit.jsonl");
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
  EXPECT_LE(d["frame"].get<int>(), 23) << "the run ended at the Ctrl+Q";
  EXPECT_EQ(d["options"]["KeepUsageLog"], false);
  json prefs = ReadJson(dir / "data/prefs.json");
  EXPECT_NE(prefs.dump().find("\"Options Panel KeepUsageLog\""), std::string::npos) << prefs.dump();
  EXPECT_NE(ReadText(dir / "data/prefs.json").find("KeepUsageLog\": 0"), std::string::npos) << prefs.dump();
}
