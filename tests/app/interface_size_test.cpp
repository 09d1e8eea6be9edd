// The interface size end to end: at every size its control allows, on a desktop window and
// a phone-sized one and a 4:3 one, every control stays on screen (the options list scrolls to the last);
// and the control reads the right way round.
#include <gtest/gtest.h>

#include <sstream>

#include "run_game.h"

using namespace ry::testing;
using namespace ry::testing::e2e;

namespace {
// These tests write a preferences file or click through the panels by script, then check the
// control rectangles that the game's dumps report in window pixels. The stored multiplier is the
// inverse of the percentage the control shows: 130% is stored as 100/130, about 0.77, and 50% as
// 2, so a larger multiplier means a smaller interface. StoreSize has to run before RunGame,
// because the preferences must already be in the data directory when the game starts. Rect finds a
// control by name in a dump and Inside compares it with the window or with the list that holds it.
const char* const kToolbar[] = {"Camera Tool Button", "Grab Tool Button", "Spawn Button", "Options Button",
                                "Time Button",        "Restart Button",   "Clean Button", "Link Button"};

// Whole inside `outer` ([x, y, w, h]), to a pixel.
bool Inside(const json& r, double x, double y, double w, double h) {
  // The pixel of slack applies at each edge separately: in a 1280 wide window a control may start
  // at -1 and end at 1281. `r` must be an array of four numbers, since reading them out of null
  // throws.
  return r[0].get<double>() >= x - 1 && r[1].get<double>() >= y - 1 &&
         r[0].get<double>() + r[2].get<double>() <= x + w + 1 && r[1].get<double>() + r[3].get<double>() <= y + h + 1;
}

// Writes the preferences where --data-dir will point. The stream prints six significant digits, so
// 100/130 is stored as 0.769231, which is within the 1e-6 the caller allows when it compares the
// value the game loaded.
void StoreSize(const TempDir& dir, float multiplier) {
  std::filesystem::create_directories(dir.path / "data");
  std::ofstream(dir / "data/prefs.json") << R"({"ints": {}, "floats": {"Options Panel UISizeMultiplier": )"
                                         << multiplier << "}}";
}
}  // namespace

TEST(InterfaceSize, EveryAllowedSizeKeepsEveryControlOnScreenOnDesktopAndPhoneWindows) {
  struct Window {
    int w, h;
  };
  // The stored multipliers at the control's two ends (130% and 50%) and in between.
  for (float multiplier : {100.0f / 130.0f, 1.0f, 2.0f})
    for (Window win : {Window{1280, 720}, Window{800, 450}, Window{1024, 768}}) {
      // Three sizes in three windows give nine runs through the same checks, and the trace tells
      // which one failed.
      SCOPED_TRACE("multiplier " + std::to_string(multiplier) + " in " + std::to_string(win.w) + "x" +
                   std::to_string(win.h));
      TempDir dir;
      StoreSize(dir, multiplier);
      // One run visits all the panels, with a dump some frames after each click so that the layout
      // has changed by then. The temporary stream closes at the end of this statement, before the
      // game reads the script.
      std::ofstream(dir / "run.jsonl") << Click(5, "Options Button") << Dump(10, dir / "top.json")
                                       << Click(15, "Scroll Down Button") << Dump(25, dir / "bottom.json")
                                       << Click(30, "Spawn Button") << Dump(35, dir / "spawn.json")
                                       << Click(40, "Time Button") << Dump(45, dir / "time.json") << Quit(46);
      ASSERT_EQ(RunGame("--headless --windowed " + std::to_string(win.w) + " " + std::to_string(win.h) + " --script " +
                            (dir / "run.jsonl") + " --data-dir " + (dir / "data"),
                        dir / "log"),
                0)
          << ReadText(dir / "log");
      const double W = win.w, H = win.h;
      json top = ReadJson(dir / "top.json");
      EXPECT_NEAR(top["options"]["UISizeMultiplier"].get<double>(), multiplier, 1e-6) << "the stored size is used";
      for (const char* b : kToolbar) {
        json r = Rect(top, b);
        // A control missing from the dump has to stop the test here, before Inside reads its
        // numbers.
        ASSERT_FALSE(r.is_null()) << b;
        EXPECT_TRUE(Inside(r, 0, 0, W, H)) << b << " " << r.dump();
      }
      for (const char* b : {"Reset Options Button", "Apply Size Button", "Scroll Down Button", "Options List"}) {
        json r = Rect(top, b);
        ASSERT_FALSE(r.is_null()) << b;
        EXPECT_TRUE(Inside(r, 0, 0, W, H)) << b << " " << r.dump();
      }
      json bar = Rect(top, "Left Panel"), panel = Rect(top, "Options Panel");
      EXPECT_GE(panel[0].get<double>(), bar[0].get<double>() + bar[2].get<double>())
          << "the panel leaves the toolbar clear: " << panel.dump() << " beside " << bar.dump();
      json bottom = ReadJson(dir / "bottom.json");
      json list = Rect(bottom, "Options List");
      json size = Rect(bottom, "UISizeMultiplier Slider");
      ASSERT_FALSE(size.is_null());
      // Measured against the list's own rectangle rather than the window, because a row scrolled
      // out of the list could still lie within the window.
      EXPECT_TRUE(Inside(size, list[0].get<double>(), list[1].get<double>(), list[2].get<double>(),
                         list[3].get<double>()))
          << "the list scrolls to its last control: " << size.dump() << " in " << list.dump();
      json spawn = ReadJson(dir / "spawn.json");
      int previews = 0;
      for (auto& e : spawn["ui"]) {
        std::string name = e["name"];
        // " Preview" is 8 characters long, and the length test keeps the subtraction from wrapping
        // round on shorter names. "Person Preview" has 14 characters, so substr(6) yields the
        // suffix.
        if (name.size() > 8 && name.substr(name.size() - 8) == " Preview") {
          ++previews;
          EXPECT_TRUE(Inside(e["rect"], 0, 0, W, H)) << name << " " << e["rect"].dump();
        }
      }
      // Without this, a spawn panel that listed no previews would pass the loop above unchecked.
      EXPECT_GT(previews, 0);
      EXPECT_TRUE(Inside(Rect(spawn, "Spawn Mode Button"), 0, 0, W, H));
      json time = ReadJson(dir / "time.json");
      for (const char* b : {"Time Scale Slider", "Pause Button"}) {
        json r = Rect(time, b);
        ASSERT_FALSE(r.is_null()) << b;
        EXPECT_TRUE(Inside(r, 0, 0, W, H)) << b << " " << r.dump();
      }
    }
}

