// Stains drawn in a real window: cut off at their surface's outline, whether the outline
// is the surface's own sprite or the unit square scaled to its size.
#include "content/effects.h"
#include "objects/splatter.h"
#include "platform/render/render.h"
#include "support/game_fixture.h"
#include "support/pin_libraries.h"

using namespace ry;
using ry::testing::GameTest;

namespace {

struct StainLookTest : GameTest {
  std::unique_ptr<Window> window;
  StainLookTest() {
    WindowOptions o;
    o.width = 720;
    o.height = 720;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    window = Window::Open(o, &error);
    ry::testing::PinLoadedLibraries();
    if (window) Renderer::SetHeadless(false);
    AddTools();
    camera->backgroundColor = {0, 0, 1, 1};
  }
  ~StainLookTest() override { Renderer::SetHeadless(true); }

  // The colour at a world point of the last frame.
  std::array<uint8_t, 4> At(const Image& img, Vec2 w) const {
    Vec2 p = camera->WorldToScreenPoint({w.x, w.y, 0}).xy();
    return img.At(static_cast<int>(p.x), static_cast<int>(p.y));
  }
};

bool IsRed(std::array<uint8_t, 4> c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; }
bool IsBlue(std::array<uint8_t, 4> c) { return c[0] < 60 && c[1] < 60 && c[2] > 200; }
bool IsGreen(std::array<uint8_t, 4> c) { return c[0] < 60 && c[1] > 200 && c[2] < 60; }

}  // namespace

TEST_F(StainLookTest, AStainIsClippedToItsSurfacesOutline) {
  if (!window) GTEST_SKIP() << "no display";
  // A round surface: its stain shows inside the circle only, not in the corners of its box.
  std::vector<uint8_t> disc(64 * 64 * 4, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
      uint8_t* p = &disc[static_cast<size_t>((y * 64 + x) * 4)];
      p[1] = 255;
      p[3] = dx * dx + dy * dy < 32 * 32 ? 255 : 0;
    }
  const Sprite* round = Sprites::FromPixels("test_disc", disc.data(), 64, 64, 32);  // 2 units across
  GameObject* ball = scene.CreateObject("Ball");
  ball->transform()->SetPosition({-2, 2, 0});
  ball->AddComponent<SpriteRenderer>(round);
  Splatter* onBall = content::AddSplatter(ball, 0);

  // A surface drawn by nothing: the square, scaled to 3 x 1.
  GameObject* slab = scene.CreateObject("Slab");
  slab->transform()->SetPosition({1, -2, 0});
  Splatter* onSlab = content::AddSplatter(slab, 0, 3, 1);

  GameObject* stain = scene.CreateTemplate("Stain");
  stain->SetTag("Splat");
  stain->transform()->SetLocalScale({4, 4, 1});
  stain->AddComponent<SpriteRenderer>(Sprites::Solid("test_red", 4, 4, 255, 0, 0, 255, 4))->sortingOrder = 10;
  onBall->AddSplat(stain, {-2, 2});
  onSlab->AddSplat(stain, {1, -2});
  Step();
  Image img = window->ReadPixels();

  EXPECT_TRUE(IsRed(At(img, {-2, 2}))) << "centre of the ball";
  EXPECT_TRUE(IsRed(At(img, {-2.8f, 2})));
  EXPECT_TRUE(IsBlue(At(img, {-2.85f, 2.85f}))) << "the ball's corner: outside its outline";
  EXPECT_TRUE(IsBlue(At(img, {-2, 3.3f}))) << "above the ball";

  EXPECT_TRUE(IsRed(At(img, {1, -2})));
  EXPECT_TRUE(IsRed(At(img, {2.4f, -1.6f})));
  EXPECT_TRUE(IsBlue(At(img, {1, -1.3f}))) << "above the slab";
  EXPECT_TRUE(IsBlue(At(img, {2.7f, -2}))) << "beside the slab";
  (void)IsGreen;
}
