// Drawing on a real GL context (a hidden window; under Xvfb in CI), checked by reading
// back the pixels of off-screen renders. Skipped when no display can be opened.
#include <gtest/gtest.h>

#include "support/pin_libraries.h"
#include <imgui.h>
#include <link.h>
#include <dlfcn.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/render/render.h"

using namespace ry;

namespace {

std::unique_ptr<Window> g_window;
std::string g_windowError;

using ry::testing::PinLoadedLibraries;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kWhite{255, 255, 255};

::testing::AssertionResult IsColor(const Image& img, int x, int y, Rgb want) {
  auto p = img.At(x, y);
  if (std::abs(p[0] - want.r) <= 8 && std::abs(p[1] - want.g) <= 8 && std::abs(p[2] - want.b) <= 8)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1])
                                       << "," << int(p[2]) << ", expected " << want.r << "," << want.g << ","
                                       << want.b;
}

// A 64 x 64 render texture filmed by a camera two world units high at the origin:
// 32 pixels per unit, world (0, 0) at pixel (32, 32), +y up = towards row 0.
struct GlRender : ::testing::Test {
  static void SetUpTestSuite() {
    WindowOptions o;
    o.width = 320;
    o.height = 180;
    o.hidden = true;
    o.vsync = false;
    g_window = Window::Open(o, &g_windowError);
    PinLoadedLibraries();
  }
  static void TearDownTestSuite() { g_window.reset(); }

  void SetUp() override {
    if (!g_window) GTEST_SKIP() << "no display: " << g_windowError;
    Time::Reset();
    scene = std::make_unique<Scene>();
    renderer = &scene->Service<Renderer>();
    camera = MakeCamera({0, 0, -10}, 1, &target);
  }
  void TearDown() override { scene.reset(); }

  OrthoCamera* MakeCamera(Vec3 pos, float halfHeight, RenderTexture* rt) {
    GameObject* go = scene->CreateObject("Camera");
    go->transform()->SetPosition(pos);
    auto* cam = go->AddComponent<OrthoCamera>();
    cam->orthographicSize = halfHeight;
    cam->backgroundColor = {0, 0, 0, 1};
    cam->targetTexture = rt;
    return cam;
  }
  // A square of `size` world units in a colour.
  SpriteRenderer* Square(const std::string& name, Rgb c, int order, Vec2 pos = {}, float size = 2,
                         Transform* parent = nullptr) {
    GameObject* go = scene->CreateObject(name, parent);
    go->transform()->SetPosition({pos.x, pos.y, 0});
    go->transform()->SetLocalScale({size, size, 1});
    auto* r = go->AddComponent<SpriteRenderer>(Sprites::Square());
    r->color = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
    r->sortingOrder = order;
    return r;
  }
  Image Frame() {
    scene->Tick(1.0f / 60);
    return target.ReadPixels();
  }

  RenderTexture target{64, 64};
  std::unique_ptr<Scene> scene;
  Renderer* renderer = nullptr;
  OrthoCamera* camera = nullptr;
};

// --------------------------------------------------------------------------- sorting

struct SortCase {
  const char* what;
  int redOrder, blueOrder;
  bool redGrouped;  // red sits under a sorting group of order `groupOrder`
  int groupOrder;
  Rgb onTop;
};

TEST_F(GlRender, SortingOrderAndGroupsDecideWhatIsOnTop) {
  const SortCase cases[] = {
      {"higher order on top", 1, 0, false, 0, kRed},
      {"lower order below", -1, 0, false, 0, kBlue},
      {"equal orders: the later one on top", 0, 0, false, 0, kBlue},
      {"a group lifts its low child", -100, 2, true, 5, kRed},
      {"a group holds its high child down", 100, 2, true, 1, kBlue},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Transform* parent = nullptr;
    if (c.redGrouped) {
      GameObject* g = scene->CreateObject("Group");
      g->AddComponent<SortingGroup>(c.groupOrder);
      parent = g->transform();
    }
    Square("red", kRed, c.redOrder, {}, 2, parent);
    Square("blue", kBlue, c.blueOrder);
    EXPECT_TRUE(IsColor(Frame(), 32, 32, c.onTop));
    TearDown();
  }
}

