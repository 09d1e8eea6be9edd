// The UI's pointer events. A component that also derives PointerHandler gets the presses
// of its element: OnPointerDown when a pointer goes down on it (or on an element inside
// it that handles nothing itself), OnPointerUp when that pointer comes up wherever it is,
// OnPointerClick when it comes up over the same element. Pointer ids: -1 is the mouse,
// 0, 1, ... the touches by their place in the current list of touches.
//
//   class SpawnButton : public ry::Component, public ry::PointerHandler {
//     RY_COMPONENT(SpawnButton)
//    public:
//     void OnPointerClick(const ry::PointerEvent& e) override { ... }
//   };
#pragma once
#include "platform/core/math.h"

namespace ry {

class GameObject;

struct PointerEvent {
  Vec2 position;        // screen pixels, origin top-left
  int pointerId = -1;   // -1 the mouse, else the touch's index in the list
  int button = 0;       // mouse button (0 primary); 0 for touches
  GameObject* target = nullptr;  // the element the handler sits on
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
};

class EventSystem {
 public:
  static constexpr int kMousePointerId = -1;
  // The pointer is over a UI element: the mouse, or on a mobile platform the touch with
  // pointer id 0. From the current scene's UI system, as of its last ProcessInput.
  static bool IsPointerOverUI();
  static bool IsPointerOverUI(int pointerId);
};

}  // namespace ry
