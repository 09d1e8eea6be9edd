// Measures an impact when a collision begins: where it struck and how hard (the larger
// squared speed of the two bodies). The wound layers and impact sounds build on it.
#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"

class ImpactListener : public ry::Component {
 public:
  // Derived handlers run this first, then their own work.
  void OnCollisionEnter2D(const ry::Collision2D& collision) override;

 protected:
  ry::Vec2 _closestPoint;  // the other collider's point nearest the first contact
  float _magnitude = 0;    // squared speed, (units per second) squared
};
