// The pointer, sampled once per frame for every tool: went down, is held, went up, is
// over the interface; and which body lies under a point.
#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/input/input_state.h"

namespace ry {
class Collider2D;
}

class Input : public ry::Component {
  RY_COMPONENT(Input)
 public:
  static bool IsInputOverUI() { return isInputOverUI_; }
  static bool Down() { return down_; }
  static bool Hold() { return hold_; }
  static bool Up() { return up_; }
  // The pointer in world coordinates, in the scene camera's plane.
  static ry::Vec3 WorldPosition();
  // The first touch of the platform's list, or an empty record when there is none.
  static ry::Touch GetAvailableTouch();
  // The collider of a movable body at or near `point` (none over the interface): a body
  // containing the point first, kinematic ones included; else the nearest non-kinematic
  // body within `radius`.
  static ry::Collider2D* GetClosestCollider(ry::Vec2 point, float radius);

  // Back to program start (tests).
  static void ResetStatics();

  // Sampled before every tool reads it.
  int executionOrder() const override { return -100; }
  void Update() override;

 private:
  static inline bool isInputOverUI_ = false;
  static inline bool down_ = false;
  static inline bool hold_ = false;
  static inline bool up_ = false;
};
