// Items end to end: with the bump chance at 100 on the options panel, a pistol dropped beside
// a standing person goes off as it lands and hits that person; a knife flung at another
// person opens a wound. The dump shows both wounds and that nobody holds either item.
#include <gtest/gtest.h>

#include "run_game.h"

using namespace ry::testing;
using namespace ry::testing::e2e;

TEST(Items, ALandingPistolShootsThePersonBesideItAndAFlungKnifeWoundsAnother) {
  TempDir dir;
  // Where the bump chance's slider lies on the options panel.
  {
    std::ofstream s(dir / "probe.jsonl");
    s << Click(10, "Options Button") << Dump(20, dir / "options.json") << Quit(22);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "probe.jsonl") + " --data-dir " + (dir / "probe"), dir / "log0"), 0)
      << ReadText(dir / "log0");
  json slider = Rect(ReadJson(dir / "options.json"), "RandomItemUseWhenItCollidesChance Slider");
  ASSERT_TRUE(slider.is_array()) << "the bump chance is on the options panel";
  double sx = slider[0].get<double>(), sy = slider[1].get<double>() + slider[3].get<double>() / 2;
  double right = sx + slider[2].get<double>() + 60;

  const double shot = 1.8, cut = -2.0;  // where the two people stand, clear of the first scene's crates
  {
    std::ofstream s(dir / "items.jsonl");
    // The chance dragged all the way up.
    s << Click(10, "Options Button") << MouseAt(20, "down", sx + slider[2].get<double>() / 2, sy)
      << MouseAt(23, "move", right, sy) << MouseAt(25, "up", right, sy) << Click(30, "Options Button")
      // Two people, placed one per tap.
      << Click(40, "Spawn Button") << Click(44, "Person Preview")
      << Click(48, "Spawn Mode Button") << Tap(52, shot, 1.2) << Tap(56, cut, 1.2)
      // A pistol pointing at the first one, dropped a little way beside its feet once it stands.
      << Click(70, "Pistol Preview") << Tap(120, shot - 0.9, 0.45)
      << Dump(150, dir / "shot.json")
      // A knife dropped in the air beside the second, grabbed as it falls and flung at its chest.
      << Click(160, "Knife Preview") << Tap(170, cut - 1.6, 2.5)
      << Click(172, "Spawn Button")
      << Mouse(175, "down", cut - 1.6, 2.45);
    const double path[][2] = {{cut - 1.3, 2.2}, {cut - 0.9, 1.9}, {cut - 0.5, 1.6}};
    for (int i = 0; i < 3; ++i) s << Mouse(176 + i, "move", path[i][0], path[i][1]);
    s << Mouse(179, "up", path[2][0], path[2][1]) << Quit(300);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "items.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");

  json end = ReadJson(dir / "end.json");
  EXPECT_EQ(end["options"]["RandomItemUseWhenItCollidesChance"], 100) << "set on the panel";
  ASSERT_EQ(end["people"].size(), 2u);
  // People are listed in the order they were placed.
  json first = end["people"][0], second = end["people"][1];
  json atShot = ReadJson(dir / "shot.json")["people"][0];
  EXPECT_FALSE(atShot["openWounds"].empty()) << "shot as the pistol landed: " << atShot.dump();
  EXPECT_FALSE(first["openWounds"].empty()) << first.dump();
  EXPECT_FALSE(second["openWounds"].empty()) << "cut by the knife: " << second.dump();
  int items = 0;
  for (auto& o : end["objects"]) {
    if (o["name"] != "Pistol" && o["name"] != "Knife") continue;
    ++items;
    EXPECT_EQ(o["taken"], false) << o.dump();
  }
  EXPECT_EQ(items, 2);
  ASSERT_EQ(end["items"].size(), 2u) << end["items"].dump();
  for (auto& item : end["items"]) EXPECT_TRUE(item["taken"] == false && item["holder"].is_null()) << item.dump();
}

// A spear flung at a person facing left stays in its chest for a second; the person is
// turned round from the control panel and the spear is still in, with the one wound it made.
TEST(Items, ASpearStaysInAPersonFacingLeftAndWhenItTurnsRound) {
  TempDir dir;
  constexpr int kTurn = 300;
  {
    Script s(dir / "spear.jsonl");
    s.Click(5, "Spawn Button");
    s.Click(8, "Spawn Mode Button");
    s.Click(10, "Person Preview");
    s.Tap(12, -6.5, 1.2);
    s.Click(24, "Spawn Button");
    // Taken under control, turned to face left and let go.
    s.Click(40, "Control Button");
    s.Tap(90, -6.5, 1.0);
    s.Click(95, "Flip Person Button");
    s.Click(100, "Control Button");
    // The spear, grabbed ahead of its middle so it stays level, thrown at the chest.
    s.Spawn(210, "Spear", -8.5, 1.3);
    s.Fling(222, -8.2, 1.3, 0.25, 0, 3);
    for (int f = 245; f <= kTurn + 55; f += 10) s.Dump(f, dir / ("at" + std::to_string(f) + ".json"));
    // A second after it struck, taken again (a tap on its legs) and turned round.
    s.Click(kTurn - 20, "Control Button");
    s.Tap(kTurn - 10, -6.3, 0.5);
    s.Click(kTurn, "Flip Person Button");
    s.Quit(kTurn + 61);
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "spear.jsonl") + " --data-dir " + (dir / "data"), dir / "log"), 0)
      << ReadText(dir / "log");
  for (int f = 245; f <= kTurn + 55; f += 10) {
    json dump = ReadJson(dir / ("at" + std::to_string(f) + ".json"));
    ASSERT_EQ(dump["people"].size(), 1u) << "frame " << f;
    json person = dump["people"][0];
    EXPECT_EQ(person["facingLeft"], f < kTurn) << "frame " << f;
    EXPECT_EQ(person["pierced"], json::array({"Chest"})) << "frame " << f << ": " << person.dump();
    EXPECT_EQ(person["openWounds"], json({{"Chest", 1}})) << "frame " << f << ": one strike, one wound";
  }
}
