// The spawn panel: previews of the catalogue's templates. Pressing one selects it and
// shows a hint; the next pointer down on the scene (not on the interface) places a copy
// there. In One mode the selection ends with that copy; in Many mode every tap places
// another until the panel closes.
#pragma once
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_image.h"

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

// A preview button of the spawn panel that shows when its template is the one waiting to be
// placed: its face lights up in the toolbar's green until the template is placed (One mode)
// or the panel closes.
class SpawnPreview : public ry::Component {
  RY_COMPONENT(SpawnPreview)
 public:
  ry::Ref<SpawnPanel> _spawnPanel;
  ry::Ref<ry::GameObject> _template;
  ry::Color _selectedColor{0.13f, 0.46f, 0.29f, 1.0f};

  bool isSelected() const;

  void Awake() override;
  void Update() override;

 private:
  ry::Ref<ry::UiImage> _face;
  ry::Color _normalColor{1, 1, 1, 1};
};
