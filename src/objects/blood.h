// A blood stream (or burst): the particle emitter on the same object throws drops; a drop
// landing on a surface that takes stains leaves one there, with the per-drop chance of
// the options. The stream stops when its body part has no blood left.
#pragma once
#include <vector>

#include "creatures/body_part.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/particles/particle_system.h"

class Blood : public ry::Component {
  RY_COMPONENT(Blood)
 public:
  std::vector<ry::Ref<ry::GameObject>> _splats;  // stain templates, one picked per stain
  std::vector<ry::ParticleCollisionEvent> collisionEvents;

  // Stops emitting; drops in flight finish their flight.
  void StopBleeding();

  ry::ParticleSystem* particleSystem() const { return _particleSystem.get(); }
  BodyPart* bodyPart() const { return _hingeJointBreaker.get(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnParticleCollision(ry::GameObject* other) override;

 private:
  void Subscribe(bool on);

  ry::Ref<ry::ParticleSystem> _particleSystem;
  ry::Ref<BodyPart> _hingeJointBreaker;  // the wounded body part
  bool _subscribed = false;
};
