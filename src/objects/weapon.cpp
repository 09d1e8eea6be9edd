#include "objects/weapon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "creatures/human.h"
#include "options/options_panel.h"
#include "platform/core/core.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/physics.h"

using namespace ry;

void Weapon::Update() {
  if (_timer > 0) _timer -= Time::deltaTime();
  if (_flashTimer > 0) {
    _flashTimer -= Time::deltaTime();
    if (_flashTimer <= 0)
      if (GameObject* flash = _weapon._flash.get()) flash->SetActive(false);
  }
}

void Weapon::Use() {
  if (_timer > 0) return;
  // Turns the holder and stabs; returns early while the grab tool drags the holder, but
  // the firearm fires all the same.
  Item::Use();
  _timer = _weapon._fireRate;
  ++_shotsFired;
  if (ParticleSystem* ps = _weapon._particleSystem.get()) ps->Play();
  if (ParticleSystem* shells = _weapon._shellEjector.get()) shells->Play();
  if (GameObject* flash = _weapon._flash.get()) {
    flash->SetActive(true);
    _flashTimer = _weapon._flashSeconds;
  }

  // Along the firearm's own x axis, the other way when it is mirrored.
  bool mirrored = transform()->lossyScale().x <= 0;
  Vec2 d = transform()->right();
  if (mirrored) d = -d;
  GameObject* muzzle = _weapon._spawnPoint.get();
  if (!muzzle) {
    static bool warned = false;
    if (!warned) Log::Warning("\"" + name() + "\" fired without a muzzle: give its Weapon a _spawnPoint child.");
    warned = true;
  }
  int count = std::max(1, _weapon._projectilesPerShot);
  std::vector<Collider2D*> volley;  // the projectiles of one shot fly through each other
  for (int i = 0; i < count; ++i) {
    float turn = count > 1 || _weapon._spreadAngle > 0
                     ? Random::Range(-_weapon._spreadAngle * 0.5f, _weapon._spreadAngle * 0.5f)
                     : 0.0f;
    float r = turn * kDeg2Rad;
    Vec2 dir{d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r)};
    // Drawn pointing the way it flies.
    float rotation = (muzzle ? muzzle->transform()->rotation() : transform()->rotation()) + turn + (mirrored ? 180.0f : 0.0f);
    GameObject* shot = FireProjectile(dir, rotation);
    Collider2D* c = shot ? shot->GetComponentInChildren<Collider2D>() : nullptr;
    if (!c) continue;
    for (Collider2D* other : volley) PhysicsWorld::Of(scene()).IgnoreCollision(c, other);
    volley.push_back(c);
  }

  Vec2 recoil = -d * _weapon._recoilForce;
  if (IsTaken()) recoil = recoil * _weapon._recoilMultiplierWhenTaken;
  if (Rigidbody2D* rb = _rigidBody.get()) rb->AddForce(recoil, ForceMode2D::Impulse);

  Vec2 at = muzzle ? muzzle->transform()->position().xy() : transform()->position().xy();
  if (Audio* audio = Audio::Instance) audio->MakeRandomlyPickedSound(_def._useSounds, at, nullptr, 1, 128, false);
}

GameObject* Weapon::FireProjectile(Vec2 direction, float rotation) {
  GameObject* tmpl = _weapon._projectile.get();
  if (!tmpl) {
    static bool warned = false;
    if (!warned) Log::Warning("\"" + name() + "\" fired nothing: give its Weapon a _projectile template.");
    warned = true;
    return nullptr;
  }
  GameObject* muzzle = _weapon._spawnPoint.get();
  Vec3 at = muzzle ? muzzle->transform()->position() : transform()->position();
  GameObject* shot = scene().Instantiate(tmpl, at, rotation);
  if (!shot) return nullptr;
  // Every collider of the firearm (a grip below the barrel too) lets its own shots through.
  if (Collider2D* bullet = shot->GetComponentInChildren<Collider2D>())
    for (Collider2D* own : GetComponentsInChildren<Collider2D>()) PhysicsWorld::Of(scene()).IgnoreCollision(own, bullet);
  if (IsTaken())
    if (Human* holder = _creature.get()) holder->IgnoreCollisionWith(shot);
  if (auto* rb = shot->GetComponent<Rigidbody2D>()) rb->AddForce(direction * _weapon._projectileForce, ForceMode2D::Impulse);
  return shot;
}

void Weapon::OnCollisionEnter2D(const Collision2D& collision) {
  if (IsTaken()) return;
  // Drawn for every bump of a loose firearm, before the layer is looked at.
  bool goesOff = Random::Chance(OptionsPanel::RandomItemUseWhenItCollidesChance);
  GameObject* other = collision.otherBody ? collision.otherBody->gameObject() : collision.otherObject;
  if (goesOff && other && other->layer() == Layers::kEnvironment) Use();
}
