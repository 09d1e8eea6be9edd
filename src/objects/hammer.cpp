/*
 * Breaks a creature's bone on touch, judged by the hammer's own speed alone.
 */
#include "objects/hammer.h"

#include "creatures/body_part.h"
#include "platform/core/core.h"

using namespace ry;

void Hammer::Awake() { _rigidBody = GetComponentInChildren<Rigidbody2D>(); }

void Hammer::OnTriggerEnter2D(Collider2D* other) {
  Rigidbody2D* rb = _rigidBody.get();
  // At the default 10, a speed of 3 (squared 9) stops here; 4 (16) goes on.
  if (!other || !rb || rb->velocity().SqrMagnitude() < VelocitySqrMagnitudeToBreak) return;
  Rigidbody2D* body = other->attachedRigidbody();
  if (!body || !body->gameObject()->CompareTag("Creature")) return;
  BodyPart* part = other->GetComponentInParent<BodyPart>();
  if (part && part->isBreakable()) part->Break();
}
