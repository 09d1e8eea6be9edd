/*
 * Turns collider components into Box2D fixtures and answers geometric queries on them. Setters
 * that change the shape, density or trigger state only mark the collider dirty; Rebuild later
 * drops the old fixtures, finds the body and asks the subclass's BuildShapes for shapes in that
 * body's coordinates. The fixtures go on the nearest Rigidbody2D above, or on a static body the
 * collider owns. Each fixture's user data points back to its collider, which is how queries and
 * contacts find their way from Box2D to the component. The bounds, point and overlap queries call
 * Sync first on an active collider, so that they see pending changes.
 */
#include "platform/physics/collider2d.h"

#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/box2d_bridge.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"

namespace ry {

// Fixtures, the owned body, the id and the world pointer belong to one collider, so a copy starts
// without them and gets its own once enabled.
Collider2D::Collider2D(const Collider2D& o)
    : Component(o),
      isTrigger_(o.isTrigger_),
      offset_(o.offset_),
      density_(o.density_),
      friction_(o.friction_),
      bounciness_(o.bounciness_) {}

Collider2D::~Collider2D() {
  if (world_) {
    DestroyFixture();
    world_->RemoveCollider(this);
  }
}

// Before the first OnEnable world_ is null, yet a setter may already need the world to report a
// refused value; the scene's world serves then.
PhysicsWorld* Collider2D::world() const { return world_ ? world_ : &PhysicsWorld::Of(scene()); }
bool Collider2D::Accepts(bool ok, const char* call) const { return ok || world()->Accept(ok, call, name()); }

void Collider2D::OnEnable() {
  gameObject()->AddEngineFlags(PhysicsWorld::kPhysicsObject);
  world_ = &PhysicsWorld::Of(scene());
  // Given once and kept through disabling and enabling again, so pairs recorded by id stay valid.
  if (!id_) id_ = world_->NewColliderId();
  world_->MarkColliderDirty(this);
}

void Collider2D::OnDisable() {
  DestroyFixture();
  // Box2D ends touching contacts while their fixtures are destroyed, so the dispatch has to follow
  // DestroyFixture.
  world_->DispatchContacts();
}

void Collider2D::OnDestroy() {
  DestroyFixture();
  // A collider that was never enabled has no world; DestroyFixture above then finds nothing to
  // destroy.
  if (world_) {
    world_->RemoveCollider(this);
    world_->DispatchContacts();
  }
}

void Collider2D::MarkDirty() {
  // An inactive collider needs no mark, since OnEnable sets one.
  if (world_ && isActiveAndEnabled()) world_->MarkColliderDirty(this);
}

void Collider2D::SetTrigger(bool on) {
  isTrigger_ = on;
  MarkDirty();
}
void Collider2D::SetOffset(Vec2 o) {
  if (!Accepts(IsFinite(o), "Collider2D::SetOffset")) return;
  offset_ = o;
  MarkDirty();
}
void Collider2D::SetDensity(float d) {
  if (!Accepts(IsFinite(d), "Collider2D::SetDensity")) return;
  density_ = d;
  MarkDirty();
}
void Collider2D::SetFriction(float f) {
  if (!Accepts(IsFinite(f), "Collider2D::SetFriction")) return;
  friction_ = f;
  // Friction and bounciness affect neither shape nor mass, so they go straight to the live
  // fixtures; a later Rebuild reads the stored value.
  for (b2Fixture* fx : fixtures_) fx->SetFriction(f);
}
void Collider2D::SetBounciness(float b) {
  if (!Accepts(IsFinite(b), "Collider2D::SetBounciness")) return;
  bounciness_ = b;
  for (b2Fixture* fx : fixtures_) fx->SetRestitution(b);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (!gameObject()) return nullptr;
  return gameObject()->GetComponentInParent<Rigidbody2D>();
}

GameObject* Collider2D::BodyObject() const {
  Rigidbody2D* rb = attachedRigidbody();
  return rb ? rb->gameObject() : gameObject();
}

// Box2D bodies have a position and an angle but no scale, so the body's frame is taken at scale 1
// and scale stays in the result, to be baked into the shapes. For a collider on its own static
// body, position and rotation cancel out: at scale 2 a box of size 1 is built 2 wide.
Affine2 Collider2D::PlacementInBody() const {
  const Transform* bt = BodyObject()->transform();
  Affine2 frame = Affine2::TRS(bt->position().xy(), bt->WorldAngle(), {1, 1});
  return frame.Inverse() * transform()->LocalToWorld();
}

// Must not run during a Box2D step, when the world is locked against destroying fixtures and
// bodies. Calling it again is harmless: the list is empty and ownBody_ null by then.
void Collider2D::DestroyFixture() {
  if (!fixtures_.empty()) {
    // The list is emptied before the first fixture goes, so code reached through contact callbacks
    // finds no half-destroyed fixtures here.
    auto fx = std::move(fixtures_);
    fixtures_.clear();
    for (b2Fixture* f : fx) {
      // Cleared first, so that contacts ending during the destruction no longer lead to this
      // collider.
      f->GetUserData().pointer = 0;
      world_->FixtureGoing(f);
      f->GetBody()->DestroyFixture(f);
    }
    // Box2D recomputes the mass when a fixture is destroyed, so the rigid body sets its own again
    // after the last one.
    if (body_ && body_->body_) body_->UpdateMass();
  }
  if (ownBody_) {
    world_->world().DestroyBody(ownBody_);
    ownBody_ = nullptr;
  }
  body_ = nullptr;
}

// Finds the body this collider belongs to and builds its fixtures there.
void Collider2D::Rebuild() {
  DestroyFixture();
  placementRefused_ = false;
  if (!isActiveAndEnabled()) return;
  Rigidbody2D* rb = attachedRigidbody();
  b2Body* target = nullptr;
  if (rb) {
    // An inactive rigid body still claims its colliders: they get no shapes, rather than turning
    // into static scenery.
    if (!rb->body_ || !rb->isActiveAndEnabled()) return;  // the body will call us when it exists
    target = rb->body_;
    body_ = rb;
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    Vec3 p = transform()->position();
    // Placed where no number reaches: built once it is moved somewhere real.
    if (!Accepts(AllFinite(p.xy(), transform()->WorldAngle()), "Collider2D static body creation")) {
      placementRefused_ = true;
      return;
    }
    def.position = ToB2(p.xy());
    def.angle = transform()->WorldAngle() * kDeg2Rad;
    ownBody_ = world_->world().CreateBody(&def);
    target = ownBody_;
  }
  builtPlacement_ = PlacementInBody();
  builtLayer_ = gameObject()->layer();
  std::vector<std::unique_ptr<b2Shape>> shapes;
  // The position may be finite and the placement still not, for instance through the scale. The
  // body then stays without fixtures.
  if (Accepts(IsFinite(builtPlacement_), "Collider2D shape placement")) BuildShapes(builtPlacement_, shapes);
  else placementRefused_ = true;
  for (auto& s : shapes) {
    b2FixtureDef fd;
    fd.shape = s.get();
    fd.density = density_;
    fd.friction = friction_;
    fd.restitution = bounciness_;
    fd.isSensor = isTrigger_;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // Our contact filter decides collisions by itself; the group index carries the layer
    // the shape was built on, so queries refuse a fixture without reaching its object.
    fd.filter.groupIndex = static_cast<int16>(builtLayer_);
    // CreateFixture clones the shape, so the local shapes may be freed when this method ends.
    fixtures_.push_back(target->CreateFixture(&fd));
    world_->FixtureBuilt(fixtures_.back(), builtLayer_);
  }
  if (rb) rb->UpdateMass();
}

Bounds2D Collider2D::bounds() const {
  if (isActiveAndEnabled()) world()->Sync();
  // Without fixtures, as when disabled, the result is a box of no size at the object's position.
  if (fixtures_.empty()) {
    Vec2 p = transform()->position().xy();
    return {p, p};
  }
  Bounds2D out;
  bool first = true;
  for (b2Fixture* f : fixtures_) {
    // Box2D pads polygons by their skin; report the shape itself.
    float pad = f->GetShape()->GetType() == b2Shape::e_polygon ? b2_polygonRadius : 0.0f;
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
      b2AABB a;
      f->GetShape()->ComputeAABB(&a, f->GetBody()->GetTransform(), i);
      // Only the skin is taken off; a box's edge radius, also held in the shape's radius, still
      // counts towards the bounds.
      Vec2 lo = FromB2(a.lowerBound) + Vec2{pad, pad}, hi = FromB2(a.upperBound) - Vec2{pad, pad};
      if (first) {
        out = {lo, hi};
      } else {
        out.min = {std::min(out.min.x, lo.x), std::min(out.min.y, lo.y)};
        out.max = {std::max(out.max.x, hi.x), std::max(out.max.y, hi.y)};
      }
      first = false;
    }
  }
  return out;
}

