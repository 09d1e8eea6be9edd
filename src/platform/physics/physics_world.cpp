#include "platform/physics/physics_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/box2d_bridge.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/joint2d.h"
#include "platform/physics/rigidbody2d.h"

namespace ry {

namespace {
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
}  // namespace

// Collects contacts during the step; they are dispatched after it.
class PhysicsWorld::Listener : public b2ContactListener, public b2DestructionListener {
 public:
  explicit Listener(PhysicsWorld& w) : w_(w) {}
  void BeginContact(b2Contact* c) override {
    w_.CollectContact(c, true);
    Updated(c);
  }
  void EndContact(b2Contact* c) override {
    w_.CollectContact(c, false);
    Updated(c);
  }
  // The solver's first report of a step comes after every contact was updated and before the
  // continuous phase: the moment to hand that phase only the contacts it can act on.
  // After that, a contact updated while the walk is narrowed belongs to one of the continuous
  // phase's impacts (everything in the walk has been swept by then), and a report is an
  // impact that moved its bodies.
  // (Only in steps taken by FixedStep, which puts the list back together afterwards.)
  void PostSolve(b2Contact* c, const b2ContactImpulse*) override {
    if (!w_.narrowSweeps || !w_.stepping_) return;
    if (!w_.sweeps_.narrowed()) w_.sweeps_.Narrow(*w_.world_);
    else w_.sweeps_.Moved(c, *w_.world_);
  }
  void PreSolve(b2Contact* c, const b2Manifold*) override { Updated(c); }
  void Updated(b2Contact* c) {
    if (w_.sweeps_.narrowed()) w_.sweeps_.NarrowToHits(c, *w_.world_);
  }
  void SayGoodbye(b2Joint* j) override {
    if (auto* joint = reinterpret_cast<Joint2D*>(j->GetUserData().pointer)) {
      joint->joint_ = nullptr;
      w_.MarkJointDirty(joint);
    }
  }
  void SayGoodbye(b2Fixture* f) override {
    w_.scenery_.Remove(f);
    w_.crowd_.Remove(f);
    if (Collider2D* c = ColliderOf(f)) {
      auto& v = c->fixtures_;
      v.erase(std::remove(v.begin(), v.end(), f), v.end());
      w_.MarkColliderDirty(c);
    }
  }

 private:
  PhysicsWorld& w_;
};

class PhysicsWorld::Filter : public b2ContactFilter {
 public:
  explicit Filter(PhysicsWorld& w) : w_(w) {}
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return w_.ShouldCollide(a, b); }

 private:
  PhysicsWorld& w_;
};

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {
  scene_.KeepMoveNotes();
  listener_ = std::make_unique<Listener>(*this);
  filter_ = std::make_unique<Filter>(*this);
  Cleared();
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Cleared() {
  world_ = std::make_unique<b2World>(b2Vec2(0, -9.81f));
  ground_ = nullptr;
  world_->SetContactListener(listener_.get());
  world_->SetDestructionListener(listener_.get());
  world_->SetContactFilter(filter_.get());
  world_->SetAutoClearForces(true);
  for (auto& row : layerMatrix_) row = 0xFFFFFFFFu;
  ignoredPairs_.clear();
  bodies_.clear();
  slotsStale_ = true;
  colliders_.clear();
  dirtyColliders_.clear();
  joints_.clear();
  dirtyJoints_.clear();
  reattachBodies_.clear();
  pending_.clear();
  scenery_.Clear();
  crowd_.Clear();
}

b2Body* PhysicsWorld::GroundBody() {
  if (!ground_) {
    b2BodyDef def;
    ground_ = world_->CreateBody(&def);
  }
  return ground_;
}

Vec2 PhysicsWorld::gravity() const { return FromB2(world_->GetGravity()); }
void PhysicsWorld::SetGravity(Vec2 g) {
  if (Accept(IsFinite(g), "PhysicsWorld::SetGravity")) world_->SetGravity(ToB2(g));
}

bool PhysicsWorld::Accept(bool ok, const char* call, const std::string& object) {
  if (ok) return true;
  if (refusedCalls_.insert(call).second)
    Log::Warning(std::string(call) + (object.empty() ? "" : " on '" + object + "'") +
                 " was given a value that is not a finite number (or out of range) and was skipped; "
                 "find what computed it (later refusals of this call are not logged)");
  return false;
}

// ---------------------------------------------------------------- filtering

size_t IdPairSet::Find(Pair p) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = Hash(p) & mask;; i = (i + 1) & mask)
    if (slots_[i] == p || slots_[i] == kEmpty) return i;
}

bool IdPairSet::insert(Pair p) {
  if (count(p)) return false;
  // At most half the slots in use, so every walk meets an empty one soon.
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  size_t i = Hash(p) & mask;
  while (slots_[i] != kEmpty && slots_[i] != kErased) i = (i + 1) & mask;
  if (slots_[i] == kEmpty) ++used_;
  slots_[i] = p;
  ++size_;
  return true;
}

