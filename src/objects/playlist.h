// Background tracks, one after another, endlessly: when a track ends the next one starts in
// the following frame, wrapping from the last to the first. The first track heard is the
// one after an index drawn at random, unless the source already plays one of its own.
#pragma once
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace ry {
class AudioClip;
class AudioSource;
}  // namespace ry

class Playlist : public ry::Component {
  RY_COMPONENT(Playlist)
 public:
  std::vector<std::shared_ptr<const ry::AudioClip>> _audioClips;  // the tracks, at least one

  int currentTrackIndex() const { return _currentTrackIndex; }
  float currentTrackPosition() const { return _currentTrackPosition; }  // seconds played
  float currentFinalPosition() const { return _currentFinalPosition; }  // length in seconds

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  int _currentTrackIndex = 0;
  float _currentTrackPosition = 0;
  float _currentFinalPosition = 0;
  ry::Ref<ry::AudioSource> _audioSource;
};
