// Blades and hazards end to end: a spear thrown at a standing person sticks in the chest
// and the person bleeds; a weight dropped on a second person's legs bursts them; a
// sledgehammer swung into a third person breaks a bone. The dump tells each.
#include <gtest/gtest.h>

#include <string>

#include "run_game.h"

using namespace ry::testing;
using namespace ry::testing::e2e;

namespace {

bool HasPartOf(const json& names, std::initializer_list<const char*> kinds) {
  for (auto& n : names)
    for (const char* k : kinds)
      if (n.get<std::string>().find(k) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(Hazards, ASpearSticksAWeightBurstsALegAndASledgehammerBreaksABone) {
  TempDir dir;
  {
    Script s(dir / "hazards.jsonl");
    s.Click(5, "Spawn Button");
    s.Click(8, "Spawn Mode Button");
    s.Click(10, "Person Preview");
    s.Tap(12, -6.5, 1.2);  // the first person, for the spear
    s.Tap(16, 1.0, 1.2);   // the second, for the weight
    s.Tap(20, 7.0, 1.2);   // the third, for the hammer
    s.Click(24, "Spawn Button");
    // The second person pulled over by the head and held down a moment, so that it lies on
    // its back, legs to the right, where the weight comes down (a throw would leave it
    // wherever it happens to slide).
    s.Mouse(100, "down", 1.0, 1.47);
    for (int i = 1; i <= 15; ++i) s.Mouse(100 + i, "move", 1.0 - 0.1 * i, 1.47 - 0.078 * i);
    s.Mouse(136, "up", -0.5, 0.3);
    s.Spawn(150, "Weight", 0.7, 3.8);  // falls onto the lying person's legs
    // The spear, grabbed ahead of its middle so it stays level, thrown at the first person's chest.
    s.Spawn(210, "Spear", -8.5, 1.3);
    s.Fling(222, -8.2, 1.3, 0.25, 0, 3);
    s.Dump(300, dir / "struck.json");
    s.Dump(360, dir / "second.json");  // a second after the strike
    // The sledgehammer, head first, swung into the third person's arms.
    s.Spawn(320, "Sledgehammer", 5.2, 1.25);
    s.Fling(332, 5.0, 1.25, 0.3, 0, 4);
    s.Quit(420);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "hazards.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  json struck = ReadJson(dir / "struck.json");
  json end = ReadJson(dir / "end.json");
  ASSERT_EQ(end["people"].size(), 3u) << end["people"].dump(1);
  for (auto& p : end["people"]) ASSERT_TRUE(p.contains("pierced")) << p.dump();

  // A spear that went in shallow works its way out as the person writhes on the ground; how
  // long that takes turns on the smallest differences, so the test asks for the first second.
  json speared = ReadJson(dir / "second.json")["people"][0];
  EXPECT_EQ(speared["pierced"], json::array({"Chest"})) << speared.dump(1);
  EXPECT_EQ(struck["people"][0]["pierced"], json::array({"Chest"})) << "stuck since it struck";
  EXPECT_LT(end["people"][0]["blood"].get<double>(), struck["people"][0]["blood"].get<double>()) << "and bleeding";

  json crushed = struck["people"][1];
  EXPECT_TRUE(HasPartOf(crushed["tornOff"], {"Thigh", "Shin", "Foot"})) << crushed.dump(1);
  EXPECT_FALSE(HasPartOf(crushed["tornOff"], {"Head", "Chest", "Arm", "Hand"})) << crushed.dump(1);
  EXPECT_GT(struck["counts"]["garbage"].get<int>(), 0) << "gore where the leg was";

  json hammered = end["people"][2];
  EXPECT_TRUE(HasPartOf(hammered["broken"], {"Arm", "Forearm", "Hand"})) << hammered.dump(1);
  EXPECT_TRUE(struck["people"][2]["broken"].empty()) << "nothing broken before the swing";
  EXPECT_TRUE(end["people"][0]["broken"].empty() && end["people"][0]["tornOff"].empty()) << "the spear only pierces";
}
