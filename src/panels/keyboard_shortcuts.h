// Desktop keys on top of the touch controls: Esc closes the panel the toolbar opened,
// Space pauses and resumes through the time panel, Ctrl+Q quits.
#pragma once
#include "interaction/time_panel.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

class KeyboardShortcuts : public ry::Component {
  RY_COMPONENT(KeyboardShortcuts)
 public:
  ry::Ref<TimePanel> _timePanel;
  void Update() override;
};
