// Handling things directly, end to end: possess a crate or a pistol, move it inside its ring
// of buttons, freeze it in the air (and fire the pistol at a person), thaw it, then delete
// what is left of the scene's left side with one rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "run_game.h"

using namespace ry::testing;
using namespace ry::testing::e2e;

namespace {
// The crate nearest to (x, y).
json NearestCrate(const json& dump, double x, double y) {
  json best = nullptr;
  double bestD = 1e9;
  for (const json& o : Named(dump, "Crate")) {
    double d = std::hypot(o["position"][0].get<double>() - x, o["position"][1].get<double>() - y);
    if (d < bestD) bestD = d, best = o;
  }
  return best;
}
// A world point on the 1280 x 720 screen of the dump's camera.
std::pair<double, double> ToScreen(const json& dump, double x, double y) {
  double k = 360.0 / dump["camera"]["halfHeight"].get<double>();
  return {640 + (x - dump["camera"]["x"].get<double>()) * k, 360 - (y - dump["camera"]["y"].get<double>()) * k};
}
}  // namespace

TEST(Manipulate, APossessedCrateIsLiftedFrozenAndThawedThenOneRectangleDeletesAPersonAndTheCrates) {
  // The first scene: crates at (-4, 0.5), (-4.2, 1.5) and (3.5, 0.7); balls at x 0 and 5.5.
  constexpr double kLiftX = -3.5, kLiftY = 4.5;
  TempDir dir;
  {
    std::ofstream s(dir / "play.jsonl");
    // A person, spawned left of the first ball.
    s << Click(10, "Spawn Button") << Click(20, "Person Preview") << Mouse(30, "down", -2, 1.5)
      << Mouse(31, "up", -2, 1.5);
    // Possess the large crate on the right and lift it high over the others. Possessed, it
    // follows the pointer slowly (each step starts it from rest), so the pointer waits there.
    s << Click(50, "Possess Button") << Mouse(60, "down", 3.46, 0.72);
    for (int i = 1; i <= 60; ++i) s << Mouse(60 + i, "move", 3.46 + (kLiftX - 3.46) * i / 60, 0.72 + (kLiftY - 0.72) * i / 60);
    s << Mouse(260, "up", kLiftX, kLiftY) << Dump(300, dir / "lifted.json");
    // Frozen, and the panel closed: it stays up.
    s << Click(310, "Freeze Button")
      << Click(320, "Possess Button") << Dump(420, dir / "stays.json");
    // Possessed again and thawed: closing the panel lets it fall.
    s << Click(430, "Possess Button") << Mouse(440, "down", kLiftX, kLiftY) << Mouse(441, "up", kLiftX, kLiftY)
      << Click(450, "Freeze Button")
      << Click(460, "Possess Button") << Dump(560, dir / "thawed.json");
    // One rectangle over the person and the crates, short of the first ball.
    s << Click(570, "Delete Button") << Click(580, "Delete Mode Button") << Mouse(590, "down", -7.5, 7)
      << Mouse(600, "move", -3, 2) << Mouse(610, "move", -0.8, -0.5)
      << Dump(611, dir / "dragging.json") << Mouse(612, "up", -0.8, -0.5)
      << Quit(660);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "play.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");

  json lifted = ReadJson(dir / "lifted.json");
  json crate = NearestCrate(lifted, kLiftX, kLiftY);
  ASSERT_FALSE(crate.is_null());
  const double cx = crate["position"][0], cy = crate["position"][1];
  EXPECT_LT(std::hypot(cx - kLiftX, cy - kLiftY), 0.5) << "lifted where the pointer let go: " << crate.dump();
  EXPECT_NEAR(crate["velocity"][1].get<double>(), 0, 1e-3) << "hanging still";
  // The ring round it on screen: the copy button up and right of it, scale down below left.
  auto [sx, sy] = ToScreen(lifted, cx, cy);
  json copy = Element(lifted, "Copy Button"), down = Element(lifted, "Scale Down Button");
  ASSERT_FALSE(copy.is_null()) << "the ring shows";
  ASSERT_FALSE(down.is_null());
  EXPECT_GT(copy["rect"][0].get<double>(), sx);
  EXPECT_LT(copy["rect"][1].get<double>() + copy["rect"][3].get<double>(), sy);
  EXPECT_LT(down["rect"][0].get<double>() + down["rect"][2].get<double>(), sx);
  EXPECT_GT(down["rect"][1].get<double>(), sy);
  EXPECT_TRUE(Element(lifted, "Use Button").is_null()) << "a crate has nothing to use";

  json stays = ReadJson(dir / "stays.json");
  json frozen = NearestCrate(stays, kLiftX, kLiftY);
  EXPECT_TRUE(Element(stays, "Copy Button").is_null()) << "the ring goes with the panel";
  EXPECT_NEAR(frozen["position"][0].get<double>(), cx, 1e-3) << "frozen in the air";
  EXPECT_NEAR(frozen["position"][1].get<double>(), cy, 1e-3);

  json thawed = ReadJson(dir / "thawed.json");
  EXPECT_LT(NearestCrate(thawed, kLiftX, 0)["position"][1].get<double>(), cy - 1.5) << "thawed, it fell";

  json dragging = ReadJson(dir / "dragging.json");
  EXPECT_FALSE(Named(dragging, "Delete Selector").empty()) << "the rectangle shows while dragging";
  EXPECT_EQ(Named(dragging, "Person").size(), 1u);

  json end = ReadJson(dir / "end.json");
  EXPECT_TRUE(Named(end, "Crate").empty()) << end["objects"].dump();
  EXPECT_TRUE(Named(end, "Person").empty());
  EXPECT_TRUE(end["people"].empty());
  EXPECT_TRUE(Named(end, "Delete Selector").empty()) << "no rectangle left";
  EXPECT_EQ(Named(end, "Ball").size(), 2u) << "what lay outside stays";
  EXPECT_FALSE(Named(end, "Ground").empty());
}

