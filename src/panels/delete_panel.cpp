#include "panels/delete_panel.h"

#include <algorithm>
#include <vector>

#include "interaction/deletion.h"
#include "interaction/input.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/ui/label.h"

using namespace ry;

namespace {
constexpr float kTapRadius = 0.5f;
constexpr float kSelectorZ = -5;

void Show(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}
void Flip(const Ref<GameObject>& go) {
  if (GameObject* g = go.get()) g->SetActive(!g->activeSelf());
}
// What deleting the thing `c` belongs to takes: the root of its hierarchy, or none for
// scenery (no rigid body).
GameObject* DeletableRootOf(Collider2D* c) {
  return c && c->attachedRigidbody() ? Deletion::RootOf(c->gameObject()) : nullptr;
}
}  // namespace

void DeletePanel::Awake() { IsUsingSelector = false; }

void DeletePanel::OnEnable() {
  Show(_selectObjectMessage, true);
  Show(_selectAreaMessage, false);
  _areaSelectionMode = false;
  ShowMode();
}

// A rectangle still being dragged when the panel closes is dropped: it deletes nothing,
// and the next opening starts afresh.
void DeletePanel::OnDisable() {
  DropUnfinishedArea();
  IsUsingSelector = false;
}

void DeletePanel::SwitchSelectionMode() {
  Flip(_selectObjectMessage);
  Flip(_selectAreaMessage);
  _areaSelectionMode = !_areaSelectionMode;
  ShowMode();
  // A rectangle under way when the mode changes (a second finger on the button) is dropped.
  if (!_areaSelectionMode && _selectorInstance) {
    DropUnfinishedArea();
    IsUsingSelector = false;
    Show(_selectObjectMessage, true);
    Show(_selectAreaMessage, false);
  }
}

void DeletePanel::ShowMode() {
  if (Label* text = _modeText.get()) text->text = _areaSelectionMode ? "Area" : "Object";
}

void DeletePanel::Update() {
  if (!_areaSelectionMode) {
    DeleteUnderTap();
    return;
  }
  // In this order, all in one frame: a press and a release in the same frame still delete.
  StartArea();
  DragArea();
  FinishArea();
}

void DeletePanel::DeleteUnderTap() {
  if (Input::IsInputOverUI() || !Input::Down()) return;
  Vec3 p = Input::WorldPosition();
  GameObject* root = DeletableRootOf(Input::GetClosestCollider(p.xy(), kTapRadius));
  if (!root) return;
  Deletion::Delete(root);
  PlayDeleteSound(p.xy());
}

void DeletePanel::StartArea() {
  if (Input::IsInputOverUI() || !Input::Down()) return;
  DropUnfinishedArea();  // a second press before the first was released starts over
  Show(_selectAreaMessage, false);
  IsUsingSelector = true;
  _dragStartPoint = Input::WorldPosition();
  GameObject* tmpl = _selectorTemplate.get();
  if (!tmpl) {
    static bool warned = false;
    if (!warned) Log::Warning("DeletePanel \"" + name() + "\" has no selector template; area deletes show no rectangle. Set _selectorTemplate.");
    warned = true;
    _selectorInstance = scene().CreateObject("Selector");
  } else {
    _selectorInstance = scene().Instantiate(tmpl);
  }
  GameObject* selector = _selectorInstance.get();
  if (Collider2D* c = selector->GetComponentInChildren<Collider2D>()) c->SetTrigger(true);
  selector->transform()->SetPosition({_dragStartPoint.x, _dragStartPoint.y, kSelectorZ});
  selector->transform()->SetLocalScale({0, 0, 1});  // nothing covered yet
}

void DeletePanel::DragArea() {
  GameObject* selector = _selectorInstance.get();
  if (!selector || !Input::Hold()) return;
  Vec3 p = Input::WorldPosition();
  selector->transform()->SetLocalScale({p.x - _dragStartPoint.x, -(p.y - _dragStartPoint.y), 1});
}

void DeletePanel::FinishArea() {
  if (!_selectorInstance || !Input::Up()) return;
  Vec3 p = Input::WorldPosition();
  std::vector<GameObject*> roots;
  for (Collider2D* c : PhysicsWorld::Of(scene()).OverlapAreaAll(_dragStartPoint.xy(), p.xy()))
    if (GameObject* root = DeletableRootOf(c); root && std::find(roots.begin(), roots.end(), root) == roots.end())
      roots.push_back(root);
  for (GameObject* root : roots) Deletion::Delete(root);
  if (!roots.empty()) PlayDeleteSound((_dragStartPoint.xy() + p.xy()) * 0.5f);
  DropUnfinishedArea();
  IsUsingSelector = false;
  Show(_selectAreaMessage, true);
}

void DeletePanel::PlayDeleteSound(Vec2 at) {
  if (Audio* audio = Audio::Instance; audio && !_deleteSounds.empty())
    audio->MakeRandomlyPickedSound(_deleteSounds, at, nullptr, 1, 128, false);
}

void DeletePanel::DropUnfinishedArea() {
  if (GameObject* selector = _selectorInstance.get()) {
    selector->SetActive(false);  // gone from sight and from the physics at once
    scene().Destroy(selector);
  }
  _selectorInstance.Reset();
}
