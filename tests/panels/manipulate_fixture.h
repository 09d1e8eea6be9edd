// A playground for the delete and possess panels: the person's playground with the game's
// own interface canvas, and helpers to press the interface by name.
#pragma once
#include "creatures/person_fixture.h"
#include "objects/usable.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_query.h"

namespace ry::testing {

// Something usable without a person that counts its uses (a stand-in for a firearm).
class CountingUsable : public Usable {
  RY_COMPONENT(CountingUsable)
 public:
  int uses = 0;
  void Use() override { ++uses; }
};

struct ManipulateTest : PersonTest {
  GameObject* canvas = nullptr;

  ManipulateTest() {
    canvas = ui::CreateCanvas(scene, "Interface");
    script.SetUiLocator([this](const std::string& n) { return UiQuery::FindElementCenter(n, &scene); });
  }

  // A dynamic box drawn one unit across per unit of size, as the catalogue's crates are.
  GameObject* Box(Vec2 at, const char* name = "Crate", Vec2 size = {1, 1}) {
    GameObject* c = Crate(at, size, name);
    auto* r = c->AddComponent<SpriteRenderer>(Sprites::Square());
    r->drawMode = SpriteDrawMode::Sliced;
    r->size = size;
    return c;
  }
  void Click(const std::string& ui) {
    script.Add(frame, ScriptEvent::ClickUi(ui));
    Steps(2);
  }
  // Presses a UI element by name and holds it for `frames` frames before letting go.
  void Hold(const std::string& ui, int frames) {
    std::optional<Vec2> at = UiQuery::FindElementCenter(ui, &scene);
    ASSERT_TRUE(at) << ui << " is not on screen";
    MouseScreen(ScriptEvent::MouseAction::Down, *at);
    Steps(frames);
    MouseScreen(ScriptEvent::MouseAction::Up, *at);
    Step();
  }
  void Tap(Vec2 world) {
    Mouse(ScriptEvent::MouseAction::Down, world);
    Step();
    Mouse(ScriptEvent::MouseAction::Up, world);
    Step();
  }
  bool Gone(const Ref<GameObject>& r) const { return !r || r.get()->isDestroying(); }
};

}  // namespace ry::testing