bool IdPairSet::erase(Pair p) {
  if (!size_) return false;
  size_t i = Find(p);
  if (slots_[i] != p) return false;
  slots_[i] = kErased;
  --size_;
  return true;
}

void IdPairSet::Grow() {
  std::vector<Pair> old = std::move(slots_);
  // Room for twice what is held (erased slots are dropped on the way).
  size_t capacity = 16;
  while (capacity < (size_ + 1) * 4) capacity *= 2;
  slots_.assign(capacity, kEmpty);
  size_ = used_ = 0;
  for (const Pair& p : old)
    if (p != kEmpty && p != kErased) insert(p);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= Layers::kCount || b >= Layers::kCount) return;
  if (ignore) {
    layerMatrix_[a] &= ~(1u << b);
    layerMatrix_[b] &= ~(1u << a);
  } else {
    layerMatrix_[a] |= 1u << b;
    layerMatrix_[b] |= 1u << a;
  }
  for (Collider2D* c : colliders_)
    for (b2Fixture* f : c->fixtures_) f->Refilter();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || b < 0 || a >= Layers::kCount || b >= Layers::kCount) return false;
  return (layerMatrix_[a] & (1u << b)) == 0;
}

void PhysicsWorld::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore) {
  if (!a || !b) return;
  if (!a->id_) a->id_ = NewColliderId();
  if (!b->id_) b->id_ = NewColliderId();
  auto key = std::minmax(a->id_, b->id_);
  bool changed = ignore ? ignoredPairs_.insert(key) : ignoredPairs_.erase(key);
  if (!changed) return;
  for (b2Fixture* f : a->fixtures_) f->Refilter();
  for (b2Fixture* f : b->fixtures_) f->Refilter();
}

bool PhysicsWorld::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const {
  if (!a || !b || !a->id_ || !b->id_) return false;
  return ignoredPairs_.count(std::minmax(a->id_, b->id_)) > 0;
}

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) const {
  Collider2D* a = ColliderOf(fa);
  Collider2D* b = ColliderOf(fb);
  if (!a || !b || a == b) return false;
  int la = a->gameObject()->layer(), lb = b->gameObject()->layer();
  if ((layerMatrix_[la & 31] & (1u << (lb & 31))) == 0) return false;
  if (!ignoredPairs_.empty() && a->id_ && b->id_ && ignoredPairs_.count(std::minmax(a->id_, b->id_))) return false;
  return true;
}

bool PhysicsWorld::LayerMaskAccepts(uint32_t mask, const Collider2D* c) const {
  return (mask & Layers::Bit(c->gameObject()->layer())) != 0;
}

// ---------------------------------------------------------------- bookkeeping

void PhysicsWorld::AddBody(Rigidbody2D* b) {
  if (std::find(bodies_.begin(), bodies_.end(), b) == bodies_.end()) bodies_.push_back(b);
  bodiesSorted_ = false;
  slotsStale_ = true;
}
void PhysicsWorld::RemoveBody(Rigidbody2D* b) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
  slotsStale_ = true;
}

// A body's b2Body and object change only as it is added or removed, and both mark the slots.
const std::vector<PhysicsWorld::BodySlot>& PhysicsWorld::Slots() {
  if (slotsStale_) {
    slots_.clear();
    slots_.reserve(bodies_.size());
    for (Rigidbody2D* rb : bodies_) slots_.push_back({rb, rb->body_, rb->transform()});
    slotsStale_ = false;
  }
  return slots_;
}

namespace {
// The cache lines of a body that each step's passes use.
inline void PrefetchBody(const Rigidbody2D* rb) {
  const char* p = reinterpret_cast<const char*>(rb);
  __builtin_prefetch(p);
  __builtin_prefetch(p + 64);
  __builtin_prefetch(p + 128);
}
}  // namespace
void PhysicsWorld::MarkColliderDirty(Collider2D* c) {
  colliders_.insert(c);
  dirtyColliders_.insert(c);
}
void PhysicsWorld::MarkJointDirty(Joint2D* j) {
  joints_.insert(j);
  dirtyJoints_.insert(j);
}
void PhysicsWorld::RemoveCollider(Collider2D* c) {
  colliders_.erase(c);
  dirtyColliders_.erase(c);
}
void PhysicsWorld::RemoveJoint(Joint2D* j) {
  joints_.erase(j);
  dirtyJoints_.erase(j);
}

void PhysicsWorld::ReattachColliders(GameObject* go) {
  for (Collider2D* c : go->GetComponentsInChildren<Collider2D>(true))
    if (c->isActiveAndEnabled()) MarkColliderDirty(c);
}

// Noted now, resolved at the next Sync in one pass over the joints: spawning or removing
// a person touches sixteen bodies, and a pass per body made that cost grow with everything
// else in the scene.
void PhysicsWorld::ReattachJoints(Rigidbody2D* b) { reattachBodies_.insert(b); }