TEST_F(GlRender, NestedGroupsSortInsideTheirParentGroup) {
  GameObject* outer = scene->CreateObject("Outer");
  outer->AddComponent<SortingGroup>(0);
  GameObject* inner = scene->CreateObject("Inner", outer->transform());
  inner->AddComponent<SortingGroup>(2);
  Square("blue", kBlue, 1, {}, 2, outer->transform());
  Square("red", kRed, -50, {}, 2, inner->transform());
  Square("green", kGreen, 1, {0.5f, 0}, 1);  // a loose renderer sorts against the outer group as a whole
  Image img = Frame();
  EXPECT_TRUE(IsColor(img, 16, 32, kRed));    // inner group (2) above blue (1) inside outer
  EXPECT_TRUE(IsColor(img, 48, 32, kGreen));  // loose order 1 above the outer group (0)
}

// --------------------------------------------------------------------------- masks

enum class MaskPlace { Loose, SameGroup, OtherGroup };
struct MaskCase {
  const char* what;
  MaskPlace place;
  SpriteMaskInteraction interaction;
  bool showsInside, showsOutside;
};

TEST_F(GlRender, MasksCutStainsInsideOrOutsideWithinTheirGroup) {
  // The mask sprite covers the view; its left half is opaque.
  std::vector<uint8_t> px(64 * 64 * 4, 255);
  for (int y = 0; y < 64; ++y)
    for (int x = 32; x < 64; ++x) px[static_cast<size_t>(y * 64 + x) * 4 + 3] = 0;
  const Sprite* half = Sprites::FromPixels("gl.half", px.data(), 64, 64, 32);
  using MI = SpriteMaskInteraction;
  const MaskCase cases[] = {
      {"loose mask, inside", MaskPlace::Loose, MI::VisibleInsideMask, true, false},
      {"loose mask, outside", MaskPlace::Loose, MI::VisibleOutsideMask, false, true},
      {"group mask, inside", MaskPlace::SameGroup, MI::VisibleInsideMask, true, false},
      {"group mask, outside", MaskPlace::SameGroup, MI::VisibleOutsideMask, false, true},
      {"other group's mask, inside", MaskPlace::OtherGroup, MI::VisibleInsideMask, false, false},
      {"other group's mask, outside", MaskPlace::OtherGroup, MI::VisibleOutsideMask, true, true},
      {"not masked", MaskPlace::Loose, MI::None, true, true},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    GameObject* surface = scene->CreateObject("Surface");
    if (c.place != MaskPlace::Loose) surface->AddComponent<SortingGroup>(0);
    Transform* maskParent = nullptr;
    if (c.place == MaskPlace::SameGroup) maskParent = surface->transform();
    if (c.place == MaskPlace::OtherGroup) {
      GameObject* other = scene->CreateObject("Other surface");
      other->AddComponent<SortingGroup>(0);
      maskParent = other->transform();
    }
    scene->CreateObject("Mask", maskParent)->AddComponent<SpriteMask>(half);
    SpriteRenderer* stain = Square("Stain", kGreen, 1, {}, 2, surface->transform());
    stain->maskInteraction = c.interaction;
    Image img = Frame();
    EXPECT_TRUE(IsColor(img, 16, 32, c.showsInside ? kGreen : kBlack));
    EXPECT_TRUE(IsColor(img, 48, 32, c.showsOutside ? kGreen : kBlack));
    TearDown();
  }
}

