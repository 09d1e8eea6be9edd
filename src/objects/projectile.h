// A projectile in flight (a bullet, a pellet): when it hits a person it shoves the body part
// it struck and opens a wound there; whatever it hits, it is gone. One that hits nothing is
// gone after its lifetime, so shots into the sky do not pile up.
#pragma once
#include <vector>

#include "objects/audio.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {
class Rigidbody2D;
}

// What a projectile's template decides, handed over once.
struct ProjectileDef {
  float _pushForce = 0;  // upper bound of the shove given to a hit person (impulse)
  float _lifetime = 5;   // scaled seconds before a projectile that hit nothing is gone
  std::vector<Audio::Clip> _fleshSounds;  // hitting a person; one is picked
  std::vector<Audio::Clip> _hitSounds;    // hitting anything else; one is picked
};

class Projectile : public ry::Component {
  RY_COMPONENT(Projectile)
 public:
  Projectile() = default;
  explicit Projectile(ProjectileDef def) : _def(std::move(def)) {}

  const ProjectileDef& definition() const { return _def; }
  bool hasHit() const { return _hasHit; }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter2D(const ry::Collision2D& collision) override;

 private:
  ProjectileDef _def;
  ry::Ref<ry::Rigidbody2D> _rigidBody;  // on its own object
  bool _hasHit = false;
  ry::Vec2 _flightVelocity;  // as it flew into the step that may end in a hit
};