bool Collider2D::OverlapPoint(Vec2 p) const {
  if (!Accepts(IsFinite(p), "Collider2D::OverlapPoint")) return false;
  if (isActiveAndEnabled()) world()->Sync();
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint(ToB2(p))) return true;
  return false;
}

// Measures from each fixture to a circle of radius zero at the point and keeps the nearest result.
// For a circle of radius 0.5 at the origin and the point (2, 0), the distance is 1.5 and the
// answer (0.5, 0).
Vec2 Collider2D::ClosestPoint(Vec2 p) const {
  if (!Accepts(IsFinite(p), "Collider2D::ClosestPoint")) return p;
  if (isActiveAndEnabled()) world()->Sync();
  if (fixtures_.empty()) return p;
  if (OverlapPoint(p)) return p;
  float best = 1e30f;
  Vec2 bestPoint = p;
  b2CircleShape pointShape;
  pointShape.m_radius = 0;
  b2Transform px;
  px.Set(ToB2(p), 0);
  for (b2Fixture* f : fixtures_) {
    const b2Shape* s = f->GetShape();
    for (int i = 0; i < s->GetChildCount(); ++i) {
      b2DistanceInput in;
      in.proxyA.Set(s, i);
      // Measure to the polygon itself, not to Box2D's skin around it.
      if (s->GetType() == b2Shape::e_polygon) in.proxyA.m_radius = std::max(0.0f, s->m_radius - b2_polygonRadius);
      in.proxyB.Set(&pointShape, 0);
      in.transformA = f->GetBody()->GetTransform();
      in.transformB = px;
      // Counts the radii, so the point found lies on a circle's rim and not at its centre.
      in.useRadii = true;
      b2SimplexCache cache;
      // b2Distance reads the cache as a starting guess; a count of zero tells it there is none.
      cache.count = 0;
      b2DistanceOutput out;
      b2Distance(&out, &cache, &in);
      if (out.distance < best) {
        best = out.distance;
        bestPoint = FromB2(out.pointA);
      }
    }
  }
  return bestPoint;
}