TEST_F(GlRender, EachGroupUsesOnlyItsOwnMasks) {
  // Two surfaces with a mask each, drawn one after the other: the second group's stain
  // must not see the first group's mask.
  const Sprite* square = Sprites::Square();
  GameObject* a = scene->CreateObject("A");
  a->AddComponent<SortingGroup>(0);
  GameObject* maskA = scene->CreateObject("Mask", a->transform());
  maskA->transform()->SetPosition({-0.5f, 0, 0});
  maskA->AddComponent<SpriteMask>(square);
  GameObject* b = scene->CreateObject("B");
  b->AddComponent<SortingGroup>(1);
  GameObject* maskB = scene->CreateObject("Mask", b->transform());
  maskB->transform()->SetPosition({0.5f, 0.5f, 0});
  maskB->transform()->SetLocalScale({1, 1, 1});
  maskB->AddComponent<SpriteMask>(square);
  Square("stain A", kRed, 0, {}, 2, a->transform())->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  Square("stain B", kBlue, 0, {}, 2, b->transform())->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  Image img = Frame();
  EXPECT_TRUE(IsColor(img, 16, 32, kRed));   // left half: A's mask
  EXPECT_TRUE(IsColor(img, 48, 16, kBlue));  // top right quarter: B's mask
  EXPECT_TRUE(IsColor(img, 48, 48, kBlack)); // bottom right: no mask of either
  EXPECT_EQ(renderer->stats().masks, 2);
}

// Groups whose masks lie on top of one another, each stain inside its own group's mask
// only, whatever the other groups draw around it.
TEST_F(GlRender, OverlappingGroupsKeepTheirMasksApart) {
  struct Case {
    const char* what;
    int groups;  // stacked groups; more than a pass has bits for
  };
  const Case cases[] = {{"two", 2}, {"forty", 40}};
  // Group i's mask is a vertical band, one of eight, at column i % 8 (8 pixels wide); its
  // stain covers the whole view in a colour of its own; later groups draw on top.
  const Rgb colors[] = {kRed, kGreen, kBlue, kWhite};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (int i = 0; i < c.groups; ++i) {
      GameObject* group = scene->CreateObject("Group");
      group->AddComponent<SortingGroup>(i);
      GameObject* mask = scene->CreateObject("Mask", group->transform());
      mask->transform()->SetPosition({-1 + 0.125f + 0.25f * static_cast<float>(i % 8), 0, 0});
      mask->transform()->SetLocalScale({0.25f, 2, 1});
      mask->AddComponent<SpriteMask>(Sprites::Square());
      Square("stain", colors[i % 4], 0, {}, 2, group->transform())->maskInteraction =
          SpriteMaskInteraction::VisibleInsideMask;
    }
    Image img = Frame();
    for (int band = 0; band < 8; ++band) {
      SCOPED_TRACE(band);
      int last = -1;  // the last group drawn with its mask on this band
      for (int i = 0; i < c.groups; ++i)
        if (i % 8 == band) last = i;
      Rgb want = last < 0 ? kBlack : colors[last % 4];
      EXPECT_TRUE(IsColor(img, band * 8 + 4, 32, want));
    }
    EXPECT_EQ(renderer->stats().masks, c.groups);
    // Each pass holds 29 groups: the bits run out at most once or twice.
    EXPECT_LE(renderer->stats().drawCalls, 2 * (c.groups / 29 + 1));
    TearDown();
  }
}

