// Selectable: the base of the controls the player presses (button, toggle, slider, text
// field). It keeps the interactable flag and the hover and pressed state that the event
// system sets, and works out the tint that the control's face is drawn with.
#pragma once
#include "platform/ui/graphic.h"

namespace ry {

class Selectable : public Graphic {
 public:
  bool interactable = true;

  // The pointer is held down on it (and interactable).
  bool pressed() const { return pressed_ && interactable; }
  // The mouse is over it.
  bool hovered() const { return hovered_; }
  // A face colour in the current state: brighter on hover, darker while held, faded
  // when not interactable.
  Color Tint(Color c) const;

 private:
  friend class UiSystem;
  bool pressed_ = false;
  bool hovered_ = false;
};

}  // namespace ry