// Works in two passes: the world's AABB query yields candidates, then b2TestOverlap checks the
// real shapes, as boxes may overlap where shapes do not.
std::vector<Collider2D*> Collider2D::OverlapCollider(const ContactFilter2D& filter) const {
  std::vector<Collider2D*> out;
  if (isActiveAndEnabled()) world()->Sync();
  if (fixtures_.empty()) return out;
  struct Q : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
      found.push_back(f);
      return true;
    }
  };
  for (b2Fixture* mine : fixtures_) {
    Q q;
    for (int i = 0; i < mine->GetShape()->GetChildCount(); ++i) {
      b2AABB box;
      mine->GetShape()->ComputeAABB(&box, mine->GetBody()->GetTransform(), i);
      q.found.clear();
      world_->world().QueryAABB(&q, box);
      for (b2Fixture* f : q.found) {
        auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
        if (!c || c == this) continue;
        if (!filter.useTriggers && f->IsSensor()) continue;
        if (filter.useLayerMask && !world_->LayerMaskAccepts(filter.layerMask, c)) continue;
        // A collider with several fixtures, such as a capsule, can turn up more than once; it is
        // listed once.
        if (std::find(out.begin(), out.end(), c) != out.end()) continue;
        bool hit = false;
        for (int j = 0; j < f->GetShape()->GetChildCount() && !hit; ++j)
          hit = b2TestOverlap(mine->GetShape(), i, f->GetShape(), j, mine->GetBody()->GetTransform(),
                              f->GetBody()->GetTransform());
        if (hit) out.push_back(c);
      }
    }
  }
  return out;
}

