// Cleanup of leftovers: after a delay the object goes away over a duration (stains fade,
// debris shrinks) and is then destroyed. Whether, and how fast, is read from the options
// when the object is created. Runs on scaled time: nothing happens while time is stopped.
#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {
class SpriteRenderer;
}

class Janitor : public ry::Component {
 public:
  void Update() override;

  bool removesAutomatically() const { return _removeAutomatically; }

 protected:
  // One cleaning step; the base destroys the object once the duration has run out.
  virtual void Clean();
  void Configure(bool removeAutomatically, float delay, float duration);

  float _delayTimer = 0;
  double _delayEndsAt = 0;  // scaled time at which the delay is over
  float _durationTime = 0;
  float _durationTimer = 0;
  bool _removeAutomatically = false;
};

// Stains: fade out, governed by the stain options.
class FadeAndDestroy : public Janitor {
  RY_COMPONENT(FadeAndDestroy)
 public:
  void Awake() override;

 protected:
  void Clean() override;

 private:
  ry::Ref<ry::SpriteRenderer> _spriteRenderer;
  ry::Color _color;
};

// Debris: shrinks away, governed by the garbage options.
class ShrinkAndDestroy : public Janitor {
  RY_COMPONENT(ShrinkAndDestroy)
 public:
  void Awake() override;

 protected:
  void Clean() override;

 private:
  ry::Vec3 _initialScale{1, 1, 1};
};
