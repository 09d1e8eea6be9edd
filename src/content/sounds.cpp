/*
 * Clips are looked up by name through SoundClips while the scene and the templates are being
 * built, and are handed to components as lists, so a recording that is not loaded shortens a list
 * and stops nothing. AddImpactSounds turns a kind into its list for one object, and
 * AddBodyPartImpactSounds repeats that for a whole person.
 */
#include "content/sounds.h"

#include <string>
#include <vector>

#include "content/template_parts.h"
#include "creatures/body_part.h"
#include "objects/audio.h"
#include "objects/playlist.h"
#include "objects/sound_on_collision.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"

using namespace ry;

namespace content {

namespace {

std::vector<Audio::Clip> ImpactClips(ImpactSound kind) {
  switch (kind) {
    case ImpactSound::Flesh: return SoundClips({"flesh_thud_0", "flesh_thud_1", "flesh_thud_2"});
    case ImpactSound::Wood: return SoundClips({"impact_wood_0", "impact_wood_1", "impact_wood_2"});
    case ImpactSound::HollowBarrel: return SoundClips({"barrel_hollow_0", "barrel_hollow_1", "barrel_hollow_2"});
    case ImpactSound::RubberBall: return SoundClips({"ball_rubber_0", "ball_rubber_1", "ball_rubber_2"});
    case ImpactSound::Metal: return SoundClips({"impact_metal_0", "impact_metal_1", "impact_metal_2"});
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler that warns
  // of unhandled enumerators can point at a newly added kind.
  return {};
}

}  // namespace

void AddAudio(Scene& scene) {
  GameObject* go = scene.CreateObject("Audio");
  auto* audio = go->AddComponent<Audio>();
  audio->_ambientMixer = &AudioMixerGroup::Ambient();
  audio->_soundsMixer = &AudioMixerGroup::Sounds();
  audio->_group = scene.CreateObject("Sounds", go->transform());

  GameObject* music = scene.CreateObject("Background Music", go->transform());
  auto* source = music->AddComponent<AudioSource>();
  source->SetOutputAudioMixerGroup(&AudioMixerGroup::Ambient());
  // Blend 0 makes the music flat: it has no place in the scene to fade away from.
  source->SetSpatialBlend(0);
  source->SetPriority(0);  // never gives way to effects
  music->AddComponent<Playlist>()->_audioClips = SoundClips({"ambient_calm", "ambient_gentle"});
}

void AddImpactSounds(GameObject* go, ImpactSound kind) {
  if (!go) return;
  go->AddComponent<SoundOnCollision>()->_collisionSounds = ImpactClips(kind);
}

void AddBodyPartImpactSounds(GameObject* personTemplate) {
  if (!personTemplate) return;
  // `true` takes in inactive children too, so a part that is switched off in the template still
  // gets its sounds.
  for (BodyPart* part : personTemplate->GetComponentsInChildren<BodyPart>(true))
    AddImpactSounds(part->gameObject(), ImpactSound::Flesh);
}

}  // namespace content