TEST_F(GlRender, WoundsOnManyPartsDrawInAFewCalls) {
  // Sixty body parts side by side, touching: each with a stain inside its own skin mask
  // and a wound layer (a group of its own) inside its wound mask.
  const Sprite* skin = Sprites::Solid("gl.part", 4, 4, 0, 255, 0);
  const Sprite* wound = Sprites::Solid("gl.meat", 4, 4, 255, 0, 0);
  // A child of `parent` showing `sprite` over a world rectangle.
  auto piece = [&](Transform* parent, const char* name, const Sprite* sprite, Vec2 center, Vec2 size) {
    GameObject* go = scene->CreateObject(name, parent);
    go->transform()->SetPosition({center.x, center.y, 0});
    go->transform()->SetLocalScale({size.x / sprite->size().x, size.y / sprite->size().y, 1});
    return go;
  };
  for (int i = 0; i < 60; ++i) {
    Vec2 at{-1 + (static_cast<float>(i % 8) + 0.5f) * 0.25f, i < 8 ? 0.5f : (i < 16 ? -0.5f : 5.0f + i)};
    GameObject* part = scene->CreateObject("Part");
    part->AddComponent<SortingGroup>(i % 3);
    part->transform()->SetPosition({at.x, at.y, 0});
    piece(part->transform(), "Skin", skin, at, {0.25f, 1})->AddComponent<SpriteRenderer>(skin);
    piece(part->transform(), "Mask", skin, at, {0.25f, 1})->AddComponent<SpriteMask>(skin);
    GameObject* meat = scene->CreateObject("Meat", part->transform());
    meat->AddComponent<SortingGroup>(5);
    auto* layer = piece(meat->transform(), "Layer", wound, at, {0.25f, 1})->AddComponent<SpriteRenderer>(wound);
    layer->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    piece(meat->transform(), "Wound Mask", Sprites::Square(), at + Vec2{0, 0.25f}, {0.25f, 0.5f})
        ->AddComponent<SpriteMask>(Sprites::Square());  // the upper half of the part
    auto* stain = piece(part->transform(), "Stain", Sprites::Square(), at, {0.25f, 0.25f})
                      ->AddComponent<SpriteRenderer>(Sprites::Square());  // a spot in the middle
    stain->color = {0, 0, 1, 1};
    stain->sortingOrder = 10;
    stain->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  }
  Image img = Frame();
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    int px = (i % 8) * 8 + 4, top = i < 8 ? 0 : 32;
    EXPECT_TRUE(IsColor(img, px, top + 4, kRed)) << "the wound";
    EXPECT_TRUE(IsColor(img, px, top + 16, kBlue)) << "the stain";
    EXPECT_TRUE(IsColor(img, px, top + 28, kGreen)) << "the skin";
  }
  EXPECT_EQ(renderer->stats().masks, 32);
  EXPECT_LE(renderer->stats().drawCalls, 4);
}

// --------------------------------------------------------------------------- targets

TEST_F(GlRender, ARenderTextureReceivesWhatItsCameraSees) {
  // The preview camera is parked far away; the main camera films the origin.
  camera->targetTexture = nullptr;
  camera->gameObject()->SetTag("MainCamera");
  RenderTexture preview(64, 64);
  OrthoCamera* previewCam = MakeCamera({100, 0, -1}, 1, &preview);
  previewCam->nearClipPlane = -10;
  previewCam->farClipPlane = 10;
  Square("seen by the preview", kRed, 0, {100, 0.5f}, 1);  // the upper half of its view
  Square("seen by the main camera", kBlue, 0, {}, 2);
  scene->Tick(1.0f / 60);
  Image img = preview.ReadPixels();
  ASSERT_EQ(img.width, 64);
  EXPECT_TRUE(IsColor(img, 32, 8, kRed));     // top rows hold the top of the view
  EXPECT_TRUE(IsColor(img, 32, 56, kBlack));  // below the sprite: background
  EXPECT_EQ(renderer->stats().cameras, 2);
  EXPECT_EQ(renderer->stats().sprites, 2);  // each camera drew only what it sees
  EXPECT_NE(preview.texture(), 0u);
}

TEST_F(GlRender, TheWindowFrameIsSavedTheRightWayUp) {
  camera->targetTexture = nullptr;
  Square("top band", kRed, 0, {0, 0.75f}, 0.5f);
  scene->Tick(1.0f / 60);
  Image frame = g_window->ReadPixels();
  ASSERT_EQ(frame.width, Screen::width());
  std::string path = ::testing::TempDir() + "ry_render_screenshot.png";
  std::string err;
  ASSERT_TRUE(g_window->SaveScreenshot(path, &err)) << err;
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  Image saved{w, h, std::vector<uint8_t>(data, data + w * h * 4)};
  stbi_image_free(data);
  std::remove(path.c_str());
  EXPECT_EQ(w, frame.width);
  // The band sits at world y 0.5..1 of a view 2 high: the top quarter of the picture.
  EXPECT_TRUE(IsColor(saved, w / 2, h / 16, kRed));
  EXPECT_TRUE(IsColor(saved, w / 2, h - h / 16, kBlack));
  EXPECT_EQ(saved.At(1, 1)[3], 255);  // opaque
}