// Reads the contacts Box2D already holds and does not call Sync, so a change made since the last
// step does not show yet.
bool Collider2D::IsTouching(const Collider2D* other) const {
  for (b2Fixture* f : fixtures_)
    for (b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next) {
      b2Contact* c = e->contact;
      // Box2D keeps a contact as soon as the bounding boxes meet, so its existence alone does not
      // mean touching.
      if (!c->IsTouching()) continue;
      auto* a = reinterpret_cast<Collider2D*>(c->GetFixtureA()->GetUserData().pointer);
      auto* b = reinterpret_cast<Collider2D*>(c->GetFixtureB()->GetUserData().pointer);
      // The body's contact list also covers its other colliders, and either side may be fixture A,
      // so both orders are compared.
      if ((a == this && b == other) || (b == this && a == other)) return true;
    }
  return false;
}

// ---------------------------------------------------------------- shapes

namespace {
// A convex polygon from points already in body coordinates (any winding).
std::unique_ptr<b2Shape> Polygon(const std::vector<Vec2>& pts, float radius = 0) {
  std::vector<b2Vec2> v;
  for (Vec2 p : pts) v.push_back(ToB2(p));
  auto s = std::make_unique<b2PolygonShape>();
  // Box2D turns a degenerate hull into a unit box; catch tiny or flat shapes first.
  float area = 0, shortest = 1e30f;
  for (size_t i = 0; i < pts.size(); ++i) {
    Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
    area += Vec2::Cross(a, b);
    shortest = std::min(shortest, (b - a).Magnitude());
  }
  // The cross products add up to twice the signed area, 2 for a unit square, hence the half; fabs
  // makes the winding irrelevant. Fewer than 3 points or more than b2_maxPolygonVertices also take
  // the fallback below.
  if (v.size() >= 3 && v.size() <= b2_maxPolygonVertices && std::fabs(area) * 0.5f > 1e-5f &&
      shortest > 2 * b2_linearSlop) {
    s->Set(v.data(), static_cast<int>(v.size()));
    s->m_radius = radius + b2_polygonRadius;
    return s;
  }
  // Degenerate (zero size): a tiny box keeps the body alive without blowing up.
  Vec2 c{};
  for (Vec2 p : pts) c += p;
  if (!pts.empty()) c = c / static_cast<float>(pts.size());
  s->SetAsBox(0.005f, 0.005f, ToB2(c), 0);
  return s;
}

// A Box2D circle cannot become an ellipse, so under uneven scale the larger axis counts: radius
// 0.5 at scale (2, 3) becomes 1.5. Mirroring does not matter, as lengths are positive.
float ScaleOf(const Affine2& m) {
  float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
  return std::max(sx, sy);
}

std::unique_ptr<b2Shape> Circle(Vec2 center, float radius) {
  auto s = std::make_unique<b2CircleShape>();
  s->m_p = ToB2(center);
  s->m_radius = std::max(radius, 0.001f);
  return s;
}
}  // namespace

