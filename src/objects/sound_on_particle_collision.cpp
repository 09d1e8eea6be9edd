/*
 * Turns the particle hits reported against one object into sounds, under a per-frame budget that
 * lasts across calls.
 */
#include "objects/sound_on_particle_collision.h"

#include "platform/core/core.h"
#include "platform/particles/particle_system.h"

using namespace ry;

void SoundOnParticleCollision::OnParticleCollision(GameObject* other) {
  Audio* audio = Audio::Instance;
  auto* ps = GetComponent<ParticleSystem>();
  if (!audio || !ps || _sounds.empty()) return;
  // The count restarts only when the frame number changes, so striking several objects in one
  // frame still draws on one budget.
  if (_frame != Time::frameCount()) {
    _frame = Time::frameCount();
    _soundsThisFrame = 0;
  }
  std::vector<ParticleCollisionEvent> hits;
  ps->GetCollisionEvents(other, hits);
  for (const ParticleCollisionEvent& hit : hits) {
    if (_soundsThisFrame >= _maxSoundsPerFrame) return;
    // Softer as the shell slows down with each bounce.
    float volume = _volume * std::min(1.0f, hit.velocity.Magnitude() / 2.0f);
    // Hits too faint to matter use up no budget; at the default _volume of 0.6 that means speeds
    // below about 0.17.
    if (volume < 0.05f) continue;
    audio->MakeRandomlyPickedSound(_sounds, hit.intersection, nullptr, volume, 200, false);
    ++_soundsThisFrame;
  }
}
