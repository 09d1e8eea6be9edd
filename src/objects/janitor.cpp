#include "objects/janitor.h"

#include "interaction/deletion.h"
#include "options/option_values.h"
#include "platform/core/core.h"
#include "platform/render/sprite_renderer.h"

using namespace ry;

void Janitor::Configure(bool removeAutomatically, float delay, float duration) {
  _removeAutomatically = removeAutomatically;
  _delayTimer = delay;
  _delayEndsAt = Time::time() + delay;
  _durationTime = _durationTimer = duration;
}

void Janitor::Update() {
  float dt = Time::deltaTime();
  // Stopped time stops the cleanup too (a zero-length removal would otherwise still run).
  if (!_removeAutomatically) {
    SleepUntil(1e300);  // stays until cleared by hand
    return;
  }
  if (dt <= 0) return;
  if (_delayTimer > 0) {
    // Counted on the scene's scaled clock; until it runs out the component sleeps, so a
    // floor covered in waiting stains costs next to nothing.
    _delayTimer = static_cast<float>(_delayEndsAt - Time::time());
    if (_delayTimer > 0) SleepUntil(_delayEndsAt);
    return;
  }
  if (_durationTimer > 0) _durationTimer -= dt;
  Clean();
}

void Janitor::Clean() {
  if (_durationTimer <= 0 && !gameObject()->isDestroying()) Deletion::Delete(gameObject());  // holders let go first
}

// ---------------------------------------------------------------- stains

void FadeAndDestroy::Awake() {
  _spriteRenderer = GetComponent<SpriteRenderer>();
  if (SpriteRenderer* r = _spriteRenderer.get()) _color = r->color;
  Configure(OptionValues::RemoveStainsAutomatically, OptionValues::StainRemovingDelay,
            OptionValues::StainRemovingDuration);
}

// The colour shown trails the timer by a step: the first step shows the stain as it was made.
void FadeAndDestroy::Clean() {
  Janitor::Clean();
  if (SpriteRenderer* r = _spriteRenderer.get()) r->color = _color;
  _color.a = _durationTime > 0 ? _durationTimer / _durationTime : 0;
}

// ---------------------------------------------------------------- debris

void ShrinkAndDestroy::Awake() {
  _initialScale = transform()->localScale();
  Configure(OptionValues::RemoveGarbageAutomatically, OptionValues::GarbageRemovingDelay,
            OptionValues::GarbageRemovingDuration);
}

void ShrinkAndDestroy::Clean() {
  Janitor::Clean();
  float f = _durationTime > 0 ? mathf::Clamp01(_durationTimer / _durationTime) : 0;
  transform()->SetLocalScale({_initialScale.x * f, _initialScale.y * f, _initialScale.z * f});
}