// The game shows a frame only when the next one starts drawing; until then the frame is
// what screenshots and read-backs see.
TEST_F(GlRender, AFrameShownWhenTheNextStartsDrawingIsTheOneSavedAndReadUntilThen) {
  camera->targetTexture = nullptr;
  SpriteRenderer* square = Square("square", kRed, 0);
  scene->Tick(1.0f / 60);
  std::string path = ::testing::TempDir() + "ry_render_waiting_frame.png";
  g_window->RequestScreenshot(path);
  g_window->PresentBeforeNextDrawing();
  EXPECT_TRUE(g_window->frameWaiting());
  EXPECT_TRUE(IsColor(g_window->ReadPixels(), 160, 90, kRed)) << "still the frame drawn";
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr) << "the screenshot is saved with the frame it was asked for";
  Image saved{w, h, std::vector<uint8_t>(data, data + w * h * 4)};
  stbi_image_free(data);
  std::remove(path.c_str());
  EXPECT_TRUE(IsColor(saved, w / 2, h / 2, kRed));

  square->color = {0, 0, 1, 1};
  scene->Tick(1.0f / 60);
  EXPECT_FALSE(g_window->frameWaiting()) << "the waiting frame went up before this one was drawn";
  EXPECT_TRUE(IsColor(g_window->ReadPixels(), 160, 90, kBlue));
  g_window->Present();
}

// --------------------------------------------------------------------------- batching

TEST_F(GlRender, FiveThousandSpritesOfOneTextureDrawInAFewCalls) {
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 5000; ++i) {
    SpriteRenderer* r = Square("s", kWhite, static_cast<int>(next() * 10), {next() * 2 - 1, next() * 2 - 1}, 0.05f);
    r->color.g = next();
  }
  Frame();
  EXPECT_EQ(renderer->stats().sprites, 5000);
  EXPECT_LE(renderer->stats().drawCalls, 3);

  // A mask in the middle of the order splits the run only where the state changes.
  GameObject* m = scene->CreateObject("Mask");
  m->AddComponent<SpriteMask>(Sprites::Square());
  Square("inside", kRed, 5, {}, 0.5f)->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  Frame();
  EXPECT_LE(renderer->stats().drawCalls, 5);
}

TEST_F(GlRender, SpritesOfManyPicturesDrawInOneCallEachWithItsOwnPixels) {
  // Body parts and clothes: a different small picture for every sprite, one after another.
  const Rgb colors[] = {kRed, kGreen, kBlue, kWhite};
  std::vector<const Sprite*> pictures;
  for (int i = 0; i < 40; ++i) {
    Rgb c = colors[i % 4];
    pictures.push_back(Sprites::Solid("gl.picture" + std::to_string(i), 4 + i % 3, 4, static_cast<uint8_t>(c.r),
                                      static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)));
  }
  for (int i = 0; i < 40; ++i) {
    GameObject* go = scene->CreateObject("Part");
    // Four in view, side by side, each half a unit wide (16 pixels); the rest off to the side.
    float x = i < 4 ? -0.75f + 0.5f * static_cast<float>(i) : 5;
    go->transform()->SetPosition({x, 0, 0});
    const Sprite* p = pictures[static_cast<size_t>(i)];
    go->transform()->SetLocalScale({0.5f / p->size().x, 0.5f / p->size().y, 1});
    go->AddComponent<SpriteRenderer>(p)->sortingOrder = i;
  }
  Image img = Frame();
  EXPECT_EQ(renderer->stats().drawCalls, 1);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    int left = 16 * i, right = 16 * i + 15;
    // Up to the edges, no colour of a neighbouring picture seeps in.
    EXPECT_TRUE(IsColor(img, left, 32, colors[i]));
    EXPECT_TRUE(IsColor(img, left + 8, 32, colors[i]));
    EXPECT_TRUE(IsColor(img, right, 32, colors[i]));
    EXPECT_TRUE(IsColor(img, left + 8, 24, colors[i]));
  }
}

