// Mixer groups: every audio source outputs into one (or straight to the device). A group has
// two exposed parameters, set by name:
//   "Volume"  level in decibels, -80..20; -80 or below is silence, 0 is unity,
//             otherwise gain = 10^(dB / 20).
//   "Pitch"   0..10, multiplies the playback rate of every source in the group (0 holds
//             them still, 2 plays them twice as fast and an octave up).
// Two groups exist for the whole run: "Sounds" (effects) and "Ambient" (background tracks).
// Parameters are set on the main thread and read by the mixer thread without locking.
#pragma once
#include <atomic>
#include <optional>
#include <string>

namespace ry {

class AudioMixerGroup {
 public:
  static constexpr float kSilenceDb = -80.0f;
  static constexpr float kMaxDb = 20.0f;
  static constexpr float kMaxPitch = 10.0f;

  static AudioMixerGroup& Sounds();
  static AudioMixerGroup& Ambient();
  // The group of that name, or none.
  static AudioMixerGroup* Find(const std::string& name);

  AudioMixerGroup(const AudioMixerGroup&) = delete;
  AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

  const std::string& name() const { return name_; }

  // Sets an exposed parameter, clamped to its range. False (and nothing changes) for a name
  // the group does not expose or a value that is not a finite number.
  bool SetFloat(const std::string& parameter, float value);
  // The parameter's value, or none for a name the group does not expose.
  std::optional<float> GetFloat(const std::string& parameter) const;
  // Back to the default (Volume 0 dB, Pitch 1). False for an unknown name.
  bool ClearFloat(const std::string& parameter);

  // What the mixer applies: linear gain from "Volume" and the rate factor "Pitch".
  float gain() const;
  float pitch() const { return pitch_.load(std::memory_order_relaxed); }

  static float DecibelsToGain(float db);

 private:
  explicit AudioMixerGroup(std::string name) : name_(std::move(name)) {}
  std::string name_;
  std::atomic<float> volumeDb_{0.0f};
  std::atomic<float> pitch_{1.0f};
};

}  // namespace ry
