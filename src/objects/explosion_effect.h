// What a blast looks like once it has happened: the flash, a bright burst that swells and
// fades within a fraction of a second, while the fire, sparks and smoke (particle emitters
// below the same object) play out; the whole effect is gone after its lifetime. Runs on
// scaled time, so slow motion shows a slow flash and a paused game holds it.
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace ry {
class SpriteRenderer;
}

// What an effect's template decides, handed over once.
struct ExplosionEffectDef {
  ry::Ref<ry::SpriteRenderer> _flash;  // the burst of light; optional
  float _flashSeconds = 0.22f;         // scaled seconds from full light to nothing
  float _flashStartScale = 0.5f;       // its scale as it appears...
  float _flashEndScale = 1.4f;         // ...and as it fades out
  float _lifetime = 4;                 // scaled seconds until the effect (its smoke too) is gone
};

class ExplosionEffect : public ry::Component {
  RY_COMPONENT(ExplosionEffect)
 public:
  ExplosionEffect() = default;
  explicit ExplosionEffect(ExplosionEffectDef def) : _def(std::move(def)) {}

  const ExplosionEffectDef& definition() const { return _def; }
  // Scaled seconds since the blast.
  float age() const { return _age; }
  // The flash's brightness now, 1 at the blast, 0 once it is over.
  float flashLevel() const;

  void Start() override;
  void Update() override;

 private:
  void ShowFlash();

  ExplosionEffectDef _def;
  float _age = 0;
};
