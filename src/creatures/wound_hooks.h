// Where hits reach a body part from: the wound layer on its object raises an event with a
// grade and a world point. The wound layers install these hooks (InstallGameHooks); without
// them no hits come.
#pragma once
#include <functional>

#include "platform/core/hook.h"
#include "platform/core/math.h"

namespace ry {
class GameObject;
}

struct WoundHooks {
  using Listener = std::function<void(int level, ry::Vec2 point)>;
  // Subscribes to the disclosure event of the wound layer on `object`; returns an id (or -1).
  static inline ry::Hook<int(ry::GameObject* object, Listener)> Subscribe{"WoundHooks::Subscribe", -1};
  static inline ry::Hook<void(ry::GameObject* object, int id)> Unsubscribe{"WoundHooks::Unsubscribe"};
};
