// A small "Paused" mark that shows whenever time stands still: from the pause button, the
// speed slider at its left end or a shortcut, and whether or not the time panel is open.
#pragma once
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

class PausedMark : public ry::Component {
  RY_COMPONENT(PausedMark)
 public:
  ry::Ref<ry::GameObject> _mark;  // shown while the time scale is 0

  void Update() override;
};