void PhysicsWorld::ResolveReattachedJoints() {
  if (reattachBodies_.empty()) return;
  for (Joint2D* j : joints_) {
    if (dirtyJoints_.count(j)) continue;
    Rigidbody2D* connected = j->connectedBody_.get();
    if ((connected && reattachBodies_.count(connected)) || reattachBodies_.count(j->attachedRigidbody()))
      dirtyJoints_.insert(j);
  }
  reattachBodies_.clear();
}

// ---------------------------------------------------------------- sync

void PhysicsWorld::Sync() {
  if (stepping_) return;
  SyncTransforms();
  if (!dirtyColliders_.empty()) {
    auto dirty = dirtyColliders_.take();
    for (Collider2D* c : dirty)
      if (colliders_.count(c)) c->Rebuild();
  }
  ResolveReattachedJoints();
  if (!dirtyJoints_.empty()) {
    auto dirty = dirtyJoints_.take();
    for (Joint2D* j : dirty)
      if (joints_.count(j)) j->Rebuild();
  }
  DispatchContacts();
}

static bool SamePlacement(const Affine2& a, const Affine2& b) {
  const float e = 1e-4f;
  return std::fabs(a.a - b.a) < e && std::fabs(a.b - b.b) < e && std::fabs(a.c - b.c) < e &&
         std::fabs(a.d - b.d) < e && std::fabs(a.tx - b.tx) < e && std::fabs(a.ty - b.ty) < e;
}

void PhysicsWorld::SyncBodyPose(Rigidbody2D* rb) {
  if (!rb->body_) {
    if (rb->bodyRefused_ && rb->isActiveAndEnabled()) {
      rb->CreateBody();
      if (rb->body_) ReattachJoints(rb);
    }
    return;
  }
  Transform* t = rb->transform();
  Vec3 p = t->position();
  float a = t->WorldAngle();
  b2Vec2 bp = rb->body_->GetPosition();
  float ba = rb->body_->GetAngle() * kRad2Deg;
  if (std::fabs(p.x - bp.x) > 1e-5f || std::fabs(p.y - bp.y) > 1e-5f ||
      std::fabs(mathf::DeltaAngle(ba, a)) > 1e-4f || !AllFinite(p, a)) {
    // A transform moved somewhere that is not a place keeps its body where it was; the
    // next step writes the body's placement back to it.
    if (!Accept(AllFinite(p, a), "Transform placement pushed to a body", rb->name())) return;
    rb->body_->SetTransform(ToB2(p.xy()), (ba + mathf::DeltaAngle(ba, a)) * kDeg2Rad);
    NoteBodiesMoved();
    rb->body_->SetAwake(true);
    rb->lastPosition_ = rb->prevPosition_ = {p.x, p.y};
    rb->lastAngle_ = rb->prevAngle_ = a;
  }
}

void PhysicsWorld::SyncCollider(Collider2D* c) {
  if (dirtyColliders_.count(c) || !colliders_.count(c)) return;
  if (c->fixtures_.empty() && !c->ownBody_) {
    if (c->placementRefused_) dirtyColliders_.insert(c);
    return;
  }
  if (c->ownBody_) {
    Transform* t = c->transform();
    Vec3 p = t->position();
    float a = t->WorldAngle();
    b2Vec2 bp = c->ownBody_->GetPosition();
    if ((std::fabs(p.x - bp.x) > 1e-5f || std::fabs(p.y - bp.y) > 1e-5f ||
         std::fabs(mathf::DeltaAngle(c->ownBody_->GetAngle() * kRad2Deg, a)) > 1e-4f) &&
        Accept(AllFinite(p, a), "Transform placement pushed to a static collider", c->name())) {
      c->ownBody_->SetTransform(ToB2(p.xy()), a * kDeg2Rad);
      NoteBodiesMoved();
    }
  }
  if (!SamePlacement(c->builtPlacement_, c->PlacementInBody()) || c->builtLayer_ != c->gameObject()->layer())
    dirtyColliders_.insert(c);
}

// Bodies follow the objects that code has moved (a moved parent carries its child
// bodies); shapes follow scale changes, mirroring, layers and colliders moved on their body.
void PhysicsWorld::SyncTransforms() {
  std::vector<Ref<GameObject>> moved = scene_.TakeMoved();
  if (moved.empty()) return;
  // A body's collider may sit on another object of the same body: check every collider
  // of each body met on the way as well.
  std::unordered_set<Rigidbody2D*> seenBodies;
  std::unordered_set<Joint2D*> seenJoints;
  auto visit = [&](GameObject* g) {
    if (!(g->engineFlags() & kPhysicsObject)) return;
    for (auto& comp : g->components()) {
      Component* cp = comp.get();
      if (auto* rb = dynamic_cast<Rigidbody2D*>(cp)) {
        if (seenBodies.insert(rb).second) {
          SyncBodyPose(rb);
          // A body put under another one (a blade stuck in a limb) is written after it.
          int depth = 0;
          const Transform* top = rb->transform();
          for (; top->parent(); top = top->parent()) ++depth;
          if (depth != rb->depth_ || top != rb->top_) bodiesSorted_ = false;
        }
      } else if (auto* c = dynamic_cast<Collider2D*>(cp)) {
        SyncCollider(c);
      } else if (auto* j = dynamic_cast<Joint2D*>(cp)) {
        if (seenJoints.insert(j).second && (j->joint_ ? j->PlacementChanged() : j->buildRefused_))
          dirtyJoints_.insert(j);
      }
    }
  };
  // Only the parts of a moved hierarchy that hold physics objects.
  auto walk = [&](auto& self, GameObject* g) -> void {
    if (!(g->engineFlagsBelow() & kPhysicsObject)) return;
    visit(g);
    const auto& children = g->transform()->children();
    for (size_t i = 0; i < children.size(); ++i) self(self, children[i]->gameObject());
  };
  for (auto& r : moved) {
    GameObject* go = r.get();
    if (go && go->inPlay()) walk(walk, go);
  }
  // A moved body may have joints on other objects connected to it, whose anchors scale with it.
  if (!seenBodies.empty())
    for (Joint2D* j : joints_)
      if (j->joint_ && !seenJoints.count(j) && seenBodies.count(j->connectedBody()) && j->PlacementChanged())
        dirtyJoints_.insert(j);
}

