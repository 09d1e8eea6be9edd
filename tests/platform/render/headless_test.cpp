// What the render seam knows without a GPU: camera conversions, sprite sizes and bounds,
// the drawing order, and that the renderer stays quiet in headless runs.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/render/render.h"

using namespace ry;

namespace {

// Builds small scenes and checks the numbers and name lists that come back, with no pixels read.
// gtest makes a new fixture for each test, so the scene starts empty and is destroyed after
// TearDown. SetUp resets the clock, screen size and headless switch, which are static state
// outside the scene. Tests fill the scene through MakeCamera and MakeSprite, then query a camera,
// sprite or mask directly, or pass the camera to the renderer's DrawOrder and turn the result into
// strings with Names.
struct HeadlessRender : ::testing::Test {
  void SetUp() override {
    Time::Reset();
    // The conversions below depend on this size: with a half height of 4, half the width is 4 *
    // 1280 / 720, about 7.11 units.
    Screen::Set(1280, 720);
    Renderer::SetHeadless(true);
  }
  void TearDown() override { Renderer::SetHeadless(false); }

  // halfHeight is in world units, so 4 shows 8 units from top to bottom. The object belongs to the
  // scene; the returned pointer must not be used once it is destroyed.
  OrthoCamera* MakeCamera(Vec3 pos, float halfHeight) {
    GameObject* go = scene.CreateObject("Camera");
    go->transform()->SetPosition(pos);
    auto* cam = go->AddComponent<OrthoCamera>();
    cam->orthographicSize = halfHeight;
    return cam;
  }
  // Squares are left where they are created unless a test moves them, so they overlap and differ
  // only in order, group and age.
  SpriteRenderer* MakeSprite(const std::string& name, int order, Transform* parent = nullptr) {
    GameObject* go = scene.CreateObject(name, parent);
    auto* r = go->AddComponent<SpriteRenderer>(Sprites::Square());
    r->sortingOrder = order;
    return r;
  }
  // Keeps the order of the list, so a test can compare it with plain strings; sprites need
  // distinct names for that to tell them apart.
  static std::vector<std::string> Names(const std::vector<SpriteRenderer*>& rs) {
    std::vector<std::string> out;
    for (auto* r : rs) out.push_back(r->name());
    return out;
  }

  Scene scene;
};

TEST_F(HeadlessRender, ScreenAndWorldMeetAtTheHalfHeight) {
  OrthoCamera* cam = MakeCamera({3, -2, -10}, 4);
  // The top-left pixel corner is half a height up and half a width (aspect 16:9) left.
  Vec3 topLeft = cam->ScreenToWorldPoint({0, 0, 0});
  // Half the width is about 7.11, so the left edge is at 3 - 7.11 = -4.11.
  EXPECT_NEAR(topLeft.x, 3 - 4 * 1280.0f / 720.0f, 1e-4);
  EXPECT_NEAR(topLeft.y, -2 + 4, 1e-4);
  EXPECT_FLOAT_EQ(topLeft.z, -10);  // in the camera's plane
  Vec3 centre = cam->ScreenToWorldPoint({640, 360, 0});
  EXPECT_NEAR(centre.x, 3, 1e-4);
  EXPECT_NEAR(centre.y, -2, 1e-4);
  // Screen y grows downwards and world y upwards: row 720 is the lowest edge, at -6.
  Vec3 bottom = cam->ScreenToWorldPoint({640, 720, 0});
  EXPECT_NEAR(bottom.y, -2 - 4, 1e-4);

  // Round trips, both ways, including a depth in front of the camera.
  for (Vec3 s : {Vec3{0, 0, 0}, Vec3{100.5f, 700, 0}, Vec3{1280, 33, 10}}) {
    Vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s));
    // One unit is 720 / 8 = 90 pixels here, so a rounding error in world space comes back 90 times
    // larger; hence the looser tolerance for x and y than for depth.
    EXPECT_NEAR(back.x, s.x, 1e-2);
    EXPECT_NEAR(back.y, s.y, 1e-2);
    EXPECT_NEAR(back.z, s.z, 1e-4);
  }
  // Zooming out doubles the world distance one pixel covers.
  float before = cam->ScreenToWorldPoint({10, 0, 0}).x - cam->ScreenToWorldPoint({0, 0, 0}).x;
  // Ten pixels cover 10 * 8 / 720 = 0.111 units before and 0.222 after. The new size must count at
  // the very next conversion, without a tick.
  cam->orthographicSize = 8;
  float after = cam->ScreenToWorldPoint({10, 0, 0}).x - cam->ScreenToWorldPoint({0, 0, 0}).x;
  EXPECT_NEAR(after, 2 * before, 1e-5);
}

