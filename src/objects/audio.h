// The scene's sound player: every one-shot sound of the game (impacts, breaking and healing
// bones, torn-off limbs, and later shots, pops and breaking welds) gets a scene object of its
// own under `_group`, with a positional audio source placed where the sound happens and,
// when it has a leader, following it; the object goes as soon as the sound has finished.
// Every frame it also writes the volume options into the two mixers and ties the pitch of
// the effects to the time scale, so slow motion sounds slow and a paused game holds them.
//
// Pass the point where the sound happens: a caller without one plays at its leader (body
// parts do) or at the thing that made the sound (a shooter's muzzle), never at (0, 0).
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {
class AudioClip;
class AudioMixerGroup;
class AudioSource;
class GameObject;
}  // namespace ry

class Audio : public ry::Component {
  RY_COMPONENT(Audio)
 public:
  using Clip = std::shared_ptr<const ry::AudioClip>;

  // The scene's sound player, set on creation (none while no scene has one).
  static inline Audio* Instance = nullptr;

  // --- scene data
  ry::AudioMixerGroup* _ambientMixer = nullptr;  // background tracks; "Volume"
  ry::AudioMixerGroup* _soundsMixer = nullptr;   // every effect; "Volume" and "Pitch"
  ry::Ref<ry::GameObject> _group;                // parent of the sound objects

  // At most this many sounds at once: a hundred blasts going off together, each knocking
  // people about, would start thousands in a frame (the mixer plays 32 of them anyway).
  static constexpr int kMostSounds = 96;

  // Plays `audioClip` at `point` (world), following `leader` when there is one, at `volume`
  // (1 and above is full volume) and a pitch drawn from Settings::MinMaxAudioPitch, played
  // backwards when `reverse`. A missing clip plays nothing. With kMostSounds playing, the
  // oldest of those no more important (`priority` 0 is the most important) makes way for it;
  // when every one is more important, the new sound is left out.
  void MakeSound(const Clip& audioClip, ry::Vec2 point, ry::GameObject* leader, float volume, uint8_t priority,
                 bool reverse);
  // The same with one clip of `audioClips` picked at random (nothing for an empty list).
  void MakeRandomlyPickedSound(const std::vector<Clip>& audioClips, ry::Vec2 point, ry::GameObject* leader,
                               float volume, uint8_t priority, bool reverse);

  // Sounds started and not yet cleaned up.
  int soundCount() const { return static_cast<int>(_audioSources.size()); }
  // Those sounds, in start order (none for one whose object went another way).
  std::vector<ry::AudioSource*> sounds() const;

  // The sounds' own random numbers (clip picks, pitches, the first background track): a
  // stream of their own, restarted with every scene, so what is heard never changes what
  // happens (stains, wounds) from one run to the next.
  static float RandomRange(float min, float max);
  static int RandomRange(int min, int max);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void CleanUp();
  // Room for one more sound of `priority`: false when kMostSounds more important ones play.
  bool MakeRoomFor(uint8_t priority);
  void Forget(ry::AudioSource* source);
  void Follow();

  std::vector<ry::Ref<ry::AudioSource>> _audioSources;  // in start order
  std::unordered_map<ry::AudioSource*, ry::Ref<ry::GameObject>> _sourceLeaders;
  std::unordered_map<ry::AudioSource*, ry::Vec3> _leadersOffsets;  // in the leader's local space
};
