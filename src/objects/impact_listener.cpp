#include "objects/impact_listener.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

using namespace ry;

void ImpactListener::OnCollisionEnter2D(const Collision2D& collision) {
  Vec2 contact = collision.GetContact(0).point;
  _closestPoint = collision.other ? collision.other->ClosestPoint(contact) : contact;
  // The bodies' own speeds, not their relative speed: a part lying still that is struck
  // grades by the striker, one falling onto the floor by itself. Contacts are reported
  // after the step, when the impact has already stopped the body; against scenery that
  // does not yield (no body, static or kinematic) the speed as the contact began is known
  // exactly (its relative velocity plus the scenery's own), so that one counts.
  Rigidbody2D* own = collision.selfBody ? collision.selfBody : GetComponent<Rigidbody2D>();
  Rigidbody2D* other = collision.otherBody;
  float mine = own ? own->velocity().SqrMagnitude() : 0;
  float theirs = other ? other->velocity().SqrMagnitude() : 0;
  if (own && (!other || other->bodyType() != BodyType::Dynamic)) {
    Vec2 before = collision.relativeVelocity + (other ? other->velocity() : Vec2{});
    mine = std::max(mine, before.SqrMagnitude());
  }
  _magnitude = std::max(mine, theirs);
}
