/*
 * Keeps local placement as the stored truth and works out world placement only when it is read.
 * Local setters mark the transform dirty; readers first refresh angle, depth and scale from the
 * root downwards, then build the matrix if they need a position. World setters go the other way,
 * converting the wanted placement into the parent's space and storing the local result.
 * Re-parenting uses both directions to hold an object in place.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace ry {

namespace {
// Shared by all transforms, so no two placements carry the same number and a new parent cannot be
// mistaken for the old one by its stamp. The first number given out is 1, so a parentStamp_ still
// at 0 matches no parent that has been worked out.
uint64_t lastStamp = 0;
}  // namespace

void Transform::Changed() {
  dirty_ = true;
  owner_->scene().NoteMoved(owner_);
}

void Transform::Recompute() const {
  if (parent_) {
    // Parents go first, up to the root, on every read. If a grandparent moved, the parent takes a
    // new stamp here, and the comparison below then sees it.
    parent_->Recompute();
    if (!dirty_ && parentStamp_ == parent_->stamp_) return;
    parentStamp_ = parent_->stamp_;
  } else if (!dirty_) {
    return;
  }
  stamp_ = ++lastStamp;
  if (!parent_) {
    worldAngle_ = localAngle_;
    worldZ_ = localPosition_.z;
    lossy_ = localScale_;
  } else {
    // An odd number of mirrored axes reverses the turning direction. With a parent at 30 degrees
    // and scale (-1, 1), a local angle of 10 gives 20; with scale (-1, -1) the product is positive
    // and it gives 40.
    float mirror = parent_->lossy_.x * parent_->lossy_.y < 0 ? -1.0f : 1.0f;
    worldAngle_ = parent_->worldAngle_ + mirror * localAngle_;
    worldZ_ = parent_->worldZ_ + localPosition_.z * parent_->lossy_.z;
    lossy_ = {parent_->lossy_.x * localScale_.x, parent_->lossy_.y * localScale_.y,
              parent_->lossy_.z * localScale_.z};
  }
  matrixStale_ = true;
  dirty_ = false;
}

// After Recompute, which brought the whole chain of parents up to date.
void Transform::BuildMatrix() const {
  if (!matrixStale_) return;
  if (!parent_) {
    world_ = Affine2::TRS(localPosition_.xy(), localAngle_, {localScale_.x, localScale_.y});
  } else {
    parent_->BuildMatrix();
    Vec2 p = parent_->world_.Point(localPosition_.xy());
    // Keep the mirror on x: a negative y scale is expressed as x mirror plus half a turn.
    world_ = Affine2::TRS(p, worldAngle_, {lossy_.x, lossy_.y});
  }
  matrixStale_ = false;
}

void Transform::EnsureMatrix() const {
  Recompute();
  BuildMatrix();
}

float Transform::ParentMirror() const {
  if (!parent_) return 1.0f;
  Vec3 l = parent_->lossyScale();
  return l.x * l.y < 0 ? -1.0f : 1.0f;
}

// Setting what is already there changes nothing (and marks nothing as moved).
void Transform::SetLocalPosition(Vec3 p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  Changed();
}
void Transform::SetLocalRotation(float degrees) {
  if (degrees == localAngle_) return;
  localAngle_ = degrees;
  Changed();
}
void Transform::SetLocalScale(Vec3 s) {
  if (s == localScale_) return;
  localScale_ = s;
  Changed();
}

Vec3 Transform::position() const {
  EnsureMatrix();
  return {world_.tx, world_.ty, worldZ_};
}
float Transform::WorldAngle() const {
  Recompute();
  return worldAngle_;
}
Vec3 Transform::lossyScale() const {
  Recompute();
  return lossy_;
}
// The reference is to the cached matrix, which a later read may rewrite after a move; copy it to
// keep an old placement.
const Affine2& Transform::LocalToWorld() const {
  EnsureMatrix();
  return world_;
}

void Transform::SetPosition(Vec3 p) {
  if (!parent_) {
    SetLocalPosition(p);
    return;
  }
  Vec2 local = parent_->LocalToWorld().Inverse().Point(p.xy());
  float pz = parent_->lossyScale().z;
  float parentZ = parent_->position().z;
  // Undoes the depth formula in Recompute: parent depth 2, z scale 2 and a wanted depth of 6 give
  // local 2. A parent flattened to zero z scale cannot be inverted, so local depth becomes 0.
  Vec3 next{local.x, local.y, pz != 0 ? (p.z - parentZ) / pz : 0.0f};
  if (next == localPosition_) return;
  localPosition_ = next;
  Changed();
}

void Transform::SetRotation(float degrees) {
  if (!parent_) {
    SetLocalRotation(degrees);
    return;
  }
  // The mirror is 1 or -1, so multiplying by it again undoes it: under a mirrored parent at 30, a
  // wanted 20 gives -1 * (20 - 30) = 10.
  float next = ParentMirror() * (degrees - parent_->WorldAngle());
  if (next == localAngle_) return;
  localAngle_ = next;
  Changed();
}

// SetPosition then SetRotation, with the parent's placement worked out once for both (the
// same numbers: moving this transform leaves its parent where it is).
void Transform::SetPositionAndRotation(Vec3 p, float degrees) { Place(p, degrees, true); }

void Transform::Place(Vec3 p, float degrees, bool note) {
  if (!parent_) {
    if (!(p == localPosition_)) {
      localPosition_ = p;
      MarkChanged(note);
    }
    if (degrees != localAngle_) {
      localAngle_ = degrees;
      MarkChanged(note);
    }
    return;
  }
  // Brings the parent's matrix, angle, depth and scale up to date together, so the lines below can
  // read its fields directly.
  parent_->EnsureMatrix();
  const Transform& pa = *parent_;
  Vec2 local = pa.world_.Inverse().Point(p.xy());
  float pz = pa.lossy_.z;
  Vec3 nextPosition{local.x, local.y, pz != 0 ? (p.z - pa.worldZ_) / pz : 0.0f};
  float mirror = pa.lossy_.x * pa.lossy_.y < 0 ? -1.0f : 1.0f;
  float nextAngle = mirror * (degrees - pa.worldAngle_);
  if (nextPosition == localPosition_ && nextAngle == localAngle_) return;
  localPosition_ = nextPosition;
  localAngle_ = nextAngle;
  MarkChanged(note);
}

void Transform::FollowBody(Vec2 bp, float ba) {
  Recompute();
  // The world position is the parent's matrix applied to the local one, exactly as the
  // matrix would carry it; this transform's own matrix (a sine and a cosine) is left for
  // whoever reads it after the move.
  Vec2 p;
  // A matrix that is still current already holds the position; otherwise only the parent's matrix
  // is needed.
  if (!matrixStale_) {
    p = {world_.tx, world_.ty};
  } else if (parent_) {
    parent_->BuildMatrix();
    p = parent_->world_.Point(localPosition_.xy());
  } else {
    p = localPosition_.xy();
  }
  float a = worldAngle_;
  // Written inside out so a transform that is not a number is put back on its body too.
  if (std::fabs(p.x - bp.x) <= 1e-6f && std::fabs(p.y - bp.y) <= 1e-6f && std::fabs(mathf::DeltaAngle(a, ba)) <= 1e-5f)
    return;
  // A depth that is not finite is replaced by 0, so it is not carried back into the local
  // position. Passing false marks the transform dirty without telling the scene.
  Place({bp.x, bp.y, std::isfinite(worldZ_) ? worldZ_ : 0.0f}, ba, false);
}

Transform::Placement Transform::worldPlacement() const {
  EnsureMatrix();
  return {{world_.tx, world_.ty, worldZ_}, worldAngle_};
}

Vec2 Transform::right() const {
  float r = WorldAngle() * kDeg2Rad;
  return {std::cos(r), std::sin(r)};
}
Vec2 Transform::up() const {
  float r = WorldAngle() * kDeg2Rad;
  return {-std::sin(r), std::cos(r)};
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec2 p = LocalToWorld().Point(local.xy());
  // worldZ_ and lossy_ are current only because LocalToWorld ran just before.
  return {p.x, p.y, worldZ_ + local.z * lossy_.z};
}
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec2 p = LocalToWorld().Inverse().Point(world.xy());
  return {p.x, p.y, lossy_.z != 0 ? (world.z - worldZ_) / lossy_.z : 0.0f};
}
Vec2 Transform::TransformDirection(Vec2 d) const {
  float r = WorldAngle() * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {c * d.x - s * d.y, s * d.x + c * d.y};
}
Vec2 Transform::InverseTransformDirection(Vec2 d) const {
  float r = -WorldAngle() * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {c * d.x - s * d.y, s * d.x + c * d.y};
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // refuse cycles
  Vec3 wp{};
  float wa = 0;
  Vec3 ws{};
  if (keepWorld) {
    // Read before parent_ changes, since these are worked out through the old parent.
    wp = position();
    wa = WorldAngle();
    ws = lossyScale();
  }
  GameObject* go = owner_;
  go->DetachFromParentList();
  parent_ = parent;
  go->AttachToParentList();
  if (keepWorld) {
    if (parent_) {
      Vec3 ps = parent_->lossyScale();
      // Divides out the new parent's scale: world 6 under a parent of 2 becomes local 3. An axis
      // where the parent's scale is zero takes the world scale as it is.
      localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                     ps.z != 0 ? ws.z / ps.z : ws.z};
    } else {
      localScale_ = ws;
    }
    // The scale was written directly, and the two setters below return early when their values
    // already match, so the change has to be marked here.
    Changed();
    SetPosition(wp);
    SetRotation(wa);
  } else {
    // The local values stay the same but now mean another place. A transform that became a root
    // has no parent stamp to compare, so only this mark makes it refresh.
    Changed();
  }
  go->ParentChanged();
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

int Transform::GetSiblingIndex() const {
  if (parent_) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
  }
  const auto& roots = owner_->scene().roots_;
  auto it = std::find(roots.begin(), roots.end(), owner_);
  return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

namespace {
template <class V, class T> void MoveTo(V& list, T item, int index) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  list.erase(it);
  // The index counts positions after the item is taken out, so the largest one appends. In a list
  // a, b, c, moving a to 2 or to 9 gives b, c, a; a negative index puts it first.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
  if (parent_) MoveTo(parent_->children_, this, index);
  else MoveTo(owner_->scene().roots_, owner_, index);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

}  // namespace ry