// Each body finishes its step (frozen axes, move-position drives taken back out), then its
// object takes the place the step left it in; one pass over the bodies does both.
void PhysicsWorld::WriteTransforms() {
  if (!bodiesSorted_) {
    // Parents before children, and the bodies of one hierarchy (a person) side by side, so
    // a part's parent was written a moment ago and is still at hand.
    std::unordered_map<const Transform*, int> groups;
    for (Rigidbody2D* rb : bodies_) {
      int d = 0;
      const Transform* top = rb->transform();
      for (; top->parent(); top = top->parent()) ++d;
      rb->depth_ = d;
      rb->top_ = top;
      rb->group_ = groups.try_emplace(top, static_cast<int>(groups.size())).first->second;
    }
    std::stable_sort(bodies_.begin(), bodies_.end(), [](auto* a, auto* b) {
      return a->group_ != b->group_ ? a->group_ < b->group_ : a->depth_ < b->depth_;
    });
    bodiesSorted_ = true;
    slotsStale_ = true;
  }
  scene_.SuspendMoveNotes(true);
  const std::vector<BodySlot>& slots = Slots();
  const size_t n = slots.size();
  for (size_t i = 0; i < n; ++i) {
    // Thousands of bodies spread over memory: ask for the next ones ahead of their turn.
    if (i + 8 < n) {
      const BodySlot& ahead = slots[i + 8];
      PrefetchBody(ahead.rb);
      __builtin_prefetch(ahead.body);
      __builtin_prefetch(ahead.transform);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead.transform) + 64);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead.transform) + 111);
    }
    const BodySlot& slot = slots[i];
    Rigidbody2D* rb = slot.rb;
    rb->AfterStep();
    if (!slot.body || rb->bodyType_ == BodyType::Static) continue;
    b2Vec2 bp = slot.body->GetPosition();
    float ba = slot.body->GetAngle() * kRad2Deg;
    rb->prevPosition_ = rb->lastPosition_;
    rb->prevAngle_ = rb->lastAngle_;
    rb->lastPosition_ = FromB2(bp);
    rb->lastAngle_ = ba;
    slot.transform->FollowBody(FromB2(bp), ba);
  }
  scene_.SuspendMoveNotes(false);
}

// ---------------------------------------------------------------- drawing between steps

// Physics runs at 50 steps a second and the screen at 60: a body drawn where its last step
// left it moves in a stutter. Interpolating bodies are drawn between their last two steps
// (a fraction of a step behind), parents before children, then put back for the game.
void PhysicsWorld::PreRender() {
  drawnBetweenSteps_.clear();
  if (!bodiesSorted_) return;  // nothing stepped yet
  if (!scene_.framesDrawn()) return;  // headless: no one sees the in-between placement
  float alpha = mathf::Clamp01(Time::fixedStepAlpha());
  scene_.SuspendMoveNotes(true);
  for (Rigidbody2D* rb : bodies_) {
    if (!rb->body_ || rb->interpolation_ != RigidbodyInterpolation::Interpolate || rb->bodyType_ == BodyType::Static)
      continue;
    Transform* t = rb->transform();
    Vec3 p = t->position();
    // Moved by code since the step: drawn where the code put it.
    if (std::fabs(p.x - rb->lastPosition_.x) > 1e-5f || std::fabs(p.y - rb->lastPosition_.y) > 1e-5f) continue;
    // At rest (or nearly): the last step is where it is drawn anyway.
    Vec2 moved = rb->lastPosition_ - rb->prevPosition_;
    if (moved.SqrMagnitude() < 1e-8f && std::fabs(mathf::DeltaAngle(rb->prevAngle_, rb->lastAngle_)) < 0.01f) continue;
    Vec2 at = rb->prevPosition_ + (rb->lastPosition_ - rb->prevPosition_) * alpha;
    float angle = rb->prevAngle_ + mathf::DeltaAngle(rb->prevAngle_, rb->lastAngle_) * alpha;
    t->SetPositionAndRotation({at.x, at.y, p.z}, angle);
    drawnBetweenSteps_.push_back(rb);
  }
  scene_.SuspendMoveNotes(false);
}

