// Makes its object sound when a collision begins, louder the harder it hit: a squared speed
// of Settings::VelocitySqrMagnitudeCapForTheLoudestVolume (15) or more plays at full volume,
// 7.5 at half. The sound starts at the impact point and follows the object.
#pragma once
#include <memory>
#include <vector>

#include "objects/impact_listener.h"

namespace ry {
class AudioClip;
}

class SoundOnCollision : public ImpactListener {
  RY_COMPONENT(SoundOnCollision)
 public:
  std::vector<std::shared_ptr<const ry::AudioClip>> _collisionSounds;  // one is picked per impact

  // The volume of an impact of squared speed `magnitude`.
  static float VolumeOf(float magnitude);

  void OnCollisionEnter2D(const ry::Collision2D& collision) override;
};
