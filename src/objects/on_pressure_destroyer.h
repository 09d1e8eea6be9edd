// Sits on a body part and makes it burst when something heavy stays pressed into it: the
// pressure rises only while a body of the crushing layers covers the part's centre, and
// drains again once it is lifted. A burst drops what the part's hand holds, tears the part
// off (its surviving children escape), hides it, and leaves blood, gore and a pop.
//
// A crusher touching the part is switched to discrete collision, so that it can sink into
// the part instead of being stopped at its surface; it gets its own mode back when it
// leaves, or when the part bursts or goes.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/hook.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace ry {
class AudioClip;
}

class BodyPart;

// What a person's template decides about crushing one of its parts.
struct OnPressureDestroyerDef {
  uint32_t _layerMask = 0;             // layers of the bodies that can crush the part
  float _pressureChangeSpeed = 10;     // pressure gained or lost per second
  float _pressureCountBeforeExplode = 1;
  std::vector<ry::Ref<ry::GameObject>> _certainGibs;   // gore pieces always spawned
  std::vector<ry::Ref<ry::GameObject>> _possibleGibs;  // one of these, picked at random
  ry::Ref<ry::GameObject> _popBlood;                   // blood burst
  std::shared_ptr<const ry::AudioClip> _popSound;
};

class OnPressureDestroyer : public ry::Component {
  RY_COMPONENT(OnPressureDestroyer)
 public:
  OnPressureDestroyer() = default;
  explicit OnPressureDestroyer(OnPressureDestroyerDef def) : _def(std::move(def)) {}

  // Drops whatever the hand on `bodyPart` or below it holds (the hands install it); a part
  // that bursts lets go of its item first.
  static inline ry::Hook<void(ry::GameObject* bodyPart)> DropHeldItem{"OnPressureDestroyer::DropHeldItem"};

  const OnPressureDestroyerDef& definition() const { return _def; }
  float pressure() const { return _pressure; }
  // A part put back as it was saved, as hard pressed as it was (it still bursts only under
  // a crusher that covers its middle).
  void SetPressure(float pressure) { _pressure = pressure < 0 ? 0 : pressure; }
  ry::Collider2D* collisionCollider() const { return _collisionCollider.get(); }
  bool HasBurst() const { return _hasBurst; }

  void Awake() override;
  void OnDisable() override;
  void OnCollisionEnter2D(const ry::Collision2D& collision) override;
  void OnCollisionExit2D(const ry::Collision2D& collision) override;
  void Update() override;

 private:
  void Burst(ry::Vec2 at);
  void ReleaseCrusher();
  void ReleaseStuckBlades();

  OnPressureDestroyerDef _def;
  float _pressure = 0;
  bool _hasBurst = false;
  ry::Ref<ry::Collider2D> _collider;
  ry::Ref<ry::Collider2D> _collisionCollider;
  ry::CollisionDetectionMode _collisionDetectionMode = ry::CollisionDetectionMode::Discrete;
  ry::Ref<BodyPart> _hingeJointBreaker;
};
