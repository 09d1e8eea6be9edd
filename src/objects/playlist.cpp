/*
 * Polls the audio source each frame and, whenever it is not playing, loads the next track from the
 * start, then copies its position and length for the getters.
 */
#include "objects/playlist.h"

#include "objects/audio.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"

using namespace ry;

void Playlist::Awake() { _audioSource = GetComponent<AudioSource>(); }

void Playlist::Start() {
  _currentTrackIndex = Audio::RandomRange(0, static_cast<int>(_audioClips.size()));
  if (_audioClips.empty() || !_audioSource)
    Log::Warning("Playlist on \"" + name() + "\" needs an AudioSource on its object and at least one track; it stays silent.");
}

void Playlist::Update() {
  AudioSource* s = _audioSource.get();
  if (!s || _audioClips.empty()) return;
  if (!s->isPlaying()) {
    // The index advances before it is used: with 3 tracks and 2 drawn in Start, track 0 plays
    // first.
    _currentTrackIndex = (_currentTrackIndex + 1) % static_cast<int>(_audioClips.size());
    s->SetClip(_audioClips[static_cast<size_t>(_currentTrackIndex)]);
    s->SetTime(0);
    s->Play();
  }
  _currentTrackPosition = s->time();
  _currentFinalPosition = s->clip() ? s->clip()->length() : 0;
}
