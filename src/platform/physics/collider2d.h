// Colliders: the shapes of a rigid body, or static scenery when no body lies above them.
#pragma once
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/collision.h"

namespace ry {

class Rigidbody2D;
class PhysicsWorld;

class Collider2D : public Component {
 public:
  Collider2D() = default;
  Collider2D(const Collider2D& o);
  ~Collider2D() override;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool on);
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 o);
  float density() const { return density_; }
  void SetDensity(float d);
  float friction() const { return friction_; }
  void SetFriction(float f);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float b);

  // The nearest rigid body on this object or its parents, or none for static scenery.
  Rigidbody2D* attachedRigidbody() const;
  Bounds2D bounds() const;
  // The point of this collider nearest to `point` (the point itself when inside).
  Vec2 ClosestPoint(Vec2 point) const;
  bool OverlapPoint(Vec2 point) const;
  // Every other collider overlapping this one, in the world's query order.
  std::vector<Collider2D*> OverlapCollider(const ContactFilter2D& filter = {}) const;
  bool IsTouching(const Collider2D* other) const;

  b2Fixture* fixture() const { return fixtures_.empty() ? nullptr : fixtures_.front(); }
  const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
  // Runtime id, stable for the collider's life (used for ignored pairs).
  uint64_t id() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Fills `out` with the shape in the coordinates of the body, given the placement of
  // the collider's object relative to that body (scale and mirror included).
  virtual void BuildShapes(const Affine2& toBody, std::vector<std::unique_ptr<b2Shape>>& out) const = 0;
  void MarkDirty();
  // False (and logged once by the world) when a value for `call` cannot go to Box2D.
  bool Accepts(bool ok, const char* call) const;

 private:
  friend class PhysicsWorld;
  friend class Rigidbody2D;
  PhysicsWorld* world() const;
  void Rebuild();
  void DestroyFixture();
  // Placement of this collider's object in the coordinates of the body it belongs to.
  Affine2 PlacementInBody() const;
  GameObject* BodyObject() const;

  bool isTrigger_ = false;
  Vec2 offset_;
  float density_ = 1;
  float friction_ = 0.4f;
  float bounciness_ = 0;

  // runtime (not copied)
  std::vector<b2Fixture*> fixtures_;
  b2Body* ownBody_ = nullptr;  // a static body of its own when no rigid body lies above
  Rigidbody2D* body_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  Affine2 builtPlacement_{};
  uint64_t id_ = 0;
  int builtLayer_ = -1;
  bool dirty_ = true;
  bool placementRefused_ = false;  // placed somewhere not finite: no shapes until moved
};

class BoxCollider2D : public Collider2D {
  RY_COMPONENT(BoxCollider2D)
 public:
  Vec2 size() const { return size_; }
  void SetSize(Vec2 s);
  float edgeRadius() const { return edgeRadius_; }
  void SetEdgeRadius(float r);

 protected:
  void BuildShapes(const Affine2& toBody, std::vector<std::unique_ptr<b2Shape>>& out) const override;

 private:
  Vec2 size_{1, 1};
  float edgeRadius_ = 0;
};

class CircleCollider2D : public Collider2D {
  RY_COMPONENT(CircleCollider2D)
 public:
  float radius() const { return radius_; }
  void SetRadius(float r);

 protected:
  void BuildShapes(const Affine2& toBody, std::vector<std::unique_ptr<b2Shape>>& out) const override;

 private:
  float radius_ = 0.5f;
};

// A rounded box: two half circles joined by a box, vertical (the default) or horizontal.
class CapsuleCollider2D : public Collider2D {
  RY_COMPONENT(CapsuleCollider2D)
 public:
  enum class Direction { Vertical, Horizontal };
  Vec2 size() const { return size_; }
  void SetSize(Vec2 s);
  Direction direction() const { return direction_; }
  void SetDirection(Direction d);

 protected:
  void BuildShapes(const Affine2& toBody, std::vector<std::unique_ptr<b2Shape>>& out) const override;

 private:
  Vec2 size_{0.5f, 1};
  Direction direction_ = Direction::Vertical;
};

// A convex polygon of up to 8 points in the object's local coordinates.
class PolygonCollider2D : public Collider2D {
  RY_COMPONENT(PolygonCollider2D)
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> pts);

 protected:
  void BuildShapes(const Affine2& toBody, std::vector<std::unique_ptr<b2Shape>>& out) const override;

 private:
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace ry
