// Gives the audio source on its object a random pitch from Settings::MinMaxAudioPitch before
// its first frame and starts it, so copies of one sound never sound quite alike.
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace ry {
class AudioSource;
}

class RandomPitch : public ry::Component {
  RY_COMPONENT(RandomPitch)
 public:
  void Awake() override;
  void Start() override;

 private:
  ry::Ref<ry::AudioSource> _audioSource;
};
