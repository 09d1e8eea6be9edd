// The spawn panel: previews of the catalogue's templates. Pressing one selects it and
// shows a hint; the next pointer down on the scene (not on the interface) places a copy
// there. In One mode the selection ends with that copy; in Many mode every tap places
// another until the panel closes.
#pragma once
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/label.h"

class SpawnPanel : public ry::Component {
  RY_COMPONENT(SpawnPanel)
 public:
  // --- authored
  ry::Ref<ry::GameObject> _previewsPanel;      // the preview buttons; each calls Select
  ry::Ref<ry::Label> _toggleText;              // the mode button's caption, "One" or "Many"
  ry::Ref<ry::GameObject> _tapToPlaceMessage;  // shown while a template waits to be placed

  // --- for the buttons
  // Selects the template to place (none clears the selection) and shows the hint.
  void Select(ry::GameObject* tmpl);
  // Flips between One and Many mode.
  void SwitchToggle();

  ry::GameObject* selectedTemplate() const { return _selectedTemplate.get(); }
  bool isToggle() const { return _isToggle; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  ry::Ref<ry::GameObject> _selectedTemplate;
  bool _isToggle = false;  // Many mode: the template stays selected after a placement
};
