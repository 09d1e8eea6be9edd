// Spawning from the toolbar end to end: open the spawn panel, pick the crate, tap the sky.
#include <gtest/gtest.h>

#include "run_game.h"

using namespace ry::testing;
using namespace ry::testing::e2e;

namespace {
// The one object named `name` within `radius` of (x, y), or null.
json Near(const json& dump, const std::string& name, double x, double y, double radius) {
  for (const json& o : Named(dump, name))
    if (std::hypot(o["position"][0].get<double>() - x, o["position"][1].get<double>() - y) < radius) return o;
  return nullptr;
}
}  // namespace

TEST(Spawn, ACrateFromThePanelAppearsWhereTheSkyIsTappedAndFalls) {
  constexpr double kX = -1.5, kY = 4.6;  // open sky above the ground, right of the first crates, below the panel
  TempDir dir;
  {
    Script s(dir / "spawn.jsonl");
    s.Click(10, "Spawn Button");
    s.Click(20, "Crate Preview");
    s.Dump(25, dir / "selected.json");
    s.Tap(30, kX, kY);
    s.Dump(32, dir / "placed.json");
    s.Tap(40, 3.0, 6.0);
    s.Quit(400);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "spawn.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");

  json selected = ReadJson(dir / "selected.json");
  EXPECT_TRUE(Shows(selected, "Spawn Panel"));
  EXPECT_TRUE(Shows(selected, "Tap To Place Message")) << "the hint asks for a tap";
  EXPECT_EQ(Named(selected, "Crate").size(), 3u) << "picking a preview places nothing";

  json placed = ReadJson(dir / "placed.json");
  EXPECT_EQ(Named(placed, "Crate").size(), 4u);
  json copy = Near(placed, "Crate", kX, kY, 0.2);
  ASSERT_FALSE(copy.is_null()) << "a crate where the sky was tapped: " << placed["objects"].dump();
  EXPECT_NEAR(copy["scale"][0].get<double>(), 1, 1e-6);
  EXPECT_FALSE(Shows(placed, "Tap To Place Message"));

  json end = ReadJson(dir / "end.json");
  EXPECT_EQ(Named(end, "Crate").size(), 4u) << "One mode: the second tap placed nothing";
  json landed = Near(end, "Crate", kX, 0.5, 0.6);
  ASSERT_FALSE(landed.is_null()) << "fell to the ground below: " << end["objects"].dump();
  EXPECT_LT(std::hypot(landed["velocity"][0].get<double>(), landed["velocity"][1].get<double>()), 0.05)
      << "and came to rest";
}
