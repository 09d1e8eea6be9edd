/*
 * Starts sounds as scene objects and keeps three records of them: a list in start order, and two
 * maps from a source to its leader and to its offset from that leader. MakeSound first asks
 * MakeRoomFor for a place, then fills the records. Each Update writes the mixer values, drops
 * finished sounds and moves the rest after their leaders. The maps use raw pointers as keys, so an
 * entry must go before anything follows a dead source.
 */
#include "objects/audio.h"

#include <algorithm>
#include <random>

#include "options/options_panel.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"

using namespace ry;

namespace {
std::mt19937& SoundRandom() {
  static std::mt19937 engine(0x50da);
  return engine;
}
}  // namespace

float Audio::RandomRange(float min, float max) {
  // Written as a negation so that a NaN bound also returns `min`.
  if (!(max > min)) return min;
  // Both ends included, as the game's other random floats.
  std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
  // For 0.9 to 1.1, a draw of 2^23 is half the range and gives 1.0.
  return min + (max - min) * static_cast<float>(d(SoundRandom())) / static_cast<float>(1u << 24);
}

int Audio::RandomRange(int min, int max) {
  if (max <= min) return min;
  // `max` itself is left out, so a list's size can be passed as the upper bound.
  return std::uniform_int_distribution<int>(min, max - 1)(SoundRandom());
}

void Audio::Awake() {
  Instance = this;
  SoundRandom().seed(0x50da);
  _audioSources.clear();
  _sourceLeaders.clear();
  _leadersOffsets.clear();
}

void Audio::OnDestroy() {
  // A newer player may already have taken over Instance, and it must stay set.
  if (Instance == this) Instance = nullptr;
}

void Audio::MakeSound(const Clip& audioClip, Vec2 point, GameObject* leader, float volume, uint8_t priority,
                      bool reverse) {
  // The clip is tested first, so a missing one never pushes out a playing sound.
  if (!audioClip || !MakeRoomFor(priority)) return;
  GameObject* go = scene().CreateObject(audioClip->name(), _group.get() ? _group->transform() : nullptr);
  go->transform()->SetPosition({point.x, point.y, 0});
  auto* source = go->AddComponent<AudioSource>();
  source->SetPlayOnAwake(false);
  source->SetClip(audioClip);
  source->SetOutputAudioMixerGroup(_soundsMixer);
  source->SetSpatialBlend(1);
  source->SetPriority(priority);
  source->SetVolume(volume);
  float p = RandomRange(Settings::MinMaxAudioPitch.x, Settings::MinMaxAudioPitch.y);
  source->SetPitch(reverse ? -p : p);
  source->Play();
  _audioSources.emplace_back(source);
  if (leader) {
    _sourceLeaders[source] = Ref<GameObject>(leader);
    // Kept in the leader's local space, so the sound also turns with the leader.
    _leadersOffsets[source] = leader->transform()->InverseTransformPoint({point.x, point.y, 0});
  }
}

void Audio::MakeRandomlyPickedSound(const std::vector<Clip>& audioClips, Vec2 point, GameObject* leader, float volume,
                                    uint8_t priority, bool reverse) {
  if (audioClips.empty()) return;
  int i = RandomRange(0, static_cast<int>(audioClips.size()));
  MakeSound(audioClips[static_cast<size_t>(i)], point, leader, volume, priority, reverse);
}

std::vector<AudioSource*> Audio::sounds() const {
  std::vector<AudioSource*> out;
  for (const Ref<AudioSource>& r : _audioSources)
    if (AudioSource* s = r.get()) out.push_back(s);
  return out;
}

void Audio::Update() {
  if (_ambientMixer) _ambientMixer->SetFloat("Volume", OptionsPanel::AmbientVolume);
  if (_soundsMixer) {
    _soundsMixer->SetFloat("Volume", OptionsPanel::SoundsVolume);
    _soundsMixer->SetFloat("Pitch", Time::timeScale());
  }
  if (_audioSources.empty()) return;
  // Must run before Follow, which dereferences the maps' raw keys.
  CleanUp();
  Follow();
}

void Audio::CleanUp() {
  bool lostOne = false;
  std::erase_if(_audioSources, [&](const Ref<AudioSource>& r) {
    AudioSource* s = r.get();
    if (!s) {
      lostOne = true;  // its object went some other way
      return true;
    }
    if (s->isPlaying() || s->isPaused()) return false;
    Forget(s);
    return true;
  });
  if (!lostOne) return;
  // A lost source no longer tells its address, so the maps are swept for keys missing from the
  // list.
  auto listed = [&](const AudioSource* s) {
    return std::any_of(_audioSources.begin(), _audioSources.end(), [&](const Ref<AudioSource>& r) { return r.get() == s; });
  };
  std::erase_if(_sourceLeaders, [&](const auto& e) { return !listed(e.first); });
  std::erase_if(_leadersOffsets, [&](const auto& e) { return !listed(e.first); });
}

// Leaves `_audioSources` to the caller, since CleanUp calls this while erasing from that list.
void Audio::Forget(AudioSource* source) {
  scene().Destroy(source->gameObject());
  _sourceLeaders.erase(source);
  _leadersOffsets.erase(source);
}

bool Audio::MakeRoomFor(uint8_t priority) {
  if (static_cast<int>(_audioSources.size()) < kMostSounds) return true;
  CleanUp();
  if (static_cast<int>(_audioSources.size()) < kMostSounds) return true;
  // Takes the first match in start order, not the least important: with 0, 128, 200 playing, a new
  // 128 replaces the 128.
  auto oldest = std::find_if(_audioSources.begin(), _audioSources.end(), [priority](const Ref<AudioSource>& r) {
    const AudioSource* s = r.get();
    return !s || s->priority() >= priority;
  });
  if (oldest == _audioSources.end()) return false;
  if (AudioSource* s = oldest->get()) Forget(s);
  _audioSources.erase(oldest);
  return true;
}

void Audio::Follow() {
  for (const auto& [source, leaderRef] : _sourceLeaders) {
    GameObject* leader = leaderRef.get();
    if (!leader) continue;  // stays where it was
    source->transform()->SetPosition(leader->transform()->TransformPoint(_leadersOffsets[source]));
  }
}
