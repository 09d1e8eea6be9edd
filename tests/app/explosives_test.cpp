// Explosives end to end: a grenade placed between people from the spawn panel, lit with the
// possess panel's use button, goes off three seconds later with a bang that shakes the view;
// the person beside it is hurt worse than the one further off, the one out of its reach is
// unhurt, debris lies about. A grenade lit and the scene restarted mid-fuse goes off in no
// scene. With the camera shake option at 0, a block's blast shakes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "run_game.h"

using namespace ry::testing;
using nlohmann::json;

namespace {

std::string Line(int frame, const std::string& rest) {
  return "{\"frame\": " + std::to_string(frame) + ", " + rest + "}\n";
}
std::string Click(int frame, const char* ui) { return Line(frame, "\"do\": \"click\", \"ui\": \"" + std::string(ui) + "\""); }
std::string Tap(int frame, double x, double y) {
  std::string at = "\"world\": [" + std::to_string(x) + ", " + std::to_string(y) + "]";
  return Line(frame, "\"do\": \"mouse\", \"button\": \"down\", " + at) +
         Line(frame + 1, "\"do\": \"mouse\", \"button\": \"up\", " + at);
}
std::string Dump(int frame, const std::string& file) { return Line(frame, "\"do\": \"dump\", \"file\": \"" + file + "\""); }

// Places `what` at (x, y) from the spawn panel, then possesses it where it came to rest at
// (x, restY) and presses its use button; the panels are closed again afterwards.
std::string PlaceAndUse(int frame, const char* preview, double x, double y, double restY) {
  return Click(frame, "Spawn Button") + Click(frame + 4, preview) + Tap(frame + 8, x, y) +
         Click(frame + 12, "Spawn Button") + Click(frame + 40, "Possess Button") + Tap(frame + 50, x, restY) +
         Click(frame + 60, "Use Button") + Click(frame + 66, "Possess Button");
}

json Person(const json& dump, size_t i) { return dump["people"].at(i); }
double BloodLost(const json& p) { return p["initialBlood"].get<double>() - p["blood"].get<double>(); }
bool SoundNamed(const json& dump, const std::string& prefix) {
  for (auto& s : dump["sounds"])
    if (s["name"].get<std::string>().rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

TEST(Explosives, AGrenadeAmongPeopleHurtsTheNearOneMostSparesTheOneOutOfReachAndRestartEndsAFuse) {
  // The first scene: crates at (-4, 0.5), (-4.2, 1.5) and (3.5, 0.7); balls at x 0 and 5.5.
  constexpr double kGrenadeX = 1.6, kNear = 1.05, kFar = -0.9, kOutside = -2.9;
  TempDir dir;
  {
    std::ofstream s(dir / "play.jsonl");
    // A grenade lit (at frame 60), and the scene restarted before it goes off.
    s << PlaceAndUse(0, "Grenade Preview", kGrenadeX, 0.35, 0.12) << Dump(70, dir / "first.json")
      << Click(100, "Restart Button") << Dump(300, dir / "restarted.json");
    // Three people, then a grenade among them, lit at frame 440: it goes off 180 frames later.
    s << Click(320, "Spawn Button") << Click(324, "Person Preview") << Click(328, "Spawn Mode Button")
      << Tap(332, kNear, 1.2) << Tap(336, kFar, 1.2) << Tap(340, kOutside, 1.2) << Click(344, "Spawn Button");
    s << PlaceAndUse(380, "Grenade Preview", kGrenadeX, 0.35, 0.12) << Dump(450, dir / "lit.json");
    for (int f = 616; f <= 626; ++f) s << Dump(f, dir / NumberedName("f", f, ".json"));
    s << Dump(720, dir / "after.json") << Line(740, "\"do\": \"quit\"");
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "play.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");

  json lit = ReadJson(dir / "lit.json");
  ASSERT_EQ(lit["explosives"].size(), 1u) << lit["explosives"].dump();
  EXPECT_EQ(lit["explosives"][0]["lit"], true) << "the use button lit it";
  EXPECT_NEAR(lit["explosives"][0]["position"][0].get<double>(), kGrenadeX, 0.2);
  EXPECT_EQ(lit["counts"]["explosions"], 0);

  // The frame it went off in: the first dump that counts a blast.
  json bang;
  for (int f = 616; f <= 626 && bang.is_null(); ++f) {
    json d = ReadJson(dir / NumberedName("f", f, ".json"));
    if (d["counts"]["explosions"] == 1) bang = d;
  }
  ASSERT_FALSE(bang.is_null()) << "it went off about three seconds after it was lit";
  EXPECT_TRUE(bang["explosives"].empty()) << "and is gone";
  EXPECT_TRUE(SoundNamed(bang, "explosion_")) << bang["sounds"].dump();
  EXPECT_GT(bang["camera"]["shake"].get<double>(), 0) << "the view shakes";
  EXPECT_GT(bang["counts"]["garbage"].get<int>(), 0) << "debris flies";

  json after = ReadJson(dir / "after.json");
  ASSERT_EQ(after["people"].size(), 3u);
  json near = Person(after, 0), far = Person(after, 1), outside = Person(after, 2);
  EXPECT_GT(BloodLost(near), BloodLost(far)) << near.dump() << "\n" << far.dump();
  EXPECT_GT(BloodLost(far), 0) << far.dump();
  EXPECT_FALSE(near["tornOff"].empty()) << "a limb beside it came off: " << near.dump();
  EXPECT_GT(near["openWounds"].size(), far["openWounds"].size());
  EXPECT_TRUE(outside["openWounds"].empty() && outside["tornOff"].empty() && outside["alive"] == true)
      << outside.dump();
  EXPECT_EQ(after["camera"]["shake"], 0) << "the shake died away";

  json first = ReadJson(dir / "first.json"), restarted = ReadJson(dir / "restarted.json");
  ASSERT_EQ(first["explosives"].size(), 1u);
  EXPECT_EQ(first["explosives"][0]["lit"], true);
  EXPECT_EQ(restarted["counts"]["explosions"], 0) << "restarted mid-fuse, nothing went off";
  EXPECT_TRUE(restarted["explosives"].empty());
}

TEST(Explosives, WithTheCameraShakeOptionAtZeroABlockGoesOffWithoutShakingTheView) {
  TempDir dir;
  std::filesystem::create_directories(dir / "data");
  {
    std::ofstream prefs(dir / "data/prefs.json");
    prefs << R"({"floats": {"Options Panel ExplosionCameraShake": 0.0}})";
    std::ofstream s(dir / "play.jsonl");
    // Used at frame 60: it beeps and goes off 0.4 s later.
    s << PlaceAndUse(0, "Explosive Block Preview", 1.6, 0.4, 0.12);
    for (int f = 60; f <= 100; f += 2) s << Dump(f, dir / NumberedName("f", f, ".json"));
    s << Line(110, "\"do\": \"quit\"");
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "play.jsonl") + " --data-dir " + (dir / "data"), dir / "log"), 0)
      << ReadText(dir / "log");
  bool wentOff = false;
  for (int f = 60; f <= 100; f += 2) {
    json d = ReadJson(dir / NumberedName("f", f, ".json"));
    EXPECT_EQ(d["options"]["ExplosionCameraShake"], 0) << "read from the preferences";
    EXPECT_EQ(d["camera"]["shake"], 0) << "frame " << f;
    if (d["counts"]["explosions"] == 1) wentOff = true;
  }
  EXPECT_TRUE(wentOff) << "the block went off";
}

TEST(Explosives, ABlockLitBesideTheCratesThrowsThemAndTheBallAcrossThePlayground) {
  // The first scene's crates stand at x -4 (one on top of the other) and a ball lies at x 0.
  constexpr double kBlockX = -2.5;
  TempDir dir;
  {
    std::ofstream s(dir / "play.jsonl");
    // Used at frame 60: it goes off 0.4 s later, about frame 84.
    s << PlaceAndUse(0, "Explosive Block Preview", kBlockX, 0.4, 0.12) << Dump(70, dir / "before.json");
    for (int f = 78; f <= 96; ++f) s << Dump(f, dir / ("f" + std::to_string(f) + ".json"));
    s << Dump(160, dir / "after.json") << Line(170, "\"do\": \"quit\"");
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "play.jsonl") + " --data-dir " + (dir / "data"), dir / "log"), 0)
      << ReadText(dir / "log");
  auto things = [](const json& dump, const std::string& name) {
    std::vector<json> out;
    for (auto& o : dump["objects"])
      if (o["name"] == name) out.push_back(o);
    return out;
  };
  auto x = [](const json& o) { return o["position"][0].get<double>(); };
  auto speed = [](const json& o) { return std::hypot(o["velocity"][0].get<double>(), o["velocity"][1].get<double>()); };

  json before = ReadJson(dir / "before.json"), bang;
  for (int f = 78; f <= 96 && bang.is_null(); ++f) {
    json d = ReadJson(dir / ("f" + std::to_string(f) + ".json"));
    if (d["counts"]["explosions"] == 1) bang = d;
  }
  ASSERT_FALSE(bang.is_null()) << "the block went off";
  json after = ReadJson(dir / "after.json");
  std::vector<json> crates = things(bang, "Crate"), cratesBefore = things(before, "Crate"),
                    cratesAfter = things(after, "Crate");
  ASSERT_EQ(crates.size(), 3u);
  for (size_t i = 0; i < crates.size(); ++i) {
    if (x(cratesBefore[i]) > 0) continue;  // the one across the playground is out of reach
    SCOPED_TRACE(cratesBefore[i].dump());
    EXPECT_GT(speed(crates[i]), 2) << "thrown off by the blast";
    EXPECT_LT(x(cratesAfter[i]), x(cratesBefore[i]) - 0.8) << "and landed well away from the block";
  }
  std::vector<json> balls = things(bang, "Ball"), ballsAfter = things(after, "Ball");
  ASSERT_FALSE(balls.empty());
  EXPECT_GT(speed(balls[0]), 4) << balls[0].dump();
  EXPECT_GT(x(ballsAfter[0]), 2) << "rolled off across the playground";
}
