/*
 * Tears off the body part above an entering collider, once the saw's own speed and the "Creature"
 * tag on the collider's body have both passed.
 */
#include "objects/saw.h"

#include <cmath>

#include "creatures/body_part.h"
#include "platform/core/core.h"

using namespace ry;

void Saw::Awake() { _rigidBody = GetComponentInChildren<Rigidbody2D>(); }

float Saw::OwnSqrSpeed() const {
  Rigidbody2D* rb = _rigidBody.get();
  if (!rb) return 0;
  // With TeethRadius 0.5, a blade spinning in place at 720 degrees per second counts as about
  // 6.28, squared 39.5, above the default threshold of 10.
  float speed = rb->velocity().Magnitude() + std::fabs(rb->angularVelocity()) * kDeg2Rad * TeethRadius;
  return speed * speed;
}

void Saw::OnTriggerEnter2D(Collider2D* other) {
  if (!other || OwnSqrSpeed() < VelocitySqrMagnitudeToTearOff) return;
  Rigidbody2D* body = other->attachedRigidbody();
  if (!body || !body->gameObject()->CompareTag("Creature")) return;
  if (BodyPart* part = other->GetComponentInParent<BodyPart>()) part->TearOff();
}
