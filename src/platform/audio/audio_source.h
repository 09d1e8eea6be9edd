// A sound emitter on a scene object: plays a clip into a mixer group at a volume and pitch
// (negative pitch plays the clip backwards, from its end), optionally looping, and, when
// positional, placed at its object's position relative to the listener.
//
// Positional sound (spatial blend 1; values between blend towards flat sound), relative to
// the listener's view (AudioListener: the main camera's centre and half extents):
//   pan   = clamp(dx / halfWidth, -1, 1) × kPanAtViewEdge, dx the horizontal offset from the
//           view's centre: a sound at the right edge of the screen is panned 0.8 right. The
//           far channel is scaled by 1 - |pan|, the near one stays at full level, so a
//           centred sound is as loud as a flat one.
//   level = the "view-edge inverse-distance" roll-off: 1 anywhere inside the view; beyond it
//           H / (H + kRolloff × d), d the distance from the view's edge and H the view's
//           half height, so a sound half a screen beyond the edge plays at half level and
//           one three half-heights out at a quarter. It follows the zoom: what is on screen
//           is heard in full, and it never reaches 0.
//   Distances are measured in the scene's plane (x, y).
//
// Priority 0..256 (0 the most important) decides which sounds give way when more want to
// play than the device has voices. A source stops when it is disabled or destroyed; a copy
// (Scene::Instantiate) takes the settings but not the playing sound.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/core/component.h"

namespace ry {

class AudioClip;
class AudioMixerGroup;

class AudioSource : public Component {
  RY_COMPONENT(AudioSource)

 public:
  static constexpr float kPanAtViewEdge = 0.8f;
  static constexpr float kRolloff = 1.0f;
  static constexpr float kMaxPitch = 10.0f;
  static constexpr int kMinPriority = 256;

  AudioSource() = default;
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  // --- settings (changes reach a playing sound at once)
  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  // A different clip stops the one playing.
  void SetClip(std::shared_ptr<const AudioClip> clip);
  float volume() const { return volume_; }
  void SetVolume(float v);  // clamped to 0..1
  float pitch() const { return pitch_; }
  void SetPitch(float p);  // clamped to -10..10
  bool loop() const { return loop_; }
  void SetLoop(bool on);
  int priority() const { return priority_; }
  void SetPriority(int p);  // clamped to 0..256; a playing sound keeps the priority it started with
  AudioMixerGroup* outputAudioMixerGroup() const { return group_; }
  void SetOutputAudioMixerGroup(AudioMixerGroup* g);
  float spatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float b);  // 0 flat, 1 fully positional
  // Play when enabled (off by default).
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

  // --- playback
  // (Re)starts the clip: from the start, from the end when the pitch is negative, or from
  // the time set while stopped. Needs an active, enabled source and a current AudioDevice.
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  void Pause();
  void UnPause();
  // The clip or a one-shot is sounding (not paused, not ended).
  bool isPlaying() const;
  bool isPaused() const;
  // Position in the clip in seconds (from the clip's start, so it counts down from the
  // length when reversed); while stopped, the time the next Play starts at (0 unless set).
  float time() const;
  void SetTime(float seconds);
  // Plays another clip once over this source's settings, with volume × volumeScale, without
  // touching the clip playing.
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

  // The mix this source gives its voices now (position read from its object's transform).
  AudioVoiceMix CurrentMix(float volumeScale = 1.0f) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioDevice;
  // Every frame (AudioDevice::Update): sources with voices refresh them.
  static void SyncAll(AudioDevice& device);
  void Sync(AudioDevice& device);
  bool CanPlay() const;
  void Register();
  void Unregister();
  void PushMix();
  void ReleaseVoices();

  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  int priority_ = 128;
  AudioMixerGroup* group_ = nullptr;
  float spatialBlend_ = 0.0f;
  bool playOnAwake_ = false;

  AudioVoiceHandle voice_;
  struct OneShot {
    AudioVoiceHandle voice;
    float volumeScale = 1.0f;
  };
  std::vector<OneShot> oneShots_;
  std::optional<double> startTime_;
  bool paused_ = false;
  size_t registryIndex_ = SIZE_MAX;
};

}  // namespace ry