TEST_F(HeadlessRender, ARenderTextureCameraMeasuresInItsTexture) {
  RenderTexture rt(512, 256);
  OrthoCamera* cam = MakeCamera({0, 0, -1}, 2);
  cam->targetTexture = &rt;
  EXPECT_EQ(cam->pixelWidth(), 512);
  // Measured against the 1280 x 720 screen instead, this pixel would land near (-0.71, 0.58).
  Vec3 corner = cam->ScreenToWorldPoint({512, 256, 0});
  EXPECT_NEAR(corner.x, 4, 1e-5);  // aspect 2
  EXPECT_NEAR(corner.y, -2, 1e-5);
}

TEST_F(HeadlessRender, MainCameraPrefersTheTagThenAnUntargetedCamera) {
  RenderTexture rt(64, 64);
  // Created first, so choosing simply the oldest camera would return this one and fail.
  OrthoCamera* preview = MakeCamera({}, 2);
  preview->targetTexture = &rt;
  OrthoCamera* plain = MakeCamera({}, 5);
  EXPECT_EQ(OrthoCamera::Main(), plain);
  OrthoCamera* tagged = MakeCamera({}, 5);
  tagged->gameObject()->SetTag("MainCamera");
  EXPECT_EQ(OrthoCamera::Main(), tagged);
  tagged->SetEnabled(false);
  EXPECT_EQ(OrthoCamera::Main(), plain);
  // Removed at once, as the check follows without a tick. The preview camera is still enabled, but
  // one with a target texture is no fallback, so the answer is null.
  scene.DestroyImmediate(plain->gameObject());
  EXPECT_EQ(OrthoCamera::Main(), nullptr);
}

TEST_F(HeadlessRender, SpriteSizesFollowPixelsPerUnitPivotAndPlacement) {
  std::vector<uint8_t> px(200 * 50 * 4, 255);
  const Sprite* s = Sprites::FromPixels("headless.bar", px.data(), 200, 50, 100, {0, 0});
  ASSERT_NE(s, nullptr);
  // Size is pixels divided by pixels per unit: 200 / 100 = 2 and 50 / 100 = 0.5.
  EXPECT_FLOAT_EQ(s->size().x, 2.0f);
  EXPECT_FLOAT_EQ(s->size().y, 0.5f);
  EXPECT_EQ(Sprites::Get("headless.bar"), s);
  EXPECT_EQ(Sprites::Get("no such sprite"), nullptr);
  EXPECT_FLOAT_EQ(Sprites::Square()->size().x, 1.0f);

  GameObject* go = scene.CreateObject("Bar");
  go->transform()->SetPosition({1, 1, 0});
  go->transform()->SetLocalScale({2, 3, 1});
  auto* r = go->AddComponent<SpriteRenderer>(s);
  // Scaled by (2, 3), the 2 x 0.5 sprite measures 4 x 1.5 and reaches from (1, 1) to (5, 2.5).
  Bounds2D b = r->bounds();  // pivot bottom-left
  EXPECT_NEAR(b.min.x, 1, 1e-5);
  EXPECT_NEAR(b.min.y, 1, 1e-5);
  EXPECT_NEAR(b.max.x, 5, 1e-5);
  EXPECT_NEAR(b.max.y, 2.5, 1e-5);
  r->flipX = true;  // mirrored around the pivot
  EXPECT_NEAR(r->bounds().min.x, -3, 1e-5);
  EXPECT_NEAR(r->bounds().max.x, 1, 1e-5);
  r->flipX = false;
  // A quarter turn counter-clockwise about the pivot: the length of 4 now runs up to y = 5, and
  // the height of 1.5 runs left to x = -0.5.
  go->transform()->SetRotation(90);
  b = r->bounds();
  EXPECT_NEAR(b.min.x, 1 - 1.5, 1e-4);
  EXPECT_NEAR(b.max.y, 1 + 4, 1e-4);

  // A sliced plank takes its drawn size, not the sprite's.
  go->transform()->SetRotation(0);
  // Back to unit scale, so that the bounds equal the sliced size alone.
  go->transform()->SetLocalScale({1, 1, 1});
  r->drawMode = SpriteDrawMode::Sliced;
  r->size = {6, 0.25f};
  EXPECT_NEAR(r->bounds().size().x, 6, 1e-5);
  EXPECT_NEAR(r->bounds().size().y, 0.25, 1e-5);
}

