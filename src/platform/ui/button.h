// Button: raises onClick when the pointer goes down and comes up on it (while
// interactable). Its face is the UiImage on the same object, tinted by its state; it
// draws nothing itself.
#pragma once
#include "platform/ui/selectable.h"

namespace ry {

class Button : public Selectable {
  RY_COMPONENT(Button)

 public:
  Button() { raycastTarget = false; }  // the face image catches the pointer

  UiEvent<> onClick;

  // A click from code (automation, keyboard shortcuts): as if the player clicked it.
  void Press();

  void Draw(UiPainter&, const UiRect&) override {}
};

}  // namespace ry
