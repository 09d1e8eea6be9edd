// Taking control of a person end to end: a person is given a pistol in give mode (the pistol
// dragged into its hand with the grab tool), the panel switches to item mode, and a tap on a
// crate behind the person makes it turn round, aim and fire; the bullet strikes the crate.
// Under a window, the pose strip shows distinct live poses that move between two screenshots.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cmath>
#include <sstream>

#include "run_game.h"

using namespace ry::testing;
using nlohmann::json;

namespace {

std::string Line(int frame, const std::string& rest) {
  return R"({"frame": )" + std::to_string(frame) + ", " + rest + "}\n";
}
std::string World(double x, double y) {
  std::ostringstream s;
  s << R"("world": [)" << x << ", " << y << "]";
  return s.str();
}
std::string Mouse(int frame, const char* button, double x, double y) {
  return Line(frame, std::string(R"("do": "mouse", "button": ")") + button + "\", " + World(x, y));
}
std::string Screen(int frame, const char* button, double x, double y) {
  std::ostringstream s;
  s << R"("do": "mouse", "button": ")" << button << R"(", "x": )" << x << R"(, "y": )" << y;
  return Line(frame, s.str());
}
std::string Click(int frame, const std::string& ui) { return Line(frame, R"("do": "click", "ui": ")" + ui + "\""); }
std::string Dump(int frame, const std::string& file) { return Line(frame, R"("do": "dump", "file": ")" + file + "\""); }

json Element(const json& dump, const std::string& name) {
  for (auto& e : dump["ui"])
    if (e["name"] == name) return e["rect"];
  return nullptr;
}
json Person(const json& dump) { return dump["people"].empty() ? json() : dump["people"][0]; }

// The upper crate of the first scene's stack, left of where the person stands.
constexpr double kCrateX = -4.16, kCrateY = 1.53;
constexpr double kPersonX = -1.5;

// A person and a pistol placed, the panel open and the person selected.
std::string SelectedWithAPistol() {
  return Click(10, "Spawn Button") + Click(14, "Person Preview") + Mouse(20, "down", kPersonX, 1.2) +
         Mouse(21, "up", kPersonX, 1.2) + Click(24, "Pistol Preview") + Mouse(30, "down", 1.3, 0.4) +
         Mouse(31, "up", 1.3, 0.4) + Click(34, "Spawn Button") + Click(40, "Control Button") +
         Mouse(90, "down", kPersonX, 1.0) + Mouse(91, "up", kPersonX, 1.0);
}

struct ControlRun : ::testing::Test {
  TempDir dir;
  json probe;
  static constexpr int kDrag = 200;  // the frame the pistol is taken to the person's hand
  static constexpr int kFirstLook = 335, kLastLook = 430;  // dumps while it aims and fires

  // The pose strength slider to its top, the guard pose (a hand held out in front, where a
  // dragged item reaches it first), give mode.
  std::string Prepare(const json& slider) {
    const double sy = slider[1].get<double>() + slider[3].get<double>() / 2;
    const double sx = slider[0].get<double>() + slider[2].get<double>() / 2;
    return SelectedWithAPistol() + Screen(95, "down", sx, sy) + Screen(97, "move", sx + slider[2].get<double>(), sy) +
           Screen(98, "up", sx + slider[2].get<double>(), sy) + Click(100, "Guard Pose Button") +
           Click(104, "Give Button");
  }
  // The layout once the person is selected, then where its hand and the pistol are when the
  // drag starts (the runs are the same up to there).
  void Probe() {
    std::ofstream(dir / "layout.jsonl") << SelectedWithAPistol() << Dump(94, dir / "layout.json")
                                        << Line(95, R"("do": "quit")");
    ASSERT_EQ(RunGame("--headless --script " + (dir / "layout.jsonl") + " --data-dir " + (dir / "l"), dir / "llog"), 0)
        << ReadText(dir / "llog");
    json layout = ReadJson(dir / "layout.json");
    ASSERT_TRUE(layout["underControl"].is_object()) << "the tap selected the person";
    slider = Element(layout, "Pose Strength Slider");
    ASSERT_TRUE(slider.is_array()) << "the pose strength slider is on screen";
    std::ofstream(dir / "probe.jsonl") << Prepare(slider) << Dump(kDrag, dir / "probe.json")
                                       << Line(kDrag + 1, R"("do": "quit")");
    ASSERT_EQ(RunGame("--headless --script " + (dir / "probe.jsonl") + " --data-dir " + (dir / "p"), dir / "plog"), 0)
        << ReadText(dir / "plog");
    probe = ReadJson(dir / "probe.json");
    ASSERT_TRUE(Pistol(probe).is_array());
    ASSERT_TRUE(Person(probe)["hands"]["front"].is_array());
  }
  json slider;
  static json Pistol(const json& dump) {
    for (auto& o : dump["objects"])
      if (o["name"] == "Pistol") return o["position"];
    return nullptr;
  }