TEST(Manipulate, APossessedPistolFrozenInTheAirShootsAPersonThenThawedFallsAndOneRectangleDeletesIt) {
  // A person either side of the first ball, a pistol spawned between them at chest height.
  constexpr double kLeft = -2.0, kRight = 1.9, kX = 0, kY = 2.2, kLiftY = 1.5;
  TempDir dir;
  {
    std::ofstream s(dir / "play.jsonl");
    s << Click(5, "Spawn Button") << Click(10, "Person Preview") << Mouse(15, "down", kLeft, 1.2)
      << Mouse(16, "up", kLeft, 1.2) << Click(20, "Person Preview") << Mouse(25, "down", kRight, 1.2)
      << Mouse(26, "up", kRight, 1.2);
    // The pistol, possessed as soon as it appears above the ball and brought down inside its
    // ring to the people's chest height.
    s << Click(120, "Pistol Preview") << Mouse(130, "down", kX, kY) << Mouse(131, "up", kX, kY)
      << Click(132, "Possess Button") << Mouse(134, "down", kX, kY - 0.02);
    for (int i = 1; i <= 20; ++i) s << Mouse(134 + i, "move", kX, kY - 0.02 + (kLiftY - kY) * i / 20);
    s << Mouse(230, "up", kX, kLiftY) << Dump(240, dir / "lifted.json");
    // Frozen in the air and fired once, at the person on the right.
    s << Click(250, "Freeze Button") << Click(270, "Use Button")
      << Dump(310, dir / "shot.json");
    // Thawed and let go, it falls; then one rectangle over the left person, the pistol and
    // the two crates on the left.
    s << Click(320, "Freeze Button") << Click(330, "Possess Button")
      << Dump(400, dir / "thawed.json") << Click(410, "Delete Button")
      << Click(420, "Delete Mode Button") << Mouse(430, "down", -7.5, 7) << Mouse(440, "move", -3, 2)
      << Mouse(450, "move", 1.2, -0.5) << Mouse(451, "up", 1.2, -0.5) << Quit(500);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "play.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");

  auto pistol = [](const json& dump) {
    std::vector<json> found = Named(dump, "Pistol");
    return found.size() == 1 ? found[0] : json(nullptr);
  };
  // How badly the person standing near x is hurt: open wounds, then blood lost.
  auto hurt = [](const json& dump, double x) {
    for (const json& p : dump["people"])
      if (std::fabs(p["hips"][0].get<double>() - x) < 1.0) {
        int wounds = 0;
        for (const auto& [part, n] : p["openWounds"].items()) wounds += n.get<int>();
        return std::pair<int, double>{wounds, p["initialBlood"].get<double>() - p["blood"].get<double>()};
      }
    return std::pair<int, double>{-1, 0};
  };
  auto wounded = [&](const json& before, const json& after, double x) {
    auto [w0, lost0] = hurt(before, x);
    auto [w1, lost1] = hurt(after, x);
    return w0 >= 0 && (w1 > w0 || lost1 > lost0 + 1);
  };
  json lifted = ReadJson(dir / "lifted.json");
  json gun = pistol(lifted);
  ASSERT_FALSE(gun.is_null()) << lifted["objects"].dump();
  EXPECT_NEAR(gun["position"][1].get<double>(), kLiftY, 0.15) << "lifted and hanging: " << gun.dump();
  EXPECT_FALSE(Element(lifted, "Use Button").is_null()) << "a firearm offers its use button";
  EXPECT_FALSE(Element(lifted, "Copy Button").is_null());
  ASSERT_GE(hurt(lifted, kLeft).first, 0) << "both people stand where they were put";
  ASSERT_GE(hurt(lifted, kRight).first, 0);
  const double facing = std::cos(gun["rotation"].get<double>() * 3.14159265 / 180) * gun["scale"][0].get<double>();
  ASSERT_GT(facing, 0.3) << "made facing right: " << gun.dump();

  json shot = ReadJson(dir / "shot.json");
  EXPECT_TRUE(wounded(lifted, shot, kRight)) << "the person it points at is hit";
  EXPECT_FALSE(wounded(lifted, shot, kLeft)) << "one shot, one person";
  EXPECT_NEAR(pistol(shot)["position"][1].get<double>(), gun["position"][1].get<double>(), 1e-3)
      << "frozen, the kick does not move it";

  json thawed = ReadJson(dir / "thawed.json");
  EXPECT_LT(pistol(thawed)["position"][1].get<double>(), kLiftY - 0.3) << "thawed, it fell";

  json end = ReadJson(dir / "end.json");
  EXPECT_TRUE(Named(end, "Pistol").empty()) << end["objects"].dump();
  ASSERT_EQ(end["people"].size(), 1u) << "the person on the right stays";
  EXPECT_GT(end["people"][0]["hips"][0].get<double>(), 1.2);
  int crates = 0;
  for (const json& c : Named(end, "Crate")) crates += c["position"][0].get<double>() < 1.2;
  EXPECT_EQ(crates, 0) << "the two crates on the left are gone";
  EXPECT_EQ(Named(end, "Crate").size(), 1u) << "the one on the right stays";
}

