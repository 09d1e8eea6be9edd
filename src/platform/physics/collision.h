// What a collision or a query reports.
#pragma once
#include <vector>

#include "platform/core/bounds.h"
#include "platform/core/math.h"

namespace ry {

class Collider2D;
class Rigidbody2D;
class GameObject;

struct ContactPoint2D {
  Vec2 point;
  Vec2 normal;  // points from the other collider toward the receiver
  float separation = 0;
};

// Delivered to a component on the receiving side of a contact.
struct Collision2D {
  Collider2D* self = nullptr;        // the receiver's own collider in this contact
  Rigidbody2D* selfBody = nullptr;
  Collider2D* other = nullptr;       // the collider it touched
  Rigidbody2D* otherBody = nullptr;  // the other collider's attached rigid body, or none
  GameObject* otherObject = nullptr; // the other collider's object
  // Velocity of the receiver relative to the other body, taken as the contact began.
  Vec2 relativeVelocity;
  std::vector<ContactPoint2D> contacts;
  int contactCount() const { return static_cast<int>(contacts.size()); }
  // The first contact point (a zero point when the contact has none).
  ContactPoint2D GetContact(int i = 0) const {
    return i >= 0 && i < contactCount() ? contacts[static_cast<size_t>(i)] : ContactPoint2D{};
  }
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Vec2 point;
  Vec2 normal;
  float distance = 0;
  float fraction = 0;
  explicit operator bool() const { return collider != nullptr; }
};

// Limits for Collider2D::OverlapCollider; the default sets none and skips triggers.
struct ContactFilter2D {
  bool useLayerMask = false;
  uint32_t layerMask = 0xFFFFFFFFu;
  bool useTriggers = false;
};


}  // namespace ry
