// A saw: tears off any body part that enters its cutting area (a trigger collider) while the
// saw itself moves fast enough. Only the saw's own motion counts: a person falling onto a
// resting saw is not cut. A blade spinning on a motor counts the speed of its teeth too.
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

class Saw : public ry::Component {
  RY_COMPONENT(Saw)
 public:
  // --- data, set per template
  float VelocitySqrMagnitudeToTearOff = 10;  // (units per second) squared
  // Radius of the teeth around the body's centre, for a blade that spins (0: a saw that
  // only cuts by being moved, such as a hand saw).
  float TeethRadius = 0;

  // The saw's own squared speed: its body's, plus its spinning teeth's.
  float OwnSqrSpeed() const;

  void Awake() override;
  void OnTriggerEnter2D(ry::Collider2D* other) override;

 private:
  ry::Ref<ry::Rigidbody2D> _rigidBody;
};