void PhysicsWorld::PostRender() {
  if (drawnBetweenSteps_.empty()) return;
  scene_.SuspendMoveNotes(true);
  for (Rigidbody2D* rb : drawnBetweenSteps_) {
    Transform* t = rb->transform();
    t->SetPositionAndRotation({rb->lastPosition_.x, rb->lastPosition_.y, t->position().z}, rb->lastAngle_);
  }
  drawnBetweenSteps_.clear();
  scene_.SuspendMoveNotes(false);
}

// ---------------------------------------------------------------- step

void PhysicsWorld::FixedStep() {
  auto started = std::chrono::steady_clock::now();
  struct Timer {
    std::chrono::steady_clock::time_point t0;
    double& total;
    ~Timer() { total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); }
  } timer{started, stepSeconds_};
  Sync();
  const float dt = Time::fixedDeltaTime();
  {
    const std::vector<BodySlot>& slots = Slots();
    for (size_t i = 0, n = slots.size(); i < n; ++i) {
      if (i + 8 < n) {
        PrefetchBody(slots[i + 8].rb);
        __builtin_prefetch(slots[i + 8].body);
      }
      slots[i].rb->BeforeStep(dt);
    }
  }
  stepping_ = true;
  // The solver starts each step from the last step's impulses. In a heap, where contacts
  // and joints close loops, that carries forward forces which balance each other out and
  // move no body, and they creep up step after step until joints "carry" many times the
  // heap's weight and tear. Starting afresh now and then lets them go; what a joint really
  // carries comes back within the step.
  ++steps_;
  world_->SetWarmStarting(coldStartEverySteps <= 0 || steps_ % coldStartEverySteps != 0);
  auto box2dStarted = std::chrono::steady_clock::now();
  world_->Step(dt, velocityIterations, positionIterations);
  sweeps_.Restore(*world_);
  box2dSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - box2dStarted).count();
  continuousSeconds_ += world_->GetProfile().solveTOI / 1000.0;
  stepping_ = false;
  NoteBodiesMoved();
  WriteTransforms();
  BreakJoints();
  DispatchContacts();
}

void PhysicsWorld::BreakJoints() {
  const float invDt = 1.0f / Time::fixedDeltaTime();
  std::vector<Ref<Joint2D>> breaking;
  // In the order the joints came, so breaks report the same way every run; the next ones are
  // asked for ahead of their turn, as the bodies are.
  const auto first = joints_.begin(), last = joints_.end();
  for (auto it = first; it != last; ++it) {
    if (last - it > 12) {
      // What is read of a joint lies in its second and third cache lines.
      const char* p = reinterpret_cast<const char*>(it[12]);
      __builtin_prefetch(p + 64);
      __builtin_prefetch(p + 128);
    }
    if (last - it > 6) {
      // The built joint: its type (the call) and, further in, the impulses it carried.
      if (const char* b = reinterpret_cast<const char*>(it[6]->joint_)) {
        __builtin_prefetch(b);
        __builtin_prefetch(b + 144);
        __builtin_prefetch(b + 164);
      }
    }
    Joint2D* j = *it;
    if (!j->joint_ || j->broken_) continue;
    bool finite = std::isfinite(j->breakForce_) || std::isfinite(j->breakTorque_);
    if (!finite) continue;
    float f = j->joint_->GetReactionForce(invDt).Length();
    float t = std::fabs(j->joint_->GetReactionTorque(invDt));
    if (f > j->breakForce_ || t > j->breakTorque_) breaking.emplace_back(j);
  }
  for (auto& r : breaking) {
    Joint2D* j = r.get();
    if (!j || j->broken_) continue;
    j->broken_ = true;
    GameObject* go = j->gameObject();
    std::vector<Ref<Component>> receivers;
    for (auto& c : go->components()) receivers.emplace_back(c.get());
    for (auto& rc : receivers)
      if (Component* c = rc.get(); c && c->isActiveAndEnabled()) {
        if (Joint2D* still = r.get()) c->OnJointBreak2D(still);
      }
    if (Joint2D* still = r.get()) {
      still->DestroyJoint();
      scene_.Destroy(still);
    }
  }
}

// ---------------------------------------------------------------- contacts

void PhysicsWorld::CollectContact(b2Contact* c, bool begin) {
  Collider2D* a = ColliderOf(c->GetFixtureA());
  Collider2D* b = ColliderOf(c->GetFixtureB());
  if (!a || !b) return;
  PendingContact pc;
  pc.a = a;
  pc.b = b;
  pc.begin = begin;
  pc.trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
  b2Body* ba = c->GetFixtureA()->GetBody();
  b2Body* bb = c->GetFixtureB()->GetBody();
  pc.relVelAB = FromB2(ba->GetLinearVelocity() - bb->GetLinearVelocity());
  if (!pc.trigger) {
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    int n = std::min(c->GetManifold()->pointCount, b2_maxManifoldPoints);
    for (int i = 0; i < n; ++i) pc.points[i] = {FromB2(wm.points[i]), FromB2(wm.normal), wm.separations[i]};
    pc.pointCount = n;
  }
  pending_.push_back(std::move(pc));
}

