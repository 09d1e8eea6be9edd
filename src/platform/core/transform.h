// Placement of a scene object: local position, z rotation and scale relative to its parent,
// ordered children, and the conversions between local and world coordinates.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace ry {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }

  // --- local placement
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  // The z Euler angle in degrees, read back in [0, 360).
  float localRotation() const { return mathf::NormalizeAngle360(localAngle_); }
  void SetLocalRotation(float degrees);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);

  // --- world placement
  Vec3 position() const;
  void SetPosition(Vec3 p);
  // World z rotation in degrees, read back in [0, 360). Under a mirrored parent
  // (negative scale x) the local angle turns the other way, so this is the angle
  // the object is seen at.
  float rotation() const { return mathf::NormalizeAngle360(WorldAngle()); }
  // The same without wrapping (continuous, may lie outside 0..360).
  float WorldAngle() const;
  void SetRotation(float degrees);
  void SetPositionAndRotation(Vec3 p, float degrees);
  // position() and WorldAngle() in one reading.
  struct Placement {
    Vec3 position;
    float angle;
  };
  Placement worldPlacement() const;
  // Where a physics step left this transform's body: moves the transform there (as
  // SetPositionAndRotation, keeping its depth) unless it already stands within a millionth
  // of a unit and a hundred-thousandth of a degree of it. The physics world calls it while
  // it is writing a step's results, when moves are not noted, and notes none itself.
  void FollowBody(Vec2 bodyPosition, float bodyDegrees);
  // Product of scales up the hierarchy; x carries the sign of a mirror.
  Vec3 lossyScale() const;
  // The world placement as one matrix (position, rotation, lossy scale).
  const Affine2& LocalToWorld() const;
  Affine2 WorldToLocal() const { return LocalToWorld().Inverse(); }

  Vec2 right() const;  // local x axis in world space, unit length
  Vec2 up() const;

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec2 TransformDirection(Vec2 localDir) const;  // rotation only
  Vec2 InverseTransformDirection(Vec2 worldDir) const;

  // --- hierarchy
  Transform* parent() const { return parent_; }
  // Re-parents; keepWorld keeps the world placement, otherwise the local one.
  void SetParent(Transform* parent, bool keepWorld = true);
  Transform* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform* other) const;  // true for itself too

 private:
  friend class GameObject;
  friend class Scene;
  void Changed();
  // Sign of the mirror accumulated by the parents' scales (1 or -1).
  float ParentMirror() const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  Vec3 localPosition_{};
  float localAngle_ = 0;
  Vec3 localScale_{1, 1, 1};

  // The world placement is worked out when it is read, not when something above moves: a
  // move marks only the moved transform, and a reader compares the stamp of the parent's
  // placement it was worked out from with the parent's stamp now. Moving a body part thus
  // costs the same however many sprites, layers and clothes hang below it.
  mutable bool dirty_ = true;          // its own local placement changed since it was worked out
  mutable uint64_t stamp_ = 0;         // a new number every time the world placement is worked out
  mutable uint64_t parentStamp_ = 0;   // the parent's stamp when it was
  // The angle, depth and scale are worked out first; the matrix (and so the position), which
  // needs a sine and a cosine, only once something reads it: the pose skeleton is read for
  // its angles alone.
  mutable bool matrixStale_ = true;
  mutable Affine2 world_{};
  mutable float worldAngle_ = 0;
  mutable float worldZ_ = 0;
  mutable Vec3 lossy_{1, 1, 1};
  void Recompute() const;
  // SetPositionAndRotation; `note` says whether the scene hears of the move.
  void Place(Vec3 p, float degrees, bool note);
  void MarkChanged(bool note) {
    if (note) Changed();
    else dirty_ = true;
  }
  void BuildMatrix() const;
  void EnsureMatrix() const;
  // Last: what working out a placement reads comes first.
  std::vector<Transform*> children_;
};

}  // namespace ry
