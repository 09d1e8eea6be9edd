// A playground for people: flat ground, the tools, the art loaded, and the person template.
#pragma once
#include "content/assets.h"
#include "content/person.h"
#include "creatures/appearance.h"
#include "creatures/body_part.h"
#include "creatures/human.h"
#include "options/options_panel.h"
#include "support/game_fixture.h"

namespace ry::testing {

struct PersonTest : GameTest {
  GameObject* personTemplate = nullptr;
  GameObject* ground = nullptr;

  PersonTest() {
    OptionsPanel::RestoreDefaultValues();
    static bool loaded = false;
    if (!loaded) content::LoadAssets(content::AssetFolder(), false);
    loaded = true;
    AddTools();
    ground = scene.CreateObject("Ground");
    ground->SetLayer(Layers::kEnvironment);
    ground->transform()->SetPosition({0, -1, 0});
    ground->AddComponent<BoxCollider2D>()->SetSize({60, 2});
    personTemplate = content::MakePersonTemplate(scene);
  }
  ~PersonTest() override { OptionsPanel::RestoreDefaultValues(); }

  // A person whose feet are just above the ground (its root is at the hips).
  Human* Spawn(float x, float y = 1.0f) {
    GameObject* p = scene.Instantiate(personTemplate, {x, y, 0}, 0);
    return p->GetComponent<Human>();
  }
  static BodyPart* Part(Human* h, const std::string& name) {
    for (BodyPart* p : h->GetComponentsInChildren<BodyPart>(true))
      if (p->name() == name) return p;
    return nullptr;
  }
  static Vec2 At(BodyPart* p) { return p->transform()->position().xy(); }
  void Seconds(float s) { Steps(static_cast<int>(s * 60 + 0.5f)); }
};

}  // namespace ry::testing
