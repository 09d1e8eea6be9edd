/*
 * Places copies of a chosen template where the pointer goes down. A preview hands its template to
 * Select, Update waits for a press off the interface, and closing the panel drops the selection.
 * The previews read that selection every frame to colour themselves.
 */
#include "panels/spawn_panel.h"

#include "interaction/input.h"
#include "platform/core/core.h"

using namespace ry;

namespace {
void Show(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}
}  // namespace

void SpawnPanel::Select(GameObject* tmpl) {
  _selectedTemplate = tmpl;
  Show(_tapToPlaceMessage, tmpl != nullptr);
}

void SpawnPanel::SwitchToggle() {
  _isToggle = !_isToggle;
  if (Label* text = _toggleText.get()) text->text = _isToggle ? "Many" : "One";
}

void SpawnPanel::OnEnable() { Show(_previewsPanel, true); }

void SpawnPanel::OnDisable() {
  _selectedTemplate.Reset();
  Show(_previewsPanel, false);
  Show(_tapToPlaceMessage, false);
}

void SpawnPanel::Update() {
  GameObject* tmpl = _selectedTemplate.get();
  if (!tmpl) return;
  // The press that chose a preview is over the interface, so it does not also place a copy.
  if (Input::IsInputOverUI() || !Input::Down()) return;
  // A new object at the top of the hierarchy, in the camera's plane, turned as the template is.
  scene().Instantiate(tmpl, Input::WorldPosition(), tmpl->transform()->localRotation());
  if (!_isToggle) _selectedTemplate.Reset();
  // The hint goes after the first copy in Many mode too, though the template stays selected.
  Show(_tapToPlaceMessage, false);
}

// ---------------------------------------------------------------- preview

bool SpawnPreview::isSelected() const {
  SpawnPanel* panel = _spawnPanel.get();
  return panel && _template && panel->selectedTemplate() == _template.get();
}

void SpawnPreview::Awake() {
  _face = GetComponent<UiImage>();
  // Read before Update first tints the face, so the authored colour can be restored.
  if (UiImage* face = _face.get()) _normalColor = face->color;
}

void SpawnPreview::Update() {
  if (UiImage* face = _face.get()) face->color = isSelected() ? _selectedColor : _normalColor;
}