TEST(Manipulate, AnExplosiveBlockUsedFromItsRingGoesOffAndTakesTheRingWithIt) {
  constexpr double kX = 0, kY = 3;
  TempDir dir;
  {
    std::ofstream s(dir / "play.jsonl");
    s << Click(5, "Spawn Button") << Click(10, "Explosive Block Preview") << Tap(15, kX, kY)
      << Click(20, "Possess Button") << Mouse(25, "down", kX, kY - 0.05) << Mouse(27, "up", kX, kY - 0.05)
      << Dump(30, dir / "possessed.json") << Click(40, "Use Button") << Quit(160);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "play.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");

  json possessed = ReadJson(dir / "possessed.json");
  ASSERT_EQ(Named(possessed, "Explosive Block").size(), 1u) << possessed["objects"].dump();
  ASSERT_TRUE(Shows(possessed, "Use Button")) << "an explosive block is used without a person";
  EXPECT_FALSE(Shows(possessed, "Possess Message"));

  json end = ReadJson(dir / "end.json");
  EXPECT_TRUE(Named(end, "Explosive Block").empty()) << "it went off";
  for (const char* button : {"Use Button", "Mirror Button", "Rotate Left Button", "Rotate Right Button", "Scale Up Button",
                             "Scale Down Button", "Copy Button", "Freeze Button"})
    EXPECT_FALSE(Shows(end, button)) << button << " floats on after the blast";
  EXPECT_TRUE(Shows(end, "Possess Message")) << "the panel asks for another object";
}