TEST_F(GlRender, LayersThatNoMaskRevealsDrawNothingAndCostNoCall) {
  // Thirty body parts: skin, three hidden wound layers in groups of their own, clothes.
  const Sprite* skin = Sprites::Solid("gl.skin", 8, 8, 0, 255, 0);
  const Sprite* wound = Sprites::Solid("gl.wound", 8, 8, 255, 0, 0);
  const Sprite* clothes = Sprites::Solid("gl.clothes", 8, 2, 0, 0, 255);
  std::vector<GameObject*> meat;
  for (int i = 0; i < 30; ++i) {
    GameObject* part = scene->CreateObject("Part");
    part->AddComponent<SortingGroup>(i);
    part->transform()->SetPosition({i == 0 ? 0.0f : 10.0f + static_cast<float>(i), 0, 0});
    part->transform()->SetLocalScale({2 / skin->size().x, 2 / skin->size().y, 1});  // fills the view
    part->AddComponent<SpriteRenderer>(skin);
    for (int j = 0; j < 3; ++j) {
      GameObject* layer = scene->CreateObject("Layer", part->transform());
      layer->AddComponent<SortingGroup>(1 + j);
      auto* r = layer->AddComponent<SpriteRenderer>(wound);
      r->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
      r->sortingOrder = 1 + j;
      if (j == 1) meat.push_back(layer);
    }
    GameObject* shirt = scene->CreateObject("Clothes", part->transform());
    shirt->transform()->SetPosition({part->transform()->position().x, 0.5f, 0});  // across the top
    shirt->AddComponent<SpriteRenderer>(clothes)->sortingOrder = 10;
  }
  const float part0Scale = 2 / skin->size().x;
  Image img = Frame();
  EXPECT_TRUE(IsColor(img, 32, 48, kGreen)) << "the skin, no wound over it";
  EXPECT_TRUE(IsColor(img, 32, 16, kBlue)) << "the clothes";
  EXPECT_EQ(renderer->stats().drawCalls, 1);
  // A wound on the first part: its meat layer shows inside the wound mask only.
  GameObject* mask = scene->CreateObject("Wound Mask", meat[0]->transform());
  mask->transform()->SetPosition({-0.5f, -0.5f, 0});  // the bottom left quarter of the view
  mask->transform()->SetLocalScale({1 / part0Scale, 1 / part0Scale, 1});
  mask->AddComponent<SpriteMask>(Sprites::Square());
  img = Frame();
  EXPECT_TRUE(IsColor(img, 16, 48, kRed)) << "inside the wound";
  EXPECT_TRUE(IsColor(img, 48, 48, kGreen)) << "beside the wound";
  EXPECT_TRUE(IsColor(img, 32, 16, kBlue));
  EXPECT_EQ(renderer->stats().masks, 1);
  EXPECT_LE(renderer->stats().drawCalls, 5) << "skin, the mask, the meat, its mask erased, the rest";
}

// --------------------------------------------------------------------------- nine-slice

TEST_F(GlRender, ASlicedPlankKeepsItsCornersWhenStretched) {
  // 9 x 9 pixels, 3-pixel borders: red corners, green edges, white centre; one unit wide.
  std::vector<uint8_t> px(9 * 9 * 4, 255);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      bool edgeX = x < 3 || x > 5, edgeY = y < 3 || y > 5;
      uint8_t* p = &px[static_cast<size_t>(y * 9 + x) * 4];
      if (edgeX && edgeY) p[1] = p[2] = 0;        // corner: red
      else if (edgeX || edgeY) p[0] = p[2] = 0;  // edge: green
    }
  const Sprite* plank = Sprites::FromPixels("gl.plank", px.data(), 9, 9, 9, {0.5f, 0.5f}, {3, 3, 3, 3});
  auto* r = scene->CreateObject("Plank")->AddComponent<SpriteRenderer>(plank);
  r->drawMode = SpriteDrawMode::Sliced;
  r->size = {2, 2};  // the whole view; corners stay a third of a unit (about 11 pixels)
  Image img = Frame();
  EXPECT_TRUE(IsColor(img, 5, 5, kRed));
  EXPECT_TRUE(IsColor(img, 58, 58, kRed));
  EXPECT_TRUE(IsColor(img, 32, 5, kGreen));
  EXPECT_TRUE(IsColor(img, 5, 32, kGreen));
  EXPECT_TRUE(IsColor(img, 18, 18, kWhite));  // a stretched corner would still be red here
  EXPECT_TRUE(IsColor(img, 32, 32, kWhite));
}

