/*
 * Animates a blast's flash and schedules the removal of the whole effect. Age gives flashLevel,
 * from which ShowFlash derives both scale and alpha.
 */
#include "objects/explosion_effect.h"

#include <algorithm>

#include "platform/core/core.h"
#include "platform/render/sprite_renderer.h"

using namespace ry;

float ExplosionEffect::flashLevel() const {
  if (!(_def._flashSeconds > 0)) return 0;
  float left = 1 - _age / _def._flashSeconds;
  return std::clamp(left, 0.0f, 1.0f);
}

void ExplosionEffect::Start() {
  scene().Destroy(gameObject(), _def._lifetime);
  ShowFlash();
}

void ExplosionEffect::Update() {
  // Read before the age advances, so the frame that passes the end still calls ShowFlash, which
  // deactivates the flash.
  const bool showing = flashLevel() > 0;
  _age += Time::deltaTime();
  if (showing) ShowFlash();
}

// Swells quickly and fades out, brightest at first.
void ExplosionEffect::ShowFlash() {
  SpriteRenderer* flash = _def._flash.get();
  if (!flash) return;
  float level = flashLevel();
  if (level <= 0) {
    flash->gameObject()->SetActive(false);
    return;
  }
  // At level 0.5 this is 0.75: the default scales give 1.175, and alpha is 0.75.
  float grown = 1 - level * level;  // fast at first
  float scale = _def._flashStartScale + (_def._flashEndScale - _def._flashStartScale) * grown;
  flash->transform()->SetLocalScale({scale, scale, 1});
  flash->color.a = 1 - (1 - level) * (1 - level);  // bright until near the end
}
