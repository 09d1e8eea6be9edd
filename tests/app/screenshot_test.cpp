// The game opens a real window under Xvfb and its screenshot shows the scene.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <set>

#include "run_game.h"

using namespace ry::testing;

TEST(Screenshot, ShowsTheScene) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  std::string png = dir / "shot.png";
  int rc = RunGame("--frames 90 --windowed 640 360 --screenshot " + png + " --data-dir " + (dir / "data"),
                   dir / "log",
                   // The display stack (Mesa, D-Bus) keeps allocations in libraries it unloads, so the
                   // leak checker cannot tell them from ours here; headless runs check the game's own.
                   "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' ");
  ASSERT_EQ(rc, 0) << ReadText(dir / "log");
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "the screenshot is a readable PNG";
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  std::set<int> colours;
  long skyBlue = 0, lowerGreenOrBrown = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = px + 3 * (y * w + x);
      colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
      if (y < h / 4 && p[2] > p[0] + 30) ++skyBlue;
      if (y > h * 9 / 10 && p[1] >= p[2] && p[0] > 40) ++lowerGreenOrBrown;
    }
  stbi_image_free(px);
  EXPECT_GT(colours.size(), 4u) << "not blank and not a single colour";
  EXPECT_GT(skyBlue, w * h / 4 / 2) << "sky across the top";
  EXPECT_GT(lowerGreenOrBrown, w * h / 10 / 2) << "ground along the bottom";
}