  // The pistol lifted and carried slowly into the held-out hand; item mode; then, with
  // `shoot`, a tap on the crate behind the person.
  // `pointerMovesOn`: the mouse, as a player's does, moves on to the right of the person
  // straight after the tap, before the aim is done.
  std::string Play(bool shoot, bool pointerMovesOn = false) {
    const std::string run = !shoot ? "calm" : pointerMovesOn ? "moved" : "shot";
    json gun = Pistol(probe), hand = Person(probe)["hands"]["front"];
    const double gx = gun[0].get<double>(), gy = gun[1].get<double>() + 0.01;
    const double hx = hand[0].get<double>(), hy = hand[1].get<double>(), mx = hx + 0.6;
    std::ostringstream s;
    s << Prepare(slider) << Mouse(kDrag, "down", gx, gy);
    int f = kDrag;
    for (int i = 1; i <= 15; ++i) s << Mouse(++f, "move", gx, gy + (hy - gy) * i / 15);  // up, clear of the ball
    for (int i = 1; i <= 20; ++i) s << Mouse(++f, "move", gx + (mx - gx) * i / 20, hy);
    for (int i = 1; i <= 40; ++i) s << Mouse(++f, "move", mx + (hx - mx) * i / 40, hy);
    // Back to standing, item mode, and the tap.
    s << Mouse(f + 2, "up", hx, hy) << Click(280, "Empty Pose Button") << Click(300, "Use Items Button")
      << Dump(329, dir / (run + "-before.json"));
    if (shoot) s << Mouse(330, "down", kCrateX, kCrateY) << Mouse(331, "up", kCrateX, kCrateY);
    if (pointerMovesOn)
      for (int i = 1; i <= 4; ++i) s << Mouse(331 + i, "move", kCrateX + (kPersonX + 3 - kCrateX) * i / 4, kCrateY + 1);
    for (int frame = kFirstLook; frame <= kLastLook; frame += 5) s << Dump(frame, dir / (run + std::to_string(frame) + ".json"));
    s << Dump(450, dir / (run + ".json")) << Line(451, R"("do": "quit")");
    return s.str();
  }
};