TEST(InterfaceSize, TheSizeControlMakesTheInterfaceLargerTowardItsRightEnd) {
  TempDir dir;
  // The control runs from 50% on the left to 130% on the right, so its middle is 90%.
  std::ofstream(dir / "run.jsonl") << Dump(3, dir / "before.json") << Click(5, "Options Button")
                                   << Click(10, "Scroll Down Button") << Click(20, "UISizeMultiplier Slider")
                                   << Click(25, "Apply Size Button") << Dump(30, dir / "after.json") << Quit(31);
  ASSERT_EQ(RunGame("--headless --script " + (dir / "run.jsonl") + " --data-dir " + (dir / "data"), dir / "log"), 0)
      << ReadText(dir / "log");
  json before = ReadJson(dir / "before.json"), after = ReadJson(dir / "after.json");
  // The click lands on the slider's middle, 50 + (130 - 50) / 2 = 90, which is stored as 100 / 90.
  // A slider that ran evenly over the multiplier itself, from 0.77 to 2, would give about 1.38
  // there and fail.
  EXPECT_NEAR(after["options"]["UISizeMultiplier"].get<double>(), 100.0 / 90, 0.02)
      << "90% of the normal size is stored as the multiplier 1.11";
  double was = Rect(before, "Camera Tool Button")[2].get<double>();
  double now = Rect(after, "Camera Tool Button")[2].get<double>();
  EXPECT_NEAR(now / was, 0.9, 0.02) << "left of 100% the interface is smaller: " << was << " -> " << now;
}

TEST(InterfaceSize, AStoredSizeNoControlAllowsStartsAtTheNormalSizeAndLeavesTheFileAlone) {
  // Two values are strings instead of numbers, and the others lie outside the allowed range of
  // about 0.77 to 2: 0.001 and 0.5 below it, 2.5 above it.
  for (const char* stored : {R"("NaN")", R"("Infinity")", "0.001", "0.5", "2.5"}) {
    SCOPED_TRACE(stored);
    TempDir dir;
    std::filesystem::create_directories(dir.path / "data");
    const std::string file = std::string(R"({"ints": {}, "floats": {"Options Panel UISizeMultiplier": )") + stored +
                             R"(, "Options Panel BloodLossOnHit": 40}})";
    std::ofstream(dir / "data/prefs.json") << file;
    ASSERT_EQ(RunGame("--headless --frames 5 --data-dir " + (dir / "data") + " --dump " + (dir / "end.json"),
                      dir / "log"),
              0)
        << ReadText(dir / "log");
    json end = ReadJson(dir / "end.json");
    EXPECT_EQ(end["options"]["UISizeMultiplier"], 1) << "the default instead";
    // One refused entry must not cost the player the rest of the file.
    EXPECT_EQ(end["options"]["BloodLossOnHit"], 40) << "the other options still load";
    EXPECT_NE(ReadText(dir / "log").find("Options Panel UISizeMultiplier"), std::string::npos) << "and it is reported";
    for (const char* b : kToolbar) EXPECT_TRUE(Inside(Rect(end, b), 0, 0, 1280, 720)) << b;
    // Compared character for character, so even rewriting the same settings in another layout
    // would fail.
    EXPECT_EQ(ReadText(dir / "data/prefs.json"), file) << "the file is left as it is";
  }
}