TEST_F(HeadlessRender, LoadsPngsAndReportsOnesItCannotRead) {
  std::string path = ::testing::TempDir() + "ry_render_sprite.png";
  std::vector<uint8_t> px(4 * 2 * 4, 0);
  px[3] = 255;  // top-left opaque
  ASSERT_TRUE(stbi_write_png(path.c_str(), 4, 2, 4, px.data(), 16));
  const Sprite* s = Sprites::Load("headless.png", path, 2, {0.5f, 0.5f});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width(), 4);
  EXPECT_FLOAT_EQ(s->size().y, 1.0f);
  EXPECT_FLOAT_EQ(s->AlphaAt(0, 0), 1.0f);
  EXPECT_FLOAT_EQ(s->AlphaAt(3, 1), 0.0f);
  // At 2 pixels per unit the picture spans -1..1 by -0.5..0.5 around its centre. Pixel (0, 0)
  // covers x -1..-0.5 and y 0..0.5, which holds this point.
  EXPECT_GT(s->AlphaAtLocal({-0.9f, 0.4f}), 0.5f);  // top-left in sprite space
  std::remove(path.c_str());

  // Must exist before the failing load, whose message it has to catch.
  LogCapture log;
  std::string err;
  EXPECT_EQ(Sprites::Load("headless.missing", path + ".nope", 100, {0.5f, 0.5f}, {}, &err), nullptr);
  EXPECT_NE(err.find("headless.missing"), std::string::npos);
  EXPECT_TRUE(log.Contains("headless.missing"));
}

// Group A counts as a single item of order 3 among the loose sprites, so its child of order 100
// still comes before "loose 5". In the same way the inner group stands at 0 between -100 and 100,
// whatever its own child's 50 says.
TEST_F(HeadlessRender, DrawOrderFollowsGroupsThenOrdersThenDepthThenCreation) {
  OrthoCamera* cam = MakeCamera({0, 0, -10}, 5);
  MakeSprite("loose 5", 5);
  GameObject* groupA = scene.CreateObject("A");
  groupA->AddComponent<SortingGroup>(3);
  MakeSprite("A: 100", 100, groupA->transform());
  MakeSprite("A: -100", -100, groupA->transform());
  GameObject* inner = scene.CreateObject("A/inner", groupA->transform());
  inner->AddComponent<SortingGroup>(0);
  MakeSprite("A/inner: 50", 50, inner->transform());
  MakeSprite("loose 0 first", 0);
  MakeSprite("loose 0 second", 0);
  SpriteRenderer* near = MakeSprite("loose 0 nearer", 0);
  // Five units from the camera, against ten for the untouched sprites and fifteen for the one at z
  // = 5; at equal order the greater depth is drawn first.
  near->transform()->SetPosition({0, 0, -5});
  // Created last but farther from the camera: drawn before the others of its order.
  SpriteRenderer* far = MakeSprite("loose 0 farther", 0);
  far->transform()->SetPosition({0, 0, 5});

  Renderer& renderer = scene.Service<Renderer>();
  EXPECT_EQ(Names(renderer.DrawOrder(*cam)),
            (std::vector<std::string>{"loose 0 farther", "loose 0 first", "loose 0 second", "loose 0 nearer",
                                      "A: -100", "A/inner: 50", "A: 100", "loose 5"}));

  // Disabling a group lets its renderers sort among the others again.
  groupA->GetComponent<SortingGroup>()->SetEnabled(false);
  auto order = Names(renderer.DrawOrder(*cam));
  EXPECT_EQ(order.front(), "A: -100");
  EXPECT_EQ(order.back(), "A: 100");
}

// Each sprite left out fails for one reason only, so an unexpected name in the list points to the
// check that broke.
TEST_F(HeadlessRender, CamerasSeeOnlyTheirLayersAndView) {
  OrthoCamera* cam = MakeCamera({0, 0, -10}, 1);
  MakeSprite("in view", 0);
  SpriteRenderer* away = MakeSprite("far away", 0);
  away->transform()->SetPosition({100, 0, 0});
  SpriteRenderer* ui = MakeSprite("other layer", 0);
  ui->gameObject()->SetLayer(Layers::kUI);
  SpriteRenderer* behind = MakeSprite("behind the camera", 0);
  behind->transform()->SetPosition({0, 0, -20});
  MakeSprite("hidden", 0)->gameObject()->SetActive(false);
  MakeSprite("disabled", 0)->SetEnabled(false);
  cam->cullingMask = ~Layers::Bit(Layers::kUI);
  Renderer& renderer = scene.Service<Renderer>();
  EXPECT_EQ(Names(renderer.DrawOrder(*cam)), std::vector<std::string>{"in view"});
}

