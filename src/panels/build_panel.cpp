#include "panels/build_panel.h"

#include <cmath>

#include "interaction/grabber.h"
#include "interaction/input.h"
#include "objects/plank.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

namespace {
void Show(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}
}  // namespace

void BuildPanel::OnEnable() { Show(HoldAndDragToBuildMessage, true); }

// Closing the panel (or leaving the scene) mid-drawing drops the half-drawn plank, so
// nothing is left hanging in the air and the camera is free again.
void BuildPanel::OnDisable() { Abandon(); }

void BuildPanel::Abandon() {
  if (GameObject* plank = _plankInstance.get()) scene().Destroy(plank);
  _plankInstance.Reset();
  IsBuilding = false;
}

void BuildPanel::StartPlank() {
  GameObject* tmpl = PlankTemplate.get();
  if (!tmpl) {
    Log::Error("BuildPanel on \"" + gameObject()->name() + "\" has no PlankTemplate: set it to the plank template");
    return;
  }
  Abandon();  // a press while another plank is unfinished starts afresh
  IsBuilding = true;
  Show(HoldAndDragToBuildMessage, false);
  _creationPoint = Input::WorldPosition();
  GameObject* plank = scene().Instantiate(tmpl, _creationPoint, 0);
  _plankInstance = plank;
  _colliders.clear();
  for (BoxCollider2D* c : plank->GetComponentsInChildren<BoxCollider2D>(true)) _colliders.emplace_back(c);
  _plankRenderer = plank->GetComponentInChildren<SpriteRenderer>(true);
  if (SpriteRenderer* look = _plankRenderer.get()) look->color.a *= kDrawingAlpha;  // see-through until built
  _spriteMask = plank->GetComponentInChildren<SpriteMask>(true);
}

void BuildPanel::Stretch(Vec2 pointer) {
  GameObject* plank = _plankInstance.get();
  Vec2 along = pointer - plank->transform()->position().xy();
  float d = Vec2::Distance(_creationPoint.xy(), pointer);
  plank->transform()->SetRotation(std::atan2(along.y, along.x) * kRad2Deg);
  if (Plank* p = plank->GetComponent<Plank>()) p->SetLength(d);
}

void BuildPanel::Finish(Vec2 pointer) {
  IsBuilding = false;
  GameObject* plank = _plankInstance.get();
  _plankInstance.Reset();
  float d = Vec2::Distance(_creationPoint.xy(), pointer);
  if (d < kMinPlankLength) {
    scene().Destroy(plank);  // a tap builds nothing
    return;
  }
  if (SpriteRenderer* look = _plankRenderer.get()) look->color.a /= kDrawingAlpha;
  if (Plank* p = plank->GetComponent<Plank>()) p->Build(_creationPoint.xy(), pointer);
}

void BuildPanel::Update() {
  if (!Input::IsInputOverUI() && !Grabber::HasGrabbedSomething() && Input::Down()) StartPlank();
  if (!IsBuilding) return;
  if (!_plankInstance) {  // taken away mid-drawing (a restart, a clean)
    IsBuilding = false;
    return;
  }
  Vec2 pointer = Input::WorldPosition().xy();
  // The plank reaches to where the finger is, also in the frame it lifts.
  if (Input::Hold() || Input::Up()) Stretch(pointer);
  if (Input::Up()) Finish(pointer);
}
