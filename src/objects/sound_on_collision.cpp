/*
 * Plays one random clip as a collision begins. The base handler runs first, because the impact
 * point and magnitude are read from the inherited fields after it.
 */
#include "objects/sound_on_collision.h"

#include "objects/audio.h"
#include "options/options_panel.h"
#include "platform/core/core.h"

using namespace ry;

float SoundOnCollision::VolumeOf(float magnitude) {
  // Not clamped here: a squared speed of 30 against a cap of 15 gives 2.
  return magnitude / Settings::VelocitySqrMagnitudeCapForTheLoudestVolume;
}

void SoundOnCollision::OnCollisionEnter2D(const Collision2D& collision) {
  ImpactListener::OnCollisionEnter2D(collision);
  Audio* audio = Audio::Instance;
  if (!audio || _collisionSounds.empty()) {
    // The flag is shared by all instances, so one warning is logged per run, whichever object or
    // cause comes first.
    static bool warned = false;
    if (!warned)
      Log::Warning("\"" + name() + "\" hit something in silence: " +
                   (audio ? "its SoundOnCollision has no clips; give it at least one."
                          : "the scene has no Audio; add one (content::AddAudio) before objects collide."));
    warned = true;
    return;
  }
  audio->MakeRandomlyPickedSound(_collisionSounds, _closestPoint, gameObject(), VolumeOf(_magnitude), 128, false);
}
