// A firearm: an item that, used, fires a projectile from its muzzle with a flash, a puff of
// smoke, a spent shell, a kick back into its own body and a shot sound, at most once per
// fire rate of scaled time (so never again while time stands still). Held, it kicks ten
// times harder. Lying loose, it may go off by itself when it bumps into the scenery, with
// the chance the options set.
#pragma once
#include "objects/item.h"

namespace ry {
class ParticleSystem;
}

// What a firearm's template decides, handed over once.
struct WeaponDef {
  ry::Ref<ry::ParticleSystem> _particleSystem;  // the shot effect, played once per shot
  ry::Ref<ry::GameObject> _spawnPoint;          // muzzle: where projectiles start, turned as it is
  ry::Ref<ry::GameObject> _projectile;          // the projectile template
  float _recoilForce = 0.001f;                  // impulse per shot back into the firearm
  float _recoilMultiplierWhenTaken = 10;        // on the recoil while a person holds it
  float _projectileForce = 0.1f;                // impulse given to each projectile
  float _fireRate = 0.5f;                       // scaled seconds between two shots
  // A spread firearm fires several projectiles at once, each turned by up to half the
  // spread angle (degrees) either way; the impulse is each one's own.
  int _projectilesPerShot = 1;
  float _spreadAngle = 0;
  ry::Ref<ry::ParticleSystem> _shellEjector;  // throws the spent shell; optional
  ry::Ref<ry::GameObject> _flash;             // the muzzle flash, shown for a moment per shot; optional
  float _flashSeconds = 0.05f;                // scaled seconds the flash stays
};

class Weapon : public Item {
  RY_COMPONENT(Weapon)
 public:
  Weapon() = default;
  Weapon(ItemDef item, WeaponDef def) : Item(std::move(item)), _weapon(std::move(def)) {}

  const WeaponDef& weaponDefinition() const { return _weapon; }
  // Remaining cool-down in scaled seconds; a shot is possible at 0 or below.
  float timer() const { return _timer; }
  // Shots fired since the firearm was made.
  int shotsFired() const { return _shotsFired; }

  // Fires when cooled down (turning and stabbing as an item first).
  void Use() override;

  void Update() override;
  // Never cuts; a loose firearm may go off against "Environment".
  void OnCollisionEnter2D(const ry::Collision2D& collision) override;

 private:
  // One projectile from the muzzle along `direction`, drawn turned to `rotation`.
  ry::GameObject* FireProjectile(ry::Vec2 direction, float rotation);

  WeaponDef _weapon;
  float _timer = 0;
  float _flashTimer = 0;
  int _shotsFired = 0;
};
