/*
 * Finds the source in Awake, then in Start sets the pitch before playing, so the sound has it from
 * the beginning; without a source it only warns.
 */
#include "objects/random_pitch.h"

#include "objects/audio.h"
#include "options/options_panel.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"

using namespace ry;

void RandomPitch::Awake() { _audioSource = GetComponent<AudioSource>(); }

void RandomPitch::Start() {
  AudioSource* s = _audioSource.get();
  if (!s) {
    Log::Warning("RandomPitch on \"" + name() + "\" has no AudioSource on its object to play; add one.");
    return;
  }
  s->SetPitch(Audio::RandomRange(Settings::MinMaxAudioPitch.x, Settings::MinMaxAudioPitch.y));
  s->Play();
}