// Called only from DispatchContacts, which never runs inside itself: the collision and the
// receivers' list kept by the world are free for each call.
void PhysicsWorld::Deliver(Collider2D* self, Collider2D* other, const PendingContact& pc, bool selfIsA) {
  GameObject* targets[2] = {self->gameObject(), nullptr};
  Rigidbody2D* selfBody = self->attachedRigidbody();
  if (selfBody && selfBody->gameObject() != targets[0]) targets[1] = selfBody->gameObject();
  Collision2D& col = collision_;
  col.contacts.clear();
  if (!pc.trigger) {
    col.self = self;
    col.selfBody = selfBody;
    col.other = other;
    col.otherBody = other->attachedRigidbody();
    col.otherObject = other->gameObject();
    col.relativeVelocity = selfIsA ? pc.relVelAB : -pc.relVelAB;
    for (int i = 0; i < pc.pointCount; ++i) {
      ContactPoint2D p = pc.points[i];
      // Box2D's normal points from A to B; ours from the other collider toward the receiver.
      p.normal = selfIsA ? -p.normal : p.normal;
      col.contacts.push_back(p);
    }
  }
  Ref<Collider2D> rself(self), rother(other);
  for (GameObject* go : targets) {
    if (!go) continue;
    std::vector<Ref<Component>>& receivers = receivers_;
    receivers.clear();
    for (auto& c : go->components()) receivers.emplace_back(c.get());
    for (auto& rc : receivers) {
      Component* c = rc.get();
      if (!c || !c->isActiveAndEnabled() || !rself || !rother) continue;
      if (pc.trigger) {
        if (pc.begin) c->OnTriggerEnter2D(other);
      } else if (pc.begin) {
        c->OnCollisionEnter2D(col);
      } else {
        c->OnCollisionExit2D(col);
      }
    }
  }
  receivers_.clear();
}

void PhysicsWorld::DispatchContacts() {
  if (dispatching_ || stepping_) return;
  dispatching_ = true;
  while (!pending_.empty()) {
    std::vector<PendingContact>& batch = delivering_;
    batch.clear();
    std::swap(batch, pending_);
    for (auto& pc : batch) {
      Collider2D* a = pc.a.get();
      Collider2D* b = pc.b.get();
      if (!a || !b) continue;
      Deliver(a, b, pc, true);
      if ((a = pc.a.get()) && (b = pc.b.get())) Deliver(b, a, pc, false);
    }
    batch.clear();  // lets go of the colliders it still refers to
  }
  dispatching_ = false;
}

// ---------------------------------------------------------------- queries

namespace {
// What every query asks of a fixture: a collider of ours, on a layer of the mask, and not a
// trigger unless triggers are wanted.
struct QueryFilter {
  const PhysicsWorld* world;
  uint32_t mask;
  bool triggers;
  Collider2D* Accept(b2Fixture* f) const {
    Collider2D* c = ColliderOf(f);
    return Accepts(c, f->GetFilterData().groupIndex, f->IsSensor()) ? c : nullptr;
  }
  // The same of what a fixture holds: its collider, the group its filter carries, whether a sensor.
  bool Accepts(const Collider2D* c, int group, bool sensor) const {
    // The layer a fixture was built on is its object's layer: queries sync first.
    return c && (mask & Layers::Bit(group)) && (triggers || !sensor);
  }
};

class RayCollector : public b2RayCastCallback, public QueryFilter {
 public:
  RayCollector(const QueryFilter& q, float len) : QueryFilter(q), length(len) {}
  std::vector<RaycastHit2D> hits;
  float length;
  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    Collider2D* c = Accept(f);
    if (!c) return -1;
    for (auto& h : hits)
      if (h.collider == c) {  // several fixtures of one collider: keep the nearest
        if (fraction < h.fraction) {
          h.fraction = fraction;
          h.point = FromB2(point);
          h.normal = FromB2(normal);
          h.distance = fraction * length;
        }
        return 1;
      }
    RaycastHit2D h;
    h.collider = c;
    h.rigidbody = c->attachedRigidbody();
    h.point = FromB2(point);
    h.normal = FromB2(normal);
    h.fraction = fraction;
    h.distance = fraction * length;
    hits.push_back(h);
    return 1;
  }
};

class AabbCollector : public b2QueryCallback {
 public:
  std::vector<b2Fixture*> fixtures;
  bool ReportFixture(b2Fixture* f) override {
    fixtures.push_back(f);
    return true;
  }
};
}  // namespace

