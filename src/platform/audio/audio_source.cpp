/*
 * Turns a source's settings into left and right gains and drives device voices with them: one for
 * the clip in voice_, and a list for the one-shots. A started voice puts the source in a global
 * list, which SyncAll walks to push a fresh mix to the voices. A voice the device refuses is
 * forgotten, and a source left with none leaves the list. Setters that affect the mix trigger the
 * same refresh through PushMix.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer_group.h"
#include "platform/core/transform.h"

namespace ry {

namespace {
// Sources that hold voices, refreshed every frame (main thread only).
std::vector<AudioSource*>& Registry() {
  // Built on first use, so it exists before any source registers, whatever the order of static
  // initialization.
  static std::vector<AudioSource*> sources;
  return sources;
}
}  // namespace

// voice_, oneShots_, startTime_, paused_ and registryIndex_ keep their defaults: with a copied
// handle the copy could stop the original's voice, and with a copied index its Unregister would
// overwrite the original's slot.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip_(o.clip_),
      volume_(o.volume_),
      pitch_(o.pitch_),
      loop_(o.loop_),
      priority_(o.priority_),
      group_(o.group_),
      spatialBlend_(o.spatialBlend_),
      playOnAwake_(o.playOnAwake_) {}

AudioSource::~AudioSource() {
  ReleaseVoices();
  // The registry holds raw pointers, so the source must leave it before its memory goes.
  Unregister();
}

// ---------------------------------------------------------------- settings

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  if (clip == clip_) return;
  if (AudioDevice* dev = AudioDevice::Current(); dev && voice_.valid()) dev->StopVoice(voice_);
  voice_ = {};
  // The pending start time was meant for the old clip.
  startTime_.reset();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float v) {
  // clamp would let NaN through; any non-finite value, +infinity included, becomes silence.
  volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  PushMix();
}

void AudioSource::SetPitch(float p) {
  // Unlike volume, a bad pitch keeps the previous one.
  if (!std::isfinite(p)) return;
  pitch_ = std::clamp(p, -kMaxPitch, kMaxPitch);
  PushMix();
}

void AudioSource::SetLoop(bool on) {
  loop_ = on;
  PushMix();
}

void AudioSource::SetPriority(int p) { priority_ = std::clamp(p, 0, kMinPriority); }

void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* g) {
  group_ = g;
  PushMix();
}

void AudioSource::SetSpatialBlend(float b) {
  spatialBlend_ = std::isfinite(b) ? std::clamp(b, 0.0f, 1.0f) : 0.0f;
  PushMix();
}

AudioVoiceMix AudioSource::CurrentMix(float volumeScale) const {
  AudioVoiceMix mix;
  mix.pitch = pitch_;
  mix.loop = loop_;
  mix.group = group_;
  // The product is clamped, not the scale: volume 0.5 with scale 1.5 gives 0.75, with scale 3 it
  // gives 1.
  float level = std::clamp(volume_ * volumeScale, 0.0f, 1.0f);
  if (spatialBlend_ > 0) {
    Transform* t = transform();
    Vec2 offset = (t ? t->position().xy() : Vec2{}) - AudioListener::position();
    Vec2 half = AudioListener::halfExtents();
    // Distance outside the view on each axis, 0 while within it, so the roll-off starts at the
    // edge and not at the centre.
    Vec2 beyond{std::max(std::fabs(offset.x) - half.x, 0.0f), std::max(std::fabs(offset.y) - half.y, 0.0f)};
    float d = beyond.Magnitude();
    float fall = half.y / (half.y + kRolloff * d);
    // Blends between flat and full roll-off: fall 0.5 at blend 0.5 gives a factor of 0.75.
    level *= 1.0f + (fall - 1.0f) * spatialBlend_;
    float pan = std::clamp(offset.x / half.x, -1.0f, 1.0f) * kPanAtViewEdge * spatialBlend_;
    // Only the far channel is cut. At the right edge with blend 1, pan is 0.8, so left gets 0.2 of
    // the level and right all of it.
    mix.gainLeft = level * (pan > 0 ? 1.0f - pan : 1.0f);
    mix.gainRight = level * (pan < 0 ? 1.0f + pan : 1.0f);
  } else {
    mix.gainLeft = mix.gainRight = level;
  }
  return mix;
}

// ---------------------------------------------------------------- playback

bool AudioSource::CanPlay() const { return AudioDevice::Current() && isActiveAndEnabled(); }

void AudioSource::Play() {
  AudioDevice* dev = AudioDevice::Current();
  if (!dev || !CanPlay() || !clip_) return;
  if (voice_.valid()) dev->StopVoice(voice_);
  voice_ = dev->StartVoice(clip_, CurrentMix(), priority_, startTime_);
  // A set time serves one Play; the next starts from the default again.
  startTime_.reset();
  // Pause covers the one-shots too, so restarting the clip resumes them.
  if (paused_) {
    paused_ = false;
    for (auto& s : oneShots_) dev->PauseVoice(s.voice, false);
  }
  if (voice_.valid()) Register();
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
  AudioDevice* dev = AudioDevice::Current();
  if (!dev || !CanPlay() || !clip) return;
  volumeScale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
  // Drops ended one-shots here as well, so many calls between two refreshes don't pile up dead
  // entries.
  std::erase_if(oneShots_, [&](const OneShot& s) { return dev->State(s.voice) == AudioDevice::VoiceState::Gone; });
  AudioVoiceMix mix = CurrentMix(volumeScale);
  mix.loop = false;
  AudioVoiceHandle h = dev->StartVoice(std::move(clip), mix, priority_, std::nullopt);
  if (!h.valid()) return;
  // The scale is stored because Sync recomputes the mix from scratch each time.
  oneShots_.push_back({h, volumeScale});
  Register();
}

void AudioSource::ReleaseVoices() {
  if (AudioDevice* dev = AudioDevice::Current()) {
    if (voice_.valid()) dev->StopVoice(voice_);
    for (auto& s : oneShots_) dev->StopVoice(s.voice);
  }
  // Handles are dropped even when there is no device to stop them on.
  voice_ = {};
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Stop() {
  ReleaseVoices();
  Unregister();
}

void AudioSource::Pause() {
  AudioDevice* dev = AudioDevice::Current();
  if (!dev) return;
  paused_ = true;
  dev->PauseVoice(voice_, true);
  for (auto& s : oneShots_) dev->PauseVoice(s.voice, true);
}

void AudioSource::UnPause() {
  AudioDevice* dev = AudioDevice::Current();
  if (!dev) return;
  paused_ = false;
  dev->PauseVoice(voice_, false);
  for (auto& s : oneShots_) dev->PauseVoice(s.voice, false);
}

bool AudioSource::isPlaying() const {
  AudioDevice* dev = AudioDevice::Current();
  if (!dev) return false;
  if (dev->State(voice_) == AudioDevice::VoiceState::Playing) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&](const OneShot& s) { return dev->State(s.voice) == AudioDevice::VoiceState::Playing; });
}

bool AudioSource::isPaused() const {
  AudioDevice* dev = AudioDevice::Current();
  if (!dev) return false;
  if (dev->State(voice_) == AudioDevice::VoiceState::Paused) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&](const OneShot& s) { return dev->State(s.voice) == AudioDevice::VoiceState::Paused; });
}

float AudioSource::time() const {
  if (AudioDevice* dev = AudioDevice::Current())
    if (auto t = dev->VoiceTime(voice_)) return static_cast<float>(*t);
  return static_cast<float>(startTime_.value_or(0.0));
}

void AudioSource::SetTime(float seconds) {
  if (!std::isfinite(seconds)) return;
  seconds = std::max(seconds, 0.0f);
  AudioDevice* dev = AudioDevice::Current();
  // A playing or paused voice is moved directly; otherwise the time waits in startTime_ for the
  // next Play.
  if (dev && dev->State(voice_) != AudioDevice::VoiceState::Gone) dev->SetVoiceTime(voice_, seconds);
  else startTime_ = seconds;
}

// ---------------------------------------------------------------- lifecycle

void AudioSource::OnEnable() {
  if (playOnAwake_) Play();
}
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

// ---------------------------------------------------------------- per-frame refresh

void AudioSource::PushMix() {
  // SIZE_MAX means not in the registry, so there are no voices to refresh.
  if (registryIndex_ == SIZE_MAX) return;
  if (AudioDevice* dev = AudioDevice::Current()) Sync(*dev);
}

void AudioSource::Sync(AudioDevice& device) {
  // A false result means the voice can no longer be updated, so its handle is cleared.
  if (voice_.valid() && !device.SetVoiceMix(voice_, CurrentMix())) voice_ = {};
  std::erase_if(oneShots_, [&](const OneShot& s) {
    AudioVoiceMix mix = CurrentMix(s.volumeScale);
    mix.loop = false;
    return !device.SetVoiceMix(s.voice, mix);
  });
  if (!voice_.valid() && oneShots_.empty()) Unregister();
}

void AudioSource::SyncAll(AudioDevice& device) {
  auto& all = Registry();
  // Backwards, so a source leaving the list (swapped with the last) is not skipped.
  for (size_t i = all.size(); i-- > 0;)
    if (i < all.size()) all[i]->Sync(device);
}

void AudioSource::Register() {
  if (registryIndex_ != SIZE_MAX) return;
  registryIndex_ = Registry().size();
  Registry().push_back(this);
}

void AudioSource::Unregister() {
  if (registryIndex_ == SIZE_MAX) return;
  auto& all = Registry();
  AudioSource* last = all.back();
  // Removes in constant time by moving the last entry into this slot: with three sources, when
  // slot 0 leaves, the one in slot 2 takes index 0. If this source is itself the last, these
  // writes change nothing, and its index must be reset after them.
  all[registryIndex_] = last;
  last->registryIndex_ = registryIndex_;
  all.pop_back();
  registryIndex_ = SIZE_MAX;
}

}  // namespace ry