// --------------------------------------------------------------------------- materials

TEST_F(GlRender, TheOutlineMaterialShowsAndHidesAnOutline) {
  // A 16 x 16 icon with an opaque 8 x 8 centre, filling the view: 4 pixels per texel.
  std::vector<uint8_t> px(16 * 16 * 4, 0);
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) {
      uint8_t* p = &px[static_cast<size_t>(y * 16 + x) * 4];
      p[2] = p[3] = 255;
    }
  const Sprite* icon = Sprites::FromPixels("gl.icon", px.data(), 16, 16, 8);
  GameObject* go = scene->CreateObject("Icon");
  auto* r = go->AddComponent<SpriteRenderer>(icon);
  r->material = Material::CreateOutline();
  Image hidden = Frame();
  EXPECT_TRUE(IsColor(hidden, 12, 32, kBlack));  // a texel left of the opaque block
  EXPECT_TRUE(IsColor(hidden, 32, 32, kBlue));
  r->material->SetFloat("_OutlineAlpha", 1);
  Image shown = Frame();
  EXPECT_TRUE(IsColor(shown, 12, 32, kWhite));
  EXPECT_TRUE(IsColor(shown, 32, 32, kBlue));
  EXPECT_TRUE(IsColor(shown, 2, 32, kBlack));  // beyond the outline width
}

// --------------------------------------------------------------------------- ImGui

TEST_F(GlRender, ImGuiDrawListsAreDrawnWithClippingAndTextures) {
  Frame();  // black background
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // leave no settings file behind
  io.DisplaySize = {64, 64};
  io.DeltaTime = 1.0f / 60;
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  unsigned char* font = nullptr;
  int fw = 0, fh = 0;
  io.Fonts->GetTexDataAsRGBA32(&font, &fw, &fh);
  ImTextureID fontTex = Renderer::CreateTextureRGBA(font, fw, fh);
  ASSERT_NE(fontTex, nullptr);
  io.Fonts->SetTexID(fontTex);
  ImGui::NewFrame();
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  dl->AddRectFilled({0, 0}, {32, 16}, IM_COL32(255, 0, 0, 255));
  dl->PushClipRect({0, 40}, {16, 64});
  dl->AddRectFilled({0, 40}, {64, 64}, IM_COL32(0, 255, 0, 255));  // clipped to x < 16
  dl->PopClipRect();
  // A sprite image drawn through its texture id, with a material.
  auto mat = Material::Create();
  dl->AddCallback(&Renderer::ImGuiUseMaterial, mat.get());
  dl->AddImage(Renderer::SpriteTexture(Sprites::Square()), {40, 0}, {64, 16}, {0, 0}, {1, 1},
               IM_COL32(0, 0, 255, 255));
  dl->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  ImGui::Render();
  renderer->DrawImGui(ImGui::GetDrawData(), &target);
  Image img = target.ReadPixels();
  EXPECT_TRUE(IsColor(img, 8, 8, kRed));
  EXPECT_TRUE(IsColor(img, 8, 56, kGreen));
  EXPECT_TRUE(IsColor(img, 40, 56, kBlack));  // clipped away
  EXPECT_TRUE(IsColor(img, 52, 8, kBlue));
  EXPECT_TRUE(IsColor(img, 20, 30, kBlack));
  EXPECT_GE(renderer->stats().imguiDrawCalls, 3);
  Renderer::DestroyTexture(fontTex);
  ImGui::DestroyContext(ctx);
}

}  // namespace