bool PhysicsWorld::RaySegment(Vec2 from, Vec2 to, b2Vec2& p1, b2Vec2& p2) {
  p1 = ToB2(from);
  p2 = ToB2(to);
  // Box2D asserts on a ray of no length and cannot normalise one below its epsilon: a drop
  // that nearly stops, or any short ray far from the origin where floats are coarse.
  return AllFinite(p1, p2) && (p2 - p1).Length() >= kShortestRay;
}

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vec2 origin, Vec2 dir, float distance, uint32_t mask) {
  std::vector<RaycastHit2D> out;
  if (!Accept(AllFinite(origin, dir) && !std::isnan(distance), "PhysicsWorld::RaycastAll")) return out;
  Sync();
  if (dir == Vec2{}) {
    for (Collider2D* c : OverlapPointAll(origin, mask)) {
      RaycastHit2D h;
      h.collider = c;
      h.rigidbody = c->attachedRigidbody();
      h.point = origin;
      out.push_back(h);
    }
    return out;
  }
  float len = std::min(distance, kLongestRay);
  if (!(len > 0)) return out;
  RayCollector rc({this, mask, queriesHitTriggers}, len);
  b2Vec2 p1, p2;
  if (RaySegment(origin, origin + UnitDirection(dir) * len, p1, p2)) world_->RayCast(&rc, p1, p2);
  out = std::move(rc.hits);
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
  return out;
}

namespace {
// Keeps only the nearest hit, clipping the ray to it as it goes. It walks a broad phase
// itself so that fixtures the filter refuses (a person's own limbs under its balance ray)
// are dropped before their shapes are tested, not after. `Proxies` says which fixture (and
// which child of its shape) a proxy of that broad phase stands for.
// The hit `out` of `c` becomes the nearest so far; the ray is clipped to it.
float Nearest(RaycastHit2D& hit, Collider2D* c, const b2RayCastInput& input, const b2RayCastOutput& out, float length) {
  float fraction = out.fraction;
  hit.collider = c;
  hit.point = FromB2((1.0f - fraction) * input.p1 + fraction * input.p2);
  hit.normal = FromB2(out.normal);
  hit.fraction = fraction;
  hit.distance = fraction * length;
  return fraction;
}

template <class Proxies> class NearestRay : public QueryFilter {
 public:
  NearestRay(const QueryFilter& q, Proxies p, float len) : QueryFilter(q), proxies(p), length(len) {}
  Proxies proxies;
  RaycastHit2D hit;
  float length;
  float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
    auto [f, child] = proxies.Of(proxyId);
    Collider2D* c = f ? Accept(f) : nullptr;
    if (!c) return input.maxFraction;
    b2RayCastOutput out;
    if (!f->RayCast(&out, input, child)) return input.maxFraction;
    return Nearest(hit, c, input, out, length);
  }
};

struct BroadPhaseProxies {
  const b2BroadPhase& broadPhase;
  std::pair<b2Fixture*, int32> Of(int32 id) const {
    auto* proxy = static_cast<b2FixtureProxy*>(broadPhase.GetUserData(id));
    return {proxy->fixture, proxy->childIndex};
  }
};

