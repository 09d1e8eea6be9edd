// The grab tool end to end on the first scene's ball: a tap lets go at once, and a grab
// just beside the ball pulls it toward the pointer from the first frames.
#include <gtest/gtest.h>

#include <vector>

#include "run_game.h"

using namespace ry::testing;
using nlohmann::json;

namespace {
// The first scene's middle ball (radius 0.4), settled on the ground by frame 300.
constexpr double kBallX = 0.0, kBallRadius = 0.4;
constexpr int kSettled = 300;

json BallNear(const json& dump, double x) {
  for (auto& o : dump["objects"])
    if (o["name"] == "Ball" && std::abs(o["position"][0].get<double>() - x) < 1.0) return o;
  return nullptr;
}

// Runs `lines` as a script (a quit follows the last) and returns the dumps it named.
struct ScriptRun {
  TempDir dir;
  std::ofstream script{dir / "run.jsonl"};
  int lastFrame = 0;
  void Add(const std::string& line, int frame) {
    script << line;
    lastFrame = std::max(lastFrame, frame);
  }
  void Mouse(int frame, const char* button, double x, double y) { Add(e2e::Mouse(frame, button, x, y), frame); }
  void Dump(int frame, const std::string& name) { Add(e2e::Dump(frame, dir / name), frame); }
  int Run() {
    Add(e2e::Quit(lastFrame + 1), lastFrame + 1);
    script.close();
    return RunGame("--headless --script " + (dir / "run.jsonl") + " --data-dir " + (dir / "data"), dir / "log");
  }
  json Read(const std::string& name) { return ReadJson(dir / name); }
};
}  // namespace

TEST(Grab, ATapOnABallLeavesNothingHeldAndTheNextPressElsewhereLeavesTheBallAlone) {
  ScriptRun run;
  run.Dump(kSettled - 1, "before.json");
  // Down and up in one frame, as a trackpad tap arrives.
  run.Mouse(kSettled, "down", kBallX, kBallRadius);
  run.Mouse(kSettled, "up", kBallX, kBallRadius);
  run.Dump(kSettled + 2, "tapped.json");
  // A press on empty sky far to the left, held and dragged for half a second.
  run.Mouse(kSettled + 10, "down", -1.0, 7.0);
  for (int f = kSettled + 11; f <= kSettled + 40; ++f) run.Mouse(f, "move", -1.0 - 0.05 * (f - kSettled - 10), 7.0);
  run.Dump(kSettled + 40, "pressed.json");
  run.Mouse(kSettled + 41, "up", -2.5, 7.0);
  ASSERT_EQ(run.Run(), 0) << ReadText(run.dir / "log");

  json before = BallNear(run.Read("before.json"), kBallX);
  ASSERT_FALSE(before.is_null());
  json tapped = run.Read("tapped.json");
  EXPECT_EQ(tapped["grab"]["holding"], false) << "the tap let go: " << tapped["grab"].dump();
  EXPECT_TRUE(tapped["grab"]["object"].is_null());

  json pressed = run.Read("pressed.json");
  EXPECT_EQ(pressed["grab"]["holding"], false) << "a press on empty sky holds nothing";
  json ball = BallNear(pressed, kBallX);
  ASSERT_FALSE(ball.is_null()) << "the ball was not yanked away";
  EXPECT_NEAR(ball["position"][0].get<double>(), before["position"][0].get<double>(), 0.05) << ball.dump();
  EXPECT_NEAR(ball["position"][1].get<double>(), before["position"][1].get<double>(), 0.05) << ball.dump();
  EXPECT_LT(std::hypot(ball["velocity"][0].get<double>(), ball["velocity"][1].get<double>()), 0.1)
      << "the ball lies still: " << ball.dump();
}

TEST(Grab, AGrabJustBesideABallPullsItTowardThePointerFromTheFirstFrames) {
  // Held still 0.15 right of the ball's edge, at the height of its centre.
  const double px = kBallX + kBallRadius + 0.15, py = kBallRadius;
  ScriptRun run;
  run.Dump(kSettled - 1, "before.json");
  run.Mouse(kSettled, "down", px, py);
  for (int f = 1; f <= 3; ++f) run.Dump(kSettled + f, "held" + std::to_string(f) + ".json");
  run.Mouse(kSettled + 4, "up", px, py);
  ASSERT_EQ(run.Run(), 0) << ReadText(run.dir / "log");

  double x = BallNear(run.Read("before.json"), kBallX)["position"][0].get<double>();
  for (int f = 1; f <= 3; ++f) {
    json held = run.Read("held" + std::to_string(f) + ".json");
    EXPECT_EQ(held["grab"]["object"], "Ball") << "frame " << f;
    json ball = BallNear(held, kBallX);
    ASSERT_FALSE(ball.is_null());
    double nx = ball["position"][0].get<double>();
    EXPECT_GE(nx, x - 1e-4) << "frame " << f << ": never away from the pointer";
    EXPECT_LE(nx, px) << "frame " << f << ": not flung past it";
    EXPECT_GE(ball["velocity"][0].get<double>(), 0) << "frame " << f << ": moving toward the pointer " << ball.dump();
    x = nx;
  }
  EXPECT_GT(x, kBallX + 0.01) << "after three frames the ball has come toward the pointer";
}
