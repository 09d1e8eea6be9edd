// A plank drawn with the build tool. While it is being drawn it is kinematic and only its
// trigger collider is on, stretched by the build panel from the press to the finger. When
// the finger lifts, Build turns it into a solid body welded (with breakable fixed joints) to
// every rigid body its length crosses, and gathers everything it welds into one
// "Construction". A weld that breaks plays the plank's joint-break sound where the plank is
// and takes the plank out of its construction.
//
// The template has its origin at one end: its colliders and its sliced sprite reach from
// there along its x axis.
#pragma once
#include <unordered_map>
#include <vector>

#include "objects/audio.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {
class BoxCollider2D;
class Collider2D;
class FixedJoint2D;
class Rigidbody2D;
class Scene;
}  // namespace ry

class Plank : public ry::Component {
  RY_COMPONENT(Plank)
 public:
  // --- data, set per template
  float ForceToBreakJoint = 10000;  // break force of every weld, newtons
  Audio::Clip JointBreakSound;

  // --- interface
  // Turns the drawn plank into a welded physics body; `from` and `to` are the world points
  // where the drawing started and ended. Called by the build panel.
  void Build(ry::Vec2 from, ry::Vec2 to);
  bool isBuilt() const { return _isBuilt; }
  // The drawn length (its solid collider's), and drawing it to a length: its sprite, its
  // colliders and its stain mask reach that far from its origin.
  float length() const;
  void SetLength(float length);
  // Putting a saved plank back as it was: built, with one weld per call, `anchor` in the
  // plank's own coordinates and `connectedAnchor` in the body's.
  void MarkBuilt();
  void WeldTo(ry::Rigidbody2D* body, ry::Vec2 anchor, ry::Vec2 connectedAnchor);
  // The welds that still hold it.
  int weldCount() const;

  // For every top-level object held by plank welds, how many: each weld whose plank or
  // connected body lies in its hierarchy, counted once.
  static std::unordered_map<const ry::GameObject*, int> WeldCounts(ry::Scene& scene);

  void Awake() override;
  void OnJointBreak2D(ry::Joint2D* joint) override;

 private:
  // The bodies the plank's length crosses, nearest first, each once: those that contain the
  // starting point (a ray never reports the collider it starts in), then what the ray meets.
  struct Crossing {
    ry::Rigidbody2D* body;
    ry::Vec2 point;
  };
  std::vector<Crossing> Crossings(ry::Vec2 from, ry::Vec2 dir, float length) const;
  bool IsOwn(const ry::Collider2D* c) const;
  void Weld(ry::Rigidbody2D* body, ry::Vec2 worldPoint);

  ry::Ref<ry::Rigidbody2D> _rigidBody;
  ry::Ref<ry::BoxCollider2D> _collisionCollider;  // first box collider: solid once built
  ry::Ref<ry::BoxCollider2D> _triggerCollider;    // second: on while drawing
  bool _isBuilt = false;
};