TEST_F(ControlRun, AGivenPistolIsAimedAndFiredAtTheCrateTappedBehindThePerson) {
  Probe();
  if (HasFatalFailure()) return;
  std::ofstream(dir / "shot.jsonl") << Play(true);
  std::ofstream(dir / "calm.jsonl") << Play(false);
  for (const char* run : {"shot", "calm"})
    ASSERT_EQ(RunGame(std::string("--headless --script ") + (dir / (std::string(run) + ".jsonl")) + " --data-dir " +
                          (dir / run),
                      dir / (std::string(run) + ".log")),
              0)
        << ReadText(dir / (std::string(run) + ".log"));

  json before = ReadJson(dir / "shot-before.json");
  json who = Person(before);
  ASSERT_TRUE(who.is_object());
  EXPECT_TRUE(who["holding"]["front"] == "Pistol" || who["holding"]["back"] == "Pistol")
      << "give mode put the pistol in a hand: " << who["holding"];
  EXPECT_EQ(who["poseStrength"], 1.0) << "the slider set the pose strength";
  EXPECT_EQ(who["pose"], "Empty") << "standing again";
  EXPECT_FALSE(who["facingLeft"].get<bool>()) << "the person faces away from the crate";
  EXPECT_EQ(before["underControl"]["name"], "Person");
  EXPECT_EQ(before["underControl"]["index"], 0);

  // It turns, aims and fires: a shot, and a bullet striking the crate's near face.
  bool turned = false, fired = false, struck = false;
  int firstHeard = -1;  // the first look at which the shot is heard
  for (int frame = kFirstLook; frame <= kLastLook; frame += 5) {
    json d = ReadJson(dir / ("shot" + std::to_string(frame) + ".json"));
    turned |= Person(d)["facingLeft"].get<bool>();
    for (auto& s : d["sounds"]) {
      std::string name = s["name"];
      fired |= name == "gunshot_pistol";
      if (name == "gunshot_pistol" && firstHeard < 0) firstHeard = frame;
      if (name.rfind("bullet_hit_hard", 0) == 0)
        struck |= std::fabs(s["position"][0].get<double>() - (kCrateX + 0.5)) < 0.2 &&
                  std::fabs(s["position"][1].get<double>() - kCrateY) < 0.5;
    }
  }
  EXPECT_TRUE(turned) << "the person turned to face the crate";
  EXPECT_TRUE(fired) << "the pistol fired";
  EXPECT_LE(firstHeard, 330 + 30) << "within half a second of the tap, turning round included";
  EXPECT_TRUE(struck) << "the bullet struck the crate";

  // The crate: where it lies after the shot against the same run without the tap. A pistol
  // bullet (2 g) barely shoves a 4 kg crate, but it does.
  auto crate = [](const json& d) {
    for (auto& o : d["objects"])
      if (o["name"] == "Crate" && std::fabs(o["position"][0].get<double>() - kCrateX) < 0.3 &&
          std::fabs(o["position"][1].get<double>() - kCrateY) < 0.3)
        return o;
    return json();
  };
  json shot = crate(ReadJson(dir / "shot.json")), calm = crate(ReadJson(dir / "calm.json"));
  ASSERT_TRUE(shot.is_object() && calm.is_object());
  const double moved = std::hypot(shot["position"][0].get<double>() - calm["position"][0].get<double>(),
                                  shot["position"][1].get<double>() - calm["position"][1].get<double>());
  const double turnedBy = std::fabs(shot["rotation"].get<double>() - calm["rotation"].get<double>());
  EXPECT_TRUE(moved > 1e-5 || turnedBy > 1e-3) << "the shot moved the crate: " << moved << " units, " << turnedBy
                                                << " degrees";
}

// The person fires at what was tapped, wherever the mouse goes while it aims: a player's
// pointer moves on at once (toward the next target, past the person), and the shot, a
// fraction of a second later, still goes to the crate tapped, with the person facing it.
TEST_F(ControlRun, TheShotGoesWhereTheTapWasThoughThePointerMovesOnWhileThePersonAims) {
  Probe();
  if (HasFatalFailure()) return;
  std::ofstream(dir / "moved.jsonl") << Play(true, /*pointerMovesOn=*/true);
  ASSERT_EQ(RunGame("--headless --script " + (dir / "moved.jsonl") + " --data-dir " + (dir / "moved"), dir / "moved.log"), 0)
      << ReadText(dir / "moved.log");
  bool fired = false, struck = false, facedAwayAfterTheShot = false;
  for (int frame = kFirstLook; frame <= kLastLook; frame += 5) {
    json d = ReadJson(dir / ("moved" + std::to_string(frame) + ".json"));
    for (auto& s : d["sounds"]) {
      std::string name = s["name"];
      fired |= name == "gunshot_pistol";
      if (name.rfind("bullet_hit_hard", 0) == 0)
        struck |= std::fabs(s["position"][0].get<double>() - (kCrateX + 0.5)) < 0.2 &&
                  std::fabs(s["position"][1].get<double>() - kCrateY) < 0.5;
    }
    if (fired && frame <= kFirstLook + 40) facedAwayAfterTheShot |= !Person(d)["facingLeft"].get<bool>();
  }
  EXPECT_TRUE(fired) << "the pistol fired";
  EXPECT_TRUE(struck) << "the bullet struck the crate that was tapped";
  EXPECT_FALSE(facedAwayAfterTheShot) << "the person kept facing the crate it shot at, not the pointer";
}

