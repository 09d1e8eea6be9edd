// Anything in the sandbox that can be used: a blade or firearm (Item), a car. Tool panels
// and a person's arm call Use and Flip through the virtual slot, so that the subclass's
// behaviour applies.
#pragma once
#include "platform/core/component.h"

class Usable : public ry::Component {
  RY_COMPONENT(Usable)
 public:
  bool IsUsableWithoutCreature = false;  // the possess panel offers its use button
  bool IsFlipped = false;                // toggled by Flip; a car drives the other way

  virtual void Use() {}
  virtual void Flip() { IsFlipped = !IsFlipped; }
};
