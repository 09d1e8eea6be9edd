// A wounded person bleeding onto the ground, drawn in a real window: wound masks open the
// meat layer, stains lie on the ground's face and stop at its outline. The picture is kept
// as wounded_person.png in the test's folder for a look.
#include <cmath>

#include "content/effects.h"
#include "creatures/person_fixture.h"
#include "objects/layer_disclosure.h"
#include "objects/splatter.h"
#include "platform/render/render.h"
#include "support/pin_libraries.h"

using namespace ry;
using ry::testing::PersonTest;

namespace {

// A hard impact on a part at a world point, as a collision would report it.
void Strike(BodyPart* part, GameObject* ground, Vec2 at) {
  auto* rb = part->GetComponent<Rigidbody2D>();
  Vec2 v = rb->velocity();
  rb->SetVelocity({0, -12});
  Collision2D c;
  c.self = part->GetComponent<Collider2D>();
  c.selfBody = rb;
  c.other = part->GetComponent<Collider2D>();  // the point is on the part's own outline
  c.otherObject = ground;
  c.contacts.push_back({at, {0, 1}, 0});
  part->GetComponent<LayerDisclosure>()->OnCollisionEnter2D(c);
  rb->SetVelocity(v);
}

}  // namespace

TEST_F(PersonTest, AWoundedPersonBleedsOntoTheGround) {
  WindowOptions o;
  o.width = 960;
  o.height = 540;
  o.hidden = true;
  o.vsync = false;
  std::string error;
  std::unique_ptr<Window> window = Window::Open(o, &error);
  ry::testing::PinLoadedLibraries();
  if (!window) GTEST_SKIP() << "no display: " << error;
  Renderer::SetHeadless(false);
  camera->orthographicSize = 1.6f;
  camera->transform()->SetPosition({0.3f, 0.55f, -10});
  camera->backgroundColor = {0.55f, 0.78f, 0.95f, 1};
  for (float x = -8; x <= 8; x += 2) {
    GameObject* t = scene.CreateObject("Grass", ground->transform());
    t->transform()->SetLocalPosition({x, 1 - content::SpritePoint("ground", "surface").y, 1});
    t->AddComponent<SpriteRenderer>(Sprites::Get("ground"))->sortingOrder = -10;
  }
  content::AddSplatter(ground, -10, 60, 2);
  OptionsPanel::StainFromPerDropChance = 35;
  OptionsPanel::RemoveStainsAutomatically = false;

  Human* h = Spawn(0);
  Seconds(1.5f);
  for (const char* name : {"Head", "Front Hand", "Back Hand", "Head"}) {
    BodyPart* part = Part(h, name);
    Collider2D* col = part->GetComponent<Collider2D>();
    Vec2 c = col->bounds().center();
    Strike(part, ground, c + Vec2{0.03f, 0.02f});
  }
  BodyPart* forearm = Part(h, "Front Forearm");
  forearm->AddOpenWound(forearm->gameObject(), At(forearm));
  BodyPart* thigh = Part(h, "Front Thigh");
  thigh->AddOpenWound(thigh->gameObject(), At(thigh) + Vec2{0.06f, -0.15f});
  Seconds(3);
  Step();
  Image shot = window->ReadPixels();
  EXPECT_TRUE(shot.SavePng("wounded_person.png"));
  EXPECT_GT(scene.FindAllWithTag("Splat").size(), 10u);
  for (Transform* c : ground->transform()->children()) {
    if (!c->gameObject()->CompareTag("Splat")) continue;
    EXPECT_NEAR(c->position().y, 0, 0.05f);
  }
  Renderer::SetHeadless(true);
}
