#include "objects/projectile.h"

#include "creatures/body_part.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"

using namespace ry;

void Projectile::Awake() { _rigidBody = GetComponent<Rigidbody2D>(); }

void Projectile::Start() { scene().Destroy(gameObject(), _def._lifetime); }

void Projectile::FixedUpdate() {
  if (Rigidbody2D* rb = _rigidBody.get()) _flightVelocity = rb->velocity();
}

void Projectile::OnCollisionEnter2D(const Collision2D& collision) {
  // Gone at its first hit: anything else it touches before the end of the frame is not hit.
  if (_hasHit) return;
  _hasHit = true;
  Vec2 point = collision.GetContact(0).point;
  Rigidbody2D* hit = collision.otherBody;
  bool person = hit && hit->gameObject()->CompareTag("Creature");
  if (person) {
    // The way it flew in: the step that brought the hit has already turned it aside.
    Rigidbody2D* own = _rigidBody.get();
    Vec2 v = _flightVelocity.SqrMagnitude() > 0 || !own ? _flightVelocity : own->velocity();
    float f = Random::Range(_def._pushForce * 0.5f, _def._pushForce);
    hit->AddForce(v.Normalized() * f, ForceMode2D::Impulse);
    if (collision.other) {
      point = collision.other->ClosestPoint(point);
      if (BodyPart* part = collision.other->gameObject()->GetComponentInParent<BodyPart>())
        part->AddOpenWound(hit->gameObject(), point);
    }
  }
  if (Audio* audio = Audio::Instance)
    audio->MakeRandomlyPickedSound(person ? _def._fleshSounds : _def._hitSounds, point, nullptr, 1, 128, false);
  scene().Destroy(gameObject());
}
