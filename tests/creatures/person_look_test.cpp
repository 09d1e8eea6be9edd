// Three people standing in the playground, one of them posing, drawn in a real window;
// the picture is kept as people_standing.png in the test's folder for a look.
#include <stb/stb_image_write.h>

#include "person_fixture.h"
#include "platform/render/render.h"
#include "support/test_window.h"

using namespace ry;
using ry::testing::PersonTest;

TEST_F(PersonTest, ThreePeopleStandAndOnePoses) {
  std::string error;
  std::unique_ptr<Window> window = ry::testing::OpenHiddenWindow(960, 540, &error);
  if (!window) GTEST_SKIP() << "no display: " << error;
  Renderer::SetHeadless(false);
  camera->orthographicSize = 2.2f;
  camera->transform()->SetPosition({0, 0.9f, -10});
  camera->backgroundColor = {0.55f, 0.78f, 0.95f, 1};
  for (float x = -8; x <= 8; x += 2) {  // grass tiles with their surface on the ground's top
    GameObject* t = scene.CreateObject("Grass", ground->transform());
    t->transform()->SetLocalPosition({x, 1 - content::SpritePoint("ground", "surface").y, 1});
    t->AddComponent<SpriteRenderer>(Sprites::Get("ground"))->sortingOrder = -10;
  }
  Human* a = Spawn(-1.6f);
  Human* b = Spawn(0);
  Human* c = Spawn(1.6f);
  c->Flip();
  Seconds(2);
  b->PlayPose("Hands Up");
  Seconds(2);
  Step();
  Image shot = window->ReadPixels();
  std::string path = "people_standing.png";
  stbi_write_png(path.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4);
  for (Human* h : {a, b, c}) {
    EXPECT_FALSE(h->IsDead);
    EXPECT_GT(At(Part(h, "Head")).y, At(Part(h, "Hips")).y + 0.4f);
  }
  Vec2 hand = At(Part(b, "Front Hand"));
  EXPECT_GT(hand.y, At(Part(b, "Head")).y) << "hands up above the head";
  Renderer::SetHeadless(true);
}