TEST_F(HeadlessRender, ACameraFilmingOneObjectSeesOnlyItAndWhatIsBelowIt) {
  OrthoCamera* cam = MakeCamera({0, 0, -10}, 1);
  SpriteRenderer* subject = MakeSprite("subject", 0);
  MakeSprite("child", 1, subject->transform());
  MakeSprite("hidden child", 2, subject->transform())->gameObject()->SetActive(false);
  MakeSprite("disabled child", 3, subject->transform())->SetEnabled(false);
  SpriteRenderer* outside = MakeSprite("child out of view", 4, subject->transform());
  outside->transform()->SetPosition({100, 0, 0});
  MakeSprite("neighbour in view", 5);
  Renderer& renderer = scene.Service<Renderer>();
  // Filming one object narrows the usual checks and does not replace them: hidden, disabled and
  // out-of-view children stay out.
  cam->FilmOnly(subject->gameObject());
  EXPECT_EQ(Names(renderer.DrawOrder(*cam)), (std::vector<std::string>{"subject", "child"}));

  cam->FilmOnly(nullptr);  // the whole scene again
  EXPECT_EQ(Names(renderer.DrawOrder(*cam)), (std::vector<std::string>{"subject", "child", "neighbour in view"}));

  cam->FilmOnly(subject->gameObject());
  scene.Destroy(subject->gameObject());
  // Destroy is followed by a tick before the check. The neighbour is still in view, so an empty
  // list shows that a lost subject is not treated like FilmOnly(nullptr).
  scene.Tick(1.0f / 60);
  EXPECT_TRUE(renderer.DrawOrder(*cam).empty()) << "its subject gone, it films nothing rather than the scene";
}

TEST_F(HeadlessRender, HeadlessFramesDrawNothing) {
  MakeCamera({0, 0, -10}, 5);
  MakeSprite("s", 0);
  Renderer& renderer = scene.Service<Renderer>();
  scene.Tick(1.0f / 60);
  EXPECT_EQ(renderer.stats().drawCalls, 0);
  EXPECT_EQ(renderer.stats().sprites, 0);
  // Callers have to expect a null texture in headless runs.
  EXPECT_EQ(Renderer::CreateTextureRGBA(Sprites::Square()->pixels().data(), 1, 1), nullptr);
}

TEST_F(HeadlessRender, MaterialsKeepTheirOwnProperties) {
  auto outline = Material::CreateOutline();
  EXPECT_EQ(outline->shader(), ShaderId::Outline);
  EXPECT_FLOAT_EQ(outline->GetFloat("_OutlineAlpha"), 0.0f);
  auto copy = outline->Copy();
  // Set on the copy only; a copy sharing its values with the original would change both.
  copy->SetFloat("_OutlineAlpha", 1);
  EXPECT_FLOAT_EQ(copy->GetFloat("_OutlineAlpha"), 1.0f);
  EXPECT_FLOAT_EQ(outline->GetFloat("_OutlineAlpha"), 0.0f);
  // An unknown property reads as 0, so a misspelt name gives no error here.
  EXPECT_FLOAT_EQ(outline->GetFloat("_Missing"), 0.0f);
}

TEST_F(HeadlessRender, MasksCoverTheirOpaquePixels) {
  // Left half opaque, right half clear.
  std::vector<uint8_t> px(4 * 4 * 4, 255);
  for (int y = 0; y < 4; ++y)
    for (int x = 2; x < 4; ++x) px[static_cast<size_t>(y * 4 + x) * 4 + 3] = 0;
  const Sprite* half = Sprites::FromPixels("headless.half", px.data(), 4, 4, 4);
  GameObject* go = scene.CreateObject("Mask");
  go->transform()->SetPosition({10, 0, 0});
  auto* mask = go->AddComponent<SpriteMask>(half);
  // The mask is one unit wide (4 pixels at 4 per unit) and spans x 9.5..10.5; its opaque half ends
  // at 10. Points beyond the sprite, such as x = 12, are not covered.
  EXPECT_TRUE(mask->Covers({9.75f, 0}));
  EXPECT_FALSE(mask->Covers({10.25f, 0}));
  EXPECT_FALSE(mask->Covers({12, 0}));
}

}  // namespace
