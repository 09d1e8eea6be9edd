// The scene's physics world: steps Box2D, keeps transforms and bodies in step, filters
// contacts by layer and by ignored pairs, dispatches contact events after each step and
// answers queries.
#pragma once
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/collision.h"
#include "platform/physics/crowd_index.h"
#include "platform/physics/scenery_index.h"
#include "platform/physics/sweep_candidates.h"

namespace ry {

class Rigidbody2D;
class Collider2D;
class Joint2D;

// Whether a query reports trigger colliders: as the world's setting says, or always / never.
enum class QueryTriggers { UseGlobal, Collide, Ignore };

// A set that remembers the order things were added in, so the world does the same work in
// the same order on every run (pointer-keyed hash sets iterate in address order).
template <class T> class OrderedSet {
 public:
  bool insert(T* x) {
    if (!members_.insert(x).second) return false;
    order_.push_back(x);
    return true;
  }
  void erase(T* x) {
    if (members_.erase(x)) order_.erase(std::find(order_.begin(), order_.end(), x));
  }
  bool count(T* x) const { return members_.count(x) > 0; }
  bool empty() const { return order_.empty(); }
  void clear() {
    members_.clear();
    order_.clear();
  }
  // Everything, in the order it was added; the set is left empty.
  std::vector<T*> take() {
    members_.clear();
    return std::exchange(order_, {});
  }
  auto begin() const { return order_.begin(); }
  auto end() const { return order_.end(); }

 private:
  std::unordered_set<T*> members_;
  std::vector<T*> order_;
};

// Pairs of collider ids (both non-zero, the smaller first) in one flat table: asked about
// for every pair of shapes that come near each other, so a lookup is a short walk along
// neighbouring slots rather than a chase through list nodes.
class IdPairSet {
 public:
  using Pair = std::pair<uint64_t, uint64_t>;
  bool insert(Pair p);
  bool erase(Pair p);
  bool count(Pair p) const { return size_ && slots_[Find(p)] == p; }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  void clear() {
    slots_.assign(slots_.size(), Pair{});
    size_ = used_ = 0;
  }

 private:
  // An empty slot holds {0, 0}; one whose pair was erased holds {0, 1} and is walked past.
  static constexpr Pair kEmpty{0, 0}, kErased{0, 1};
  static size_t Hash(Pair p) {
    uint64_t h = p.first * 0x9E3779B97F4A7C15ull ^ p.second;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
  // The slot holding `p`, or the empty slot that ends its walk.
  size_t Find(Pair p) const;
  void Grow();
  std::vector<Pair> slots_;
  size_t size_ = 0;  // pairs held
  size_t used_ = 0;  // slots not empty (held or erased)
};

class PhysicsWorld : public SceneService {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // The engine flag on objects that carry a body, a collider or a joint.
  static constexpr uint8_t kPhysicsObject = 1;
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  static PhysicsWorld& Of(Scene& s) { return s.Service<PhysicsWorld>(); }

  b2World& world() { return *world_; }
  // A static body at the origin that joints without a connected body attach to.
  b2Body* GroundBody();
  Scene& scene() { return scene_; }
  Vec2 gravity() const;
  void SetGravity(Vec2 g);
  int velocityIterations = 8;
  int positionIterations = 3;
  // Every this many steps the solver starts without the last step's impulses (0: never).
  int coldStartEverySteps = 25;
  // The continuous phase of each step walks only the contacts that can meet a sweep (off:
  // Box2D walks them all; the outcome is the same, only slower).
  bool narrowSweeps = true;
  const SweepCandidates& sweeps() const { return sweeps_; }
  // A body's continuous collision was switched on or off (Rigidbody2D tells the world).
  void BulletsChanged() { sweeps_.BulletsChanged(); }
  // Queries see trigger colliders unless switched off.
  bool queriesHitTriggers = true;

  // --- collision filtering
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore = true);
  bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const;

