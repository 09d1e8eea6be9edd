/*
 * Maps the parameter names to two atomics per group, which SetFloat clamps and stores and the
 * mixer reads through gain() and pitch(). Both groups are function-local statics, built on first
 * use, so pointers to them stay valid while voices play. The relaxed loads make each value whole
 * but promise no order between a volume and a pitch set together.
 */
#include "platform/audio/audio_mixer_group.h"

#include <algorithm>
#include <cmath>

namespace ry {

AudioMixerGroup& AudioMixerGroup::Sounds() {
  static AudioMixerGroup group("Sounds");
  return group;
}

AudioMixerGroup& AudioMixerGroup::Ambient() {
  static AudioMixerGroup group("Ambient");
  return group;
}

AudioMixerGroup* AudioMixerGroup::Find(const std::string& name) {
  if (name == Sounds().name()) return &Sounds();
  if (name == Ambient().name()) return &Ambient();
  return nullptr;
}

bool AudioMixerGroup::SetFloat(const std::string& parameter, float value) {
  // Checked before clamping, since std::clamp would let a NaN through to the mixer.
  if (!std::isfinite(value)) return false;
  if (parameter == "Volume") {
    volume_.store(std::clamp(value, kMinVolume, kMaxVolume), std::memory_order_relaxed);
    return true;
  }
  if (parameter == "Pitch") {
    pitch_.store(std::clamp(value, 0.0f, kMaxPitch), std::memory_order_relaxed);
    return true;
  }
  return false;
}

std::optional<float> AudioMixerGroup::GetFloat(const std::string& parameter) const {
  if (parameter == "Volume") return volume_.load(std::memory_order_relaxed);
  if (parameter == "Pitch") return pitch_.load(std::memory_order_relaxed);
  return std::nullopt;
}

bool AudioMixerGroup::ClearFloat(const std::string& parameter) {
  if (parameter == "Volume") return SetFloat(parameter, kMaxVolume);
  if (parameter == "Pitch") return SetFloat(parameter, 1.0f);
  return false;
}

float AudioMixerGroup::VolumeToGain(float volume) {
  // Written as a negated test so that NaN gives silence too. A volume of 0 travels 80 / 100 = 0.8,
  // a gain of 0.64.
  if (!(volume > kMinVolume)) return 0.0f;
  float travel = (std::min(volume, kMaxVolume) - kMinVolume) / (kMaxVolume - kMinVolume);
  return travel * travel;
}

float AudioMixerGroup::gain() const { return VolumeToGain(volume_.load(std::memory_order_relaxed)); }

}  // namespace ry
