// Makes the particles of the emitter on its object sound where they strike (spent shells
// tinkling on the ground): one clip per hit, at most a few each frame.
#pragma once
#include <vector>

#include "objects/audio.h"
#include "platform/core/component.h"

class SoundOnParticleCollision : public ry::Component {
  RY_COMPONENT(SoundOnParticleCollision)
 public:
  std::vector<Audio::Clip> _sounds;  // one is picked per hit
  float _volume = 0.6f;
  int _maxSoundsPerFrame = 2;

  void OnParticleCollision(ry::GameObject* other) override;

 private:
  int64_t _frame = -1;
  int _soundsThisFrame = 0;
};
