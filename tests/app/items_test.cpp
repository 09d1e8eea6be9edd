// Items end to end: with the bump chance at 100 on the options panel, a pistol dropped beside
// a standing person goes off as it lands and hits that person; a knife flung at another
// person opens a wound. The dump shows both wounds and that nobody holds either item.
#include <gtest/gtest.h>

#include <sstream>

#include "run_game.h"

using namespace ry::testing;
using nlohmann::json;

namespace {

json Element(const json& dump, const std::string& name) {
  for (auto& e : dump["ui"])
    if (e["name"] == name) return e["rect"];
  return nullptr;
}

std::string Line(int frame, const std::string& rest) {
  return R"({"frame": )" + std::to_string(frame) + ", " + rest + "}\n";
}
std::string At(double x, double y) {
  std::ostringstream s;
  s << R"("world": [)" << x << ", " << y << "]";
  return s.str();
}
std::string Tap(int frame, double x, double y) {
  return Line(frame, R"("do": "mouse", "button": "down", )" + At(x, y)) +
         Line(frame + 1, R"("do": "mouse", "button": "up", )" + At(x, y));
}

}  // namespace

TEST(Items, ALandingPistolShootsThePersonBesideItAndAFlungKnifeWoundsAnother) {
  TempDir dir;
  // Where the bump chance's slider lies on the options panel.
  {
    std::ofstream s(dir / "probe.jsonl");
    s << Line(10, R"("do": "click", "ui": "Options Button")")
      << Line(20, R"("do": "dump", "file": ")" + (dir / "options.json") + "\"") << Line(22, R"("do": "quit")");
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "probe.jsonl") + " --data-dir " + (dir / "probe"), dir / "log0"), 0)
      << ReadText(dir / "log0");
  json slider = Element(ReadJson(dir / "options.json"), "RandomItemUseWhenItCollidesChance Slider");
  ASSERT_TRUE(slider.is_array()) << "the bump chance is on the options panel";
  double sx = slider[0].get<double>(), sy = slider[1].get<double>() + slider[3].get<double>() / 2;
  double right = sx + slider[2].get<double>() + 60;

  const double shot = 1.8, cut = -2.0;  // where the two people stand, clear of the first scene's crates
  {
    std::ofstream s(dir / "items.jsonl");
    // The chance dragged all the way up.
    s << Line(10, R"("do": "click", "ui": "Options Button")")
      << Line(20, R"("do": "mouse", "button": "down", "x": )" + std::to_string(sx + slider[2].get<double>() / 2) +
                      R"(, "y": )" + std::to_string(sy))
      << Line(23, R"("do": "mouse", "button": "move", "x": )" + std::to_string(right) + R"(, "y": )" + std::to_string(sy))
      << Line(25, R"("do": "mouse", "button": "up", "x": )" + std::to_string(right) + R"(, "y": )" + std::to_string(sy))
      << Line(30, R"("do": "click", "ui": "Options Button")")
      // Two people, placed one per tap.
      << Line(40, R"("do": "click", "ui": "Spawn Button")") << Line(44, R"("do": "click", "ui": "Person Preview")")
      << Line(48, R"("do": "click", "ui": "Spawn Mode Button")") << Tap(52, shot, 1.2) << Tap(56, cut, 1.2)
      // A pistol pointing at the first one, dropped a little way beside its feet once it stands.
      << Line(70, R"("do": "click", "ui": "Pistol Preview")") << Tap(120, shot - 0.9, 0.45)
      << Line(150, R"("do": "dump", "file": ")" + (dir / "shot.json") + "\"")
      // A knife dropped in the air beside the second, grabbed as it falls and flung at its chest.
      << Line(160, R"("do": "click", "ui": "Knife Preview")") << Tap(170, cut - 1.6, 2.5)
      << Line(172, R"("do": "click", "ui": "Spawn Button")")
      << Line(175, R"("do": "mouse", "button": "down", )" + At(cut - 1.6, 2.45));
    const double path[][2] = {{cut - 1.3, 2.2}, {cut - 0.9, 1.9}, {cut - 0.5, 1.6}};
    for (int i = 0; i < 3; ++i) s << Line(176 + i, R"("do": "mouse", "button": "move", )" + At(path[i][0], path[i][1]));
    s << Line(179, R"("do": "mouse", "button": "up", )" + At(path[2][0], path[2][1])) << Line(300, R"("do": "quit")");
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