// Box2D's broad phase holds only the fixtures of enabled bodies; so do the answers from our
// own indexes (the scenery's tree, the crowd's grid).
template <class Index> struct IndexProxies {
  const Index& index;
  std::pair<b2Fixture*, int32> Of(int32 id) const {
    b2Fixture* f = index.fixture(id);
    if (!f || !f->GetBody()->IsEnabled()) return {nullptr, 0};
    return {f, index.childIndex(id)};
  }
};
using SceneryProxies = IndexProxies<SceneryIndex>;
// NearestRay for the crowd's grid, which keeps what the filter and the shape test read of each
// fixture beside its box: the same checks and the same test, without a look at the fixture.
class NearestInCrowd : public QueryFilter {
 public:
  NearestInCrowd(const QueryFilter& q, const CrowdIndex& i, float len) : QueryFilter(q), index(i), length(len) {}
  const CrowdIndex& index;
  RaycastHit2D hit;
  float length;
  float RayCastCallback(const b2RayCastInput& input, int32 id) {
    const CrowdIndex::Candidate& f = index.candidate(id);
    // Box2D's broad phase holds only the fixtures of enabled bodies.
    if (!f.body->IsEnabled()) return input.maxFraction;
    auto* c = reinterpret_cast<Collider2D*>(f.userData);
    if (!Accepts(c, f.group, f.sensor)) return input.maxFraction;
    b2RayCastOutput out;
    if (!f.RayCast(&out, input)) return input.maxFraction;
    return Nearest(hit, c, input, out, length);
  }
};
}  // namespace

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 dir, float distance, uint32_t mask, QueryTriggers triggers) {
  if (!Accept(AllFinite(origin, dir) && !std::isnan(distance), "PhysicsWorld::Raycast")) return {};
  if (dir == Vec2{}) {
    bool saved = queriesHitTriggers;
    queriesHitTriggers = HitsTriggers(triggers);
    auto all = RaycastAll(origin, dir, distance, mask);
    queriesHitTriggers = saved;
    return all.empty() ? RaycastHit2D{} : all.front();
  }
  Sync();
  float len = std::min(distance, kLongestRay);
  if (!(len > 0)) return {};
  b2RayCastInput input;
  input.maxFraction = 1.0f;
  if (!RaySegment(origin, origin + UnitDirection(dir) * len, input.p1, input.p2)) return {};
  const QueryFilter filter{this, mask, HitsTriggers(triggers)};
  RaycastHit2D hit;
  if (SceneryIndex::Serves(mask)) {
    scenery_.Refresh();
    NearestRay<SceneryProxies> rc(filter, SceneryProxies{scenery_}, len);
    scenery_.tree().RayCast(&rc, input);
    hit = rc.hit;
  } else if (CrowdIndex::Serves(input.p1, input.p2)) {
    // A short ray: the scenery's tree, then the cells of the crowd it crosses, each clipping
    // the ray to the nearest hit so far.
    scenery_.Refresh();
    NearestRay<SceneryProxies> scenery(filter, SceneryProxies{scenery_}, len);
    scenery_.tree().RayCast(&scenery, input);
    b2RayCastInput rest = input;
    if (scenery.hit.collider) rest.maxFraction = scenery.hit.fraction;
    NearestInCrowd crowd(filter, crowd_, len);
    if (rest.maxFraction > 0) crowd_.RayCast(&crowd, rest);
    hit = crowd.hit.collider ? crowd.hit : scenery.hit;
  } else {
    const b2BroadPhase& broadPhase = world_->GetContactManager().m_broadPhase;
    NearestRay<BroadPhaseProxies> rc(filter, BroadPhaseProxies{broadPhase}, len);
    broadPhase.RayCast(&rc, input);
    hit = rc.hit;
  }
  if (hit.collider) hit.rigidbody = hit.collider->attachedRigidbody();
  return hit;
}

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vec2 p, uint32_t mask) {
  if (!Accept(IsFinite(p), "PhysicsWorld::OverlapPoint")) return {};
  Sync();
  AabbCollector q;
  b2AABB box{ToB2(p - Vec2{1e-4f, 1e-4f}), ToB2(p + Vec2{1e-4f, 1e-4f})};
  world_->QueryAABB(&q, box);
  std::vector<Collider2D*> out;
  for (b2Fixture* f : q.fixtures) {
    Collider2D* c = QueryFilter{this, mask, queriesHitTriggers}.Accept(f);
    if (!c || std::find(out.begin(), out.end(), c) != out.end()) continue;
    if (f->TestPoint(ToB2(p))) out.push_back(c);
  }
  return out;
}

Collider2D* PhysicsWorld::OverlapPoint(Vec2 p, uint32_t mask) {
  auto all = OverlapPointAll(p, mask);
  return all.empty() ? nullptr : all.front();
}

namespace {
bool ShapesOverlap(const b2Shape& s, const b2Transform& xs, b2Fixture* f) {
  for (int i = 0; i < f->GetShape()->GetChildCount(); ++i)
    if (b2TestOverlap(&s, 0, f->GetShape(), i, xs, f->GetBody()->GetTransform())) return true;
  return false;
}
}  // namespace

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, uint32_t mask) {
  if (!Accept(AllFinite(center, radius), "PhysicsWorld::OverlapCircleAll") || radius < 0) return {};
  Sync();
  AabbCollector q;
  world_->QueryAABB(&q, b2AABB{ToB2(center - Vec2{radius, radius}), ToB2(center + Vec2{radius, radius})});
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform xf;
  xf.Set(ToB2(center), 0);
  std::vector<Collider2D*> out;
  for (b2Fixture* f : q.fixtures) {
    Collider2D* c = QueryFilter{this, mask, queriesHitTriggers}.Accept(f);
    if (!c || std::find(out.begin(), out.end(), c) != out.end()) continue;
    if (ShapesOverlap(circle, xf, f)) out.push_back(c);
  }
  return out;
}

std::vector<Collider2D*> PhysicsWorld::OverlapAreaAll(Vec2 a, Vec2 b, uint32_t mask) {
  if (!Accept(AllFinite(a, b), "PhysicsWorld::OverlapAreaAll")) return {};
  Sync();
  Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
  AabbCollector q;
  world_->QueryAABB(&q, b2AABB{ToB2(lo), ToB2(hi)});
  b2PolygonShape box;
  Vec2 half = (hi - lo) * 0.5f, mid = (hi + lo) * 0.5f;
  box.SetAsBox(std::max(half.x, 1e-4f), std::max(half.y, 1e-4f), ToB2(mid), 0);
  b2Transform xf;
  xf.SetIdentity();
  std::vector<Collider2D*> out;
  for (b2Fixture* f : q.fixtures) {
    Collider2D* c = QueryFilter{this, mask, queriesHitTriggers}.Accept(f);
    if (!c || std::find(out.begin(), out.end(), c) != out.end()) continue;
    if (ShapesOverlap(box, xf, f)) out.push_back(c);
  }
  return out;
}

}  // namespace ry
