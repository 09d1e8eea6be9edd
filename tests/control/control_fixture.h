// A playground for the control panel: people on flat ground, the game's own control panel
// on an interface canvas (open), a pistol template, and helpers to tap the scene and press
// the interface by name.
#pragma once
#include "content/control_ui.h"
#include "content/items.h"
#include "control/control_panel.h"
#include "control/pose_preview_camera.h"
#include "creatures/arm.h"
#include "creatures/hand.h"
#include "creatures/person_fixture.h"
#include "objects/item.h"
#include "objects/weapon.h"
#include "platform/anim/animator.h"
#include "platform/ui/ui.h"

namespace ry::testing {

struct ControlTest : PersonTest {
  GameObject* canvas = nullptr;
  GameObject* panelObject = nullptr;
  ControlPanel* panel = nullptr;

  ControlTest() {
    ControlPanel::ResetStatics();
    canvas = ui::CreateCanvas(scene, "Interface");
    script.SetUiLocator([this](const std::string& n) { return UiQuery::FindElementCenter(n, &scene); });
    panelObject = content::BuildControlPanel(canvas, 178);
    panel = panelObject->GetComponent<ControlPanel>();
    panelObject->SetActive(true);
    Step();
  }
  ~ControlTest() override {
    ControlPanel::ResetStatics();
    Hand::IsAskedToTakeAnItem = nullptr;
    Hand::OnItemTaken = nullptr;
  }

  void Tap(Vec2 world) {
    Mouse(ScriptEvent::MouseAction::Down, world);
    Step();
    Mouse(ScriptEvent::MouseAction::Up, world);
    Step();
  }
  void Click(const std::string& ui) {
    script.Add(frame, ScriptEvent::ClickUi(ui));
    Steps(2);
  }
  // A person standing at `x`, settled on its feet.
  Human* Standing(float x) {
    Human* h = Spawn(x);
    Seconds(0.5f);
    return h;
  }
  // Taps the person's chest, which selects it.
  void Select(Human* h) { Tap(At(Part(h, "Chest"))); }
  static Human* UnderControl() { return ControlPanel::CreatureUnderControl.get(); }
  static bool Shown(const Ref<GameObject>& go) { return go && go.get()->activeInHierarchy(); }

  GameObject* Pistol(Vec2 at) { return scene.Instantiate(pistolTemplate(), {at.x, at.y, 0}, 0); }
  GameObject* pistolTemplate() {
    if (!pistol_) pistol_ = content::MakePistolTemplate(scene);
    return pistol_;
  }
  // Puts the item in the hand the way give mode does: it touches the hand.
  static Hand* FrontHand(Human* h) { return Part(h, "Front Hand")->GetComponent<Hand>(); }
  static Hand* BackHand(Human* h) { return Part(h, "Back Hand")->GetComponent<Hand>(); }

  // What the strip made and what the scene holds of it.
  struct StripCount {
    size_t previews, stripChildren, cameras, animators;
    int textures;
  };
  StripCount Count() {
    size_t cameras = 0;
    for (OrthoCamera* c : scene.FindAll<OrthoCamera>(true))
      if (c->gameObject()->name() == "Camera") ++cameras;
    return {panel->generatedPreviews().size(),
            static_cast<size_t>(panel->_previewsGroup.get()->transform()->childCount()), cameras,
            scene.FindAll<Animator>(true).size(), PosePreviewCamera::LiveTextures()};
  }

 private:
  GameObject* pistol_ = nullptr;
};

}  // namespace ry::testing
