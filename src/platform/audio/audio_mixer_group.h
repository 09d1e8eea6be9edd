// Mixer groups: every audio source outputs into one (or straight to the device). A group has
// two exposed parameters, set by name:
//   "Volume"  the group's fader, -80..20 as the volume options hold it (a slider's travel,
//             shown to the player as (v + 80) / 100, 0.00 to 1.00). The bottom is silence
//             and the top full volume (the clips as they were made); in between a
//             square-law taper, gain = ((v + 80) / 100)^2, so equal steps of the slider
//             sound like equal steps of loudness: -12 dB halfway, -3.9 dB at the default 0.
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
  static constexpr float kMinVolume = -80.0f;  // silence
  static constexpr float kMaxVolume = 20.0f;   // full volume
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
  // Back to the default (Volume at the top, Pitch 1). False for an unknown name.
  bool ClearFloat(const std::string& parameter);

  // What the mixer applies: the gain of "Volume" and the rate factor "Pitch".
  float gain() const;
  float pitch() const { return pitch_.load(std::memory_order_relaxed); }

  // The gain of a "Volume" setting (clamped to its range).
  static float VolumeToGain(float volume);

 private:
  explicit AudioMixerGroup(std::string name) : name_(std::move(name)) {}
  std::string name_;
  std::atomic<float> volume_{kMaxVolume};
  std::atomic<float> pitch_{1.0f};
};

}  // namespace ry