void BoxCollider2D::SetSize(Vec2 s) {
  if (!Accepts(IsFinite(s), "BoxCollider2D::SetSize")) return;
  size_ = s;
  MarkDirty();
}
void BoxCollider2D::SetEdgeRadius(float r) {
  if (!Accepts(IsFinite(r), "BoxCollider2D::SetEdgeRadius")) return;
  edgeRadius_ = r;
  MarkDirty();
}
void BoxCollider2D::BuildShapes(const Affine2& m, std::vector<std::unique_ptr<b2Shape>>& out) const {
  Vec2 h = size_ * 0.5f, o = offset();
  // Each corner is transformed on its own, so rotation, mirroring and uneven scale carry over. The
  // edge radius comes on top of the size: size 1 with radius 0.1 is about 1.2 across.
  std::vector<Vec2> pts = {m.Point(o + Vec2{-h.x, -h.y}), m.Point(o + Vec2{h.x, -h.y}), m.Point(o + Vec2{h.x, h.y}),
                           m.Point(o + Vec2{-h.x, h.y})};
  out.push_back(Polygon(pts, edgeRadius_ * ScaleOf(m)));
}

void CircleCollider2D::SetRadius(float r) {
  if (!Accepts(IsFinite(r), "CircleCollider2D::SetRadius")) return;
  radius_ = r;
  MarkDirty();
}
void CircleCollider2D::BuildShapes(const Affine2& m, std::vector<std::unique_ptr<b2Shape>>& out) const {
  out.push_back(Circle(m.Point(offset()), radius_ * ScaleOf(m)));
}

void CapsuleCollider2D::SetSize(Vec2 s) {
  if (!Accepts(IsFinite(s), "CapsuleCollider2D::SetSize")) return;
  size_ = s;
  MarkDirty();
}
void CapsuleCollider2D::SetDirection(Direction d) {
  direction_ = d;
  MarkDirty();
}
void CapsuleCollider2D::BuildShapes(const Affine2& m, std::vector<std::unique_ptr<b2Shape>>& out) const {
  bool vertical = direction_ == Direction::Vertical;
  float r = (vertical ? size_.x : size_.y) * 0.5f;
  // Distance from the middle to each cap's centre. The default size (0.5, 1) gives r = 0.25 and
  // len = 0.25, so the tips lie at 0.5, half the height; size (1, 1) gives 0, a plain circle.
  float len = (vertical ? size_.y : size_.x) * 0.5f - r;
  Vec2 o = offset();
  if (len <= 0) {
    out.push_back(Circle(m.Point(o), r * ScaleOf(m)));
    return;
  }
  Vec2 axis = vertical ? Vec2{0, len} : Vec2{len, 0};
  Vec2 side = vertical ? Vec2{r, 0} : Vec2{0, r};
  out.push_back(Polygon({m.Point(o - axis - side), m.Point(o - axis + side), m.Point(o + axis + side),
                         m.Point(o + axis - side)}));
  float sr = r * ScaleOf(m);
  out.push_back(Circle(m.Point(o + axis), sr));
  out.push_back(Circle(m.Point(o - axis), sr));
}

void PolygonCollider2D::SetPoints(std::vector<Vec2> pts) {
  // One bad point refuses the whole list and the old points stay.
  if (!Accepts(std::all_of(pts.begin(), pts.end(), [](Vec2 p) { return IsFinite(p); }), "PolygonCollider2D::SetPoints"))
    return;
  points_ = std::move(pts);
  MarkDirty();
}
void PolygonCollider2D::BuildShapes(const Affine2& m, std::vector<std::unique_ptr<b2Shape>>& out) const {
  std::vector<Vec2> pts;
  for (Vec2 p : points_) pts.push_back(m.Point(p + offset()));
  // Box2D takes the convex hull of the points, so a dent in the outline is filled in.
  out.push_back(Polygon(pts));
}

}  // namespace ry