// Two screenshots of the strip a few frames apart: each preview shows its own pose, and the
// moving one (the wave) changes between them while the others hold still.
TEST(ControlPanelLook, ThePoseStripShowsDistinctLivePoses) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  std::ofstream(dir / "look.jsonl") << SelectedWithAPistol() << Dump(100, dir / "look.json")
                                    << Line(100, R"("do": "screenshot", "file": ")" + (dir / "a.png") + "\"")
                                    << Line(115, R"("do": "screenshot", "file": ")" + (dir / "b.png") + "\"")
                                    << Line(117, R"("do": "quit")");
  ASSERT_EQ(RunGame("--windowed 1280 720 --script " + (dir / "look.jsonl") + " --data-dir " + (dir / "data"),
                    dir / "log", "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' "),
            0)
      << ReadText(dir / "log");
  json look = ReadJson(dir / "look.json");
  int w = 0, h = 0, n = 0, w2 = 0, h2 = 0;
  unsigned char* a = stbi_load((dir / "a.png").c_str(), &w, &h, &n, 3);
  unsigned char* b = stbi_load((dir / "b.png").c_str(), &w2, &h2, &n, 3);
  ASSERT_TRUE(a && b && w == w2 && h == h2);
  // The picture of each pose's button, as sums of its pixels in the two shots.
  auto picture = [&](unsigned char* px, const json& r) {
    std::vector<int> out;
    for (int y = static_cast<int>(r[1].get<double>()) + 8; y < static_cast<int>(r[1].get<double>() + r[3].get<double>()) - 24; ++y)
      for (int x = static_cast<int>(r[0].get<double>()) + 8; x < static_cast<int>(r[0].get<double>() + r[2].get<double>()) - 8; ++x)
        if (x >= 0 && y >= 0 && x < w && y < h) out.push_back(px[3 * (y * w + x)] + px[3 * (y * w + x) + 1] + px[3 * (y * w + x) + 2]);
    return out;
  };
  auto differ = [](const std::vector<int>& p, const std::vector<int>& q) {
    long d = 0;
    for (size_t i = 0; i < std::min(p.size(), q.size()); ++i) d += std::abs(p[i] - q[i]) > 30;
    return d;
  };
  std::vector<std::vector<int>> shown;
  for (const char* pose : {"Guard", "Hands Up", "Kneel", "Lie Down", "Sit", "Wave"}) {
    json r = Element(look, std::string(pose) + " Pose Button");
    ASSERT_TRUE(r.is_array()) << pose << " is in the strip";
    std::vector<int> pa = picture(a, r), pb = picture(b, r);
    if (std::string(pose) == "Wave") EXPECT_GT(differ(pa, pb), 20) << "the wave moves between the two shots";
    else EXPECT_LT(differ(pa, pb), 5) << pose << " holds still";
    long lit = 0;
    for (int v : pa) lit += v > 500;  // the figure is drawn: bright pixels on the camera's blue
    EXPECT_GT(lit, 50) << pose << " shows a figure";
    shown.push_back(pa);
  }
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) EXPECT_GT(differ(shown[i], shown[j]), 20) << i << " and " << j << " differ";
  stbi_image_free(a);
  stbi_image_free(b);
}

}  // namespace
