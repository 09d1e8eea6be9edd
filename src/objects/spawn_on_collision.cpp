/*
 * Finds the Splatter on whatever was struck and has it place a random stain at the contact, moved
 * to the closest point of the struck collider.
 */
#include "objects/spawn_on_collision.h"

#include "objects/splatter.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"

using namespace ry;

void SpawnOnCollision::OnCollisionEnter2D(const Collision2D& collision) {
  if (_templates.empty() || !collision.other) return;
  // With a body present the Splatter must sit on the body's object; one on a child that holds the
  // collider is not found.
  GameObject* other = collision.otherBody ? collision.otherBody->gameObject() : collision.otherObject;
  Splatter* splatter = other ? other->GetComponent<Splatter>() : nullptr;
  if (!splatter) return;
  Vec2 point = collision.other->ClosestPoint(collision.GetContact(0).point);
  int i = Random::Range(0, static_cast<int>(_templates.size()));
  splatter->AddSplat(_templates[static_cast<size_t>(i)].get(), point);
}
