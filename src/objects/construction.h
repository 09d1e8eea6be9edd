// A group of things welded together by planks: an empty scene object named "Construction"
// that holds, as its children, the whole hierarchies of everything its planks weld (crates,
// cars, people, the planks themselves). A construction hangs together in the scene: tapping
// any piece of it with the delete tool deletes all of it, and time-stopped dragging carries
// all of it.
//
// A construction with nothing left in it (its pieces deleted or taken away) removes itself.
#pragma once
#include "platform/core/component.h"

namespace ry {
class GameObject;
}

class Construction : public ry::Component {
  RY_COMPONENT(Construction)
 public:
  static constexpr const char* kName = "Construction";

  // The construction that `thing` belongs to (the top of its hierarchy, when that is a
  // construction), or none.
  static ry::GameObject* Of(ry::GameObject* thing);

  // Puts the whole hierarchy of `thing` into `group` (keeping where it lies), and returns the
  // group: a new construction when `group` is none. When `thing` already belongs to another
  // construction, that one's pieces all move into `group` and it goes; so everything welded
  // together ends up in one construction.
  static ry::GameObject* Join(ry::GameObject* thing, ry::GameObject* group);

  void LateUpdate() override;
};
