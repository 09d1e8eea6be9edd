// A hammer: breaks the bone of a breakable body part that enters its striking area (a
// trigger collider) while the hammer itself moves fast enough; a person falling onto a
// resting hammer breaks nothing.
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

class Hammer : public ry::Component {
  RY_COMPONENT(Hammer)
 public:
  float VelocitySqrMagnitudeToBreak = 10;  // (units per second) squared, set per template

  void Awake() override;
  void OnTriggerEnter2D(ry::Collider2D* other) override;

 private:
  ry::Ref<ry::Rigidbody2D> _rigidBody;
};