  // --- queries (the world is brought up to date with moved transforms first)
  // A ray with a zero direction reports the colliders that contain the origin. Any other
  // ray reports what it crosses, never the collider it starts in; a ray too short to cast
  // (below kShortestRay, or lost in the float precision of a far origin) crosses nothing.
  // An infinite distance reaches kLongestRay.
  static constexpr float kShortestRay = b2_epsilon;
  static constexpr float kLongestRay = 1e5f;
  RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kInfinity,
                       uint32_t layerMask = Layers::kDefaultRaycast, QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Every hit along the ray, nearest first.
  std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                       uint32_t layerMask = Layers::kDefaultRaycast);
  Collider2D* OverlapPoint(Vec2 p, uint32_t layerMask = Layers::kDefaultRaycast);
  std::vector<Collider2D*> OverlapPointAll(Vec2 p, uint32_t layerMask = Layers::kDefaultRaycast);
  std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask = Layers::kDefaultRaycast);
  // Axis-aligned rectangle between two corners.
  std::vector<Collider2D*> OverlapAreaAll(Vec2 a, Vec2 b, uint32_t layerMask = Layers::kDefaultRaycast);

  // Builds pending shapes, bodies and joints, and pushes transforms moved by code to their bodies.
  void Sync();

  // Real time spent stepping the world (Sync, Box2D, joint breaks, contact events), for benchmarks.
  double stepSeconds() const { return stepSeconds_; }
  // Of that, the time inside b2World::Step alone: what the physics itself costs.
  double box2dSeconds() const { return box2dSeconds_; }
  // Of that, Box2D's continuous phase (the sweeps that keep fast bodies out of walls).
  double continuousSeconds() const { return continuousSeconds_; }
  void ResetStepSeconds() { stepSeconds_ = box2dSeconds_ = continuousSeconds_ = 0; }

  // --- SceneService
  void FixedStep() override;
  void Cleared() override;
  // Bodies that interpolate are drawn between their last two steps, then put back.
  void PreRender() override;
  void PostRender() override;

  // --- bookkeeping used by the physics components
  void AddBody(Rigidbody2D* b);
  void RemoveBody(Rigidbody2D* b);
  void MarkColliderDirty(Collider2D* c);
  void MarkJointDirty(Joint2D* j);
  void RemoveCollider(Collider2D* c);
  void RemoveJoint(Joint2D* j);
  // Every collider in the subtree of `go` needs a new home (a body appeared or vanished).
  void ReattachColliders(GameObject* go);
  // Every joint that uses `b` as own or connected body must be rebuilt.
  void ReattachJoints(Rigidbody2D* b);
  uint64_t NewColliderId() { return ++lastColliderId_; }
  // Fixtures as they are built and before they go, and bodies placed by code: kept track of
  // for the queries that look past people and debris.
  void FixtureBuilt(b2Fixture* f, int layer) {
    if (SceneryIndex::Holds(layer)) scenery_.Add(f, layer);
    else crowd_.Add(f);
  }
  void FixtureGoing(b2Fixture* f) {
    scenery_.Remove(f);
    crowd_.Remove(f);
  }
  void BodyPlaced() { NoteBodiesMoved(); }
  const SceneryIndex& scenery() const { return scenery_; }
  // Contact events raised outside a step (bodies removed, shapes rebuilt) go out at once.
  void DispatchContacts();
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) const;
  bool LayerMaskAccepts(uint32_t mask, const Collider2D* c) const;
  bool HitsTriggers(QueryTriggers t) const {
    return t == QueryTriggers::UseGlobal ? queriesHitTriggers : t == QueryTriggers::Collide;
  }
  // Whether a call may hand its values to Box2D: `ok` says they are all finite (and in the
  // range Box2D asserts on). A refused call is logged once per `call` in this world, naming
  // the object, and the caller skips it.
  bool Accept(bool ok, const char* call, const std::string& object = {});

 private:
  class Listener;
  class Filter;
  struct PendingContact {
    Ref<Collider2D> a, b;
    bool begin = true;
    bool trigger = false;
    Vec2 relVelAB;  // velocity of A relative to B
    int pointCount = 0;
    ContactPoint2D points[b2_maxManifoldPoints];  // normals from A toward B
  };
  void CollectContact(b2Contact* c, bool begin);
  void SyncTransforms();
  void ResolveReattachedJoints();
  void SyncBodyPose(Rigidbody2D* rb);
  void SyncCollider(Collider2D* c);
  void WriteTransforms();
  void BreakJoints();
  void Deliver(Collider2D* self, Collider2D* other, const PendingContact& pc, bool selfIsA);
  std::vector<Collider2D*> Sorted(std::vector<Collider2D*> v) const;
  // The one place a ray's segment is decided: false (cast nothing) when it is too short for
  // Box2D, or not made of finite numbers.
  static bool RaySegment(Vec2 from, Vec2 to, b2Vec2& p1, b2Vec2& p2);

  Scene& scene_;
  std::unique_ptr<b2World> world_;
  b2Body* ground_ = nullptr;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<Filter> filter_;
  uint32_t layerMatrix_[Layers::kCount];
  IdPairSet ignoredPairs_;
  std::vector<Rigidbody2D*> bodies_;  // sorted by hierarchy depth when `bodiesSorted_`
  bool bodiesSorted_ = false;
  // The bodies in the same order with what each step's passes reach for, side by side, so
  // the next ones can be fetched ahead of their turn without reading them first.
  struct BodySlot {
    Rigidbody2D* rb;
    b2Body* body;
    Transform* transform;
  };
  std::vector<BodySlot> slots_;
  bool slotsStale_ = true;
  const std::vector<BodySlot>& Slots();
  OrderedSet<Collider2D> dirtyColliders_;
  std::unordered_set<Collider2D*> colliders_;
  OrderedSet<Joint2D> dirtyJoints_;
  OrderedSet<Joint2D> joints_;
  std::unordered_set<Rigidbody2D*> reattachBodies_;  // bodies whose joints need rebuilding
  std::vector<PendingContact> pending_;
  // Kept between steps so dispatching allocates nothing once they have grown: the batch
  // being delivered, the collision handed to receivers and the receivers of one object.
  std::vector<PendingContact> delivering_;
  Collision2D collision_;
  std::vector<Ref<Component>> receivers_;
  uint64_t lastColliderId_ = 0;
  bool stepping_ = false;
  double stepSeconds_ = 0;
  double box2dSeconds_ = 0;
  double continuousSeconds_ = 0;
  std::vector<Rigidbody2D*> drawnBetweenSteps_;
  long steps_ = 0;  // physics steps taken
  bool dispatching_ = false;
  std::unordered_set<std::string> refusedCalls_;
  SceneryIndex scenery_;
  CrowdIndex crowd_;
  void NoteBodiesMoved() {
    scenery_.NoteMoved();
    crowd_.NoteMoved();
  }
  SweepCandidates sweeps_;
};

}  // namespace ry
