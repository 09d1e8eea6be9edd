// Pictures of what the look tests check, drawn in a real window and kept in the test's
// folder for a look: five_people.png, torn_shoulder.png, torn_neck.png.
#include <stb/stb_image_write.h>

#include "person_fixture.h"
#include "platform/render/render.h"
#include "support/test_window.h"

using namespace ry;
using ry::testing::PersonTest;

namespace {
void Save(Window& w, const std::string& path) {
  Image shot = w.ReadPixels();
  stbi_write_png(path.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4);
}
}  // namespace

TEST_F(PersonTest, FivePeopleAndATornShoulderArePictured) {
  std::string error;
  std::unique_ptr<Window> window = ry::testing::OpenHiddenWindow(960, 540, &error);
  if (!window) GTEST_SKIP() << "no display: " << error;
  Renderer::SetHeadless(false);
  camera->orthographicSize = 1.6f;
  camera->transform()->SetPosition({0, 0.85f, -10});
  camera->backgroundColor = {0.55f, 0.78f, 0.95f, 1};
  Human* people[5];
  for (int i = 0; i < 5; ++i) people[i] = Spawn(-2.0f + static_cast<float>(i));
  Seconds(1.5f);
  Step();
  Save(*window, "five_people.png");
  for (Human* h : people) EXPECT_FALSE(h->IsDead);

  camera->orthographicSize = 0.5f;
  Vec2 shoulder = At(Part(people[2], "Front Upper Arm"));
  camera->transform()->SetPosition({shoulder.x, shoulder.y - 0.1f, -10});
  // As a yank beyond the tear-off force does it: the joint breaks, the arm tears off.
  BodyPart* arm = Part(people[2], "Front Upper Arm");
  arm->GetComponent<HingeJoint2D>()->SetEnabled(false);
  arm->TearOff();
  arm->GetComponent<Rigidbody2D>()->SetVelocity({1.5f, 1.0f});
  Seconds(0.25f);
  Step();
  Save(*window, "torn_shoulder.png");

  // A head torn off: the neck's meat on the head's underside and on top of the chest.
  BodyPart* head = Part(people[3], "Head");
  Vec2 neck = At(head);
  camera->transform()->SetPosition({neck.x, neck.y, -10});
  head->GetComponent<HingeJoint2D>()->SetEnabled(false);
  head->TearOff();
  head->GetComponent<Rigidbody2D>()->SetVelocity({0.5f, 2.0f});
  Seconds(0.2f);
  Step();
  Save(*window, "torn_neck.png");
  Renderer::SetHeadless(true);
}
