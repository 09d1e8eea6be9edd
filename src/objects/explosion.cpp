#include "objects/explosion.h"

#include <algorithm>
#include <cmath>

#include "creatures/body_part.h"
#include "interaction/deletion.h"
#include "objects/explosive.h"
#include "objects/layer_disclosure.h"
#include "options/option_values.h"
#include "platform/camera_follow/camera_follow.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/ortho_camera.h"

using namespace ry;

namespace {

// Blasts per scene, started afresh when the scene is cleared (a restart).
struct ExplosionLog : SceneService {
  explicit ExplosionLog(Scene&) {}
  void Cleared() override {
    count = 0;
    debris.clear();
    recentHits.clear();
  }
  // Pieces thrown and still about (a gone piece reads as none).
  int DebrisAbout() {
    std::erase_if(debris, [](const Ref<GameObject>& d) { return !d; });
    return static_cast<int>(debris.size());
  }
  // Whether a blast of `level` now hurts `part` anew: a part hit by blasts within the last
  // kRepeatHitSeconds takes a further one only if it is harder, so a heap going off at
  // once hurts as its nearest blast does, not once per explosive.
  bool HitsAnew(BodyPart* part, int level) {
    const double now = Time::time();
    std::erase_if(recentHits, [now](const RecentHit& h) { return !h.part || now - h.at > kRepeatHitSeconds; });
    auto it = std::find_if(recentHits.begin(), recentHits.end(), [part](const RecentHit& h) { return h.part.get() == part; });
    if (it == recentHits.end()) {
      recentHits.push_back({Ref<BodyPart>(part), now, level});
      return true;
    }
    if (level <= it->level) return false;
    *it = {Ref<BodyPart>(part), now, level};
    return true;
  }
  static constexpr double kRepeatHitSeconds = 0.25;
  struct RecentHit {
    Ref<BodyPart> part;
    double at;
    int level;
  };
  int count = 0;
  std::vector<Ref<GameObject>> debris;
  std::vector<RecentHit> recentHits;
};

// Debris thrown by blasts that is still about, at most: a heap of explosives going off
// together throws no more, so the pieces never pile up into a heap that stalls the physics.
constexpr int kMostDebrisAbout = 60;

// A body the blast reaches, at the distance of its nearest collider.
struct Reached {
  Rigidbody2D* body;
  float distance;
  Vec2 point;  // its nearest point to the centre
};

std::vector<Reached> BodiesWithin(Scene& scene, Vec2 at, float radius, GameObject* source) {
  std::vector<Reached> out;
  for (Collider2D* c : PhysicsWorld::Of(scene).OverlapCircleAll(at, radius)) {
    if (c->isTrigger()) continue;
    Rigidbody2D* rb = c->attachedRigidbody();
    if (!rb || rb->bodyType() != BodyType::Dynamic || rb->gameObject()->isDestroying()) continue;
    if (source && Deletion::IsInside(rb->gameObject(), source)) continue;
    Vec2 p = c->ClosestPoint(at);
    float d = Vec2::Distance(p, at);
    if (d > radius) continue;
    auto it = std::find_if(out.begin(), out.end(), [rb](const Reached& r) { return r.body == rb; });
    if (it == out.end()) out.push_back({rb, d, p});
    else if (d < it->distance) *it = {rb, d, p};
  }
  return out;
}

// The mass of the whole thing a body belongs to: every dynamic body under its top-level
// object (a person's parts, a car and its wheels, planks welded into a construction). A blast
// throws a thing as a whole, so a person's sixteen light parts fly as one person, not as
// sixteen feathers, and a crate is thrown as hard as its own weight allows.
class ThingMasses {
 public:
  explicit ThingMasses(GameObject* source) : source_(source) {}
  float Of(Rigidbody2D* body) {
    const Transform* top = body->transform()->root();
    auto it = std::find_if(known_.begin(), known_.end(), [top](const auto& k) { return k.first == top; });
    if (it != known_.end()) return it->second;
    float mass = 0;
    for (Rigidbody2D* rb : top->gameObject()->GetComponentsInChildren<Rigidbody2D>())
      if (rb->bodyType() == BodyType::Dynamic && !rb->gameObject()->isDestroying() &&
          !(source_ && Deletion::IsInside(rb->gameObject(), source_)))
        mass += std::max(0.0f, rb->mass());
    // The body itself always counts, whatever the lookup missed.
    mass = std::max(mass, body->mass());
    known_.emplace_back(top, mass);
    return mass;
  }

 private:
  GameObject* source_;
  std::vector<std::pair<const Transform*, float>> known_;
};

// A limb here: a part on a working joint to the rest of the body whose bone can break
// (arms and legs; not the torso nor the head).
bool IsLimbToTearOff(BodyPart* part) {
  if (!part || part->IsTornOff || !part->isBreakable()) return false;
  HingeJoint2D* j = part->hingeJoint();
  return j && j->enabled() && j->connectedBody();
}

void TearOffLimb(Scene& scene, BodyPart* part) {
  HingeJoint2D* j = part->hingeJoint();
  part->TearOff();
  // Torn off by the blast as if the joint had broken under it: the limb flies free.
  if (j) {
    j->SetEnabled(false);
    scene.Destroy(j);
  }
}

void ShakeView(Vec2 at, const ExplosionDef& def) {
  CameraFollow* follow = CameraFollow::Instance();
  OrthoCamera* cam = follow ? follow->camera() : nullptr;
  if (!cam || OptionValues::ExplosionCameraShake <= 0) return;
  // As strong on screen at any zoom; weaker the further the blast is from the middle of the
  // view, nothing from three heights of the view away.
  float half = cam->orthographicSize;
  float away = Vec2::Distance(at, cam->transform()->position().xy());
  float near = mathf::Clamp01(1 - away / (3 * half));
  follow->Shake(def._shake * OptionValues::ExplosionCameraShake * near * half / 5, def._shakeSeconds);
}

int ThrowDebris(Scene& scene, Vec2 at, const ExplosionDef& def) {
  int thrown = 0;
  if (def._debris.empty()) return 0;
  ExplosionLog& log = scene.Service<ExplosionLog>();
  const int count = std::min(def._debrisCount, kMostDebrisAbout - log.DebrisAbout());
  for (int i = 0; i < count; ++i) {
    GameObject* tmpl = def._debris[static_cast<size_t>(i) % def._debris.size()].get();
    if (!tmpl) continue;
    // Mostly up and out: a blast on the ground throws little into it.
    float angle = Random::Range(10.0f, 170.0f) * kDeg2Rad;
    if (Random::Range(0, 4) == 0) angle = Random::Range(0.0f, 360.0f) * kDeg2Rad;
    Vec2 dir{std::cos(angle), std::sin(angle)};
    Vec2 p = at + dir * 0.12f;
    GameObject* piece = scene.Instantiate(tmpl, {p.x, p.y, 0}, Random::Range(0.0f, 360.0f));
    if (!piece) continue;
    if (auto* rb = piece->GetComponent<Rigidbody2D>()) {
      rb->SetVelocity(dir * Random::Range(def._debrisSpeedMin, def._debrisSpeedMax));
      rb->SetAngularVelocity(Random::Range(-900.0f, 900.0f));
    }
    log.debris.emplace_back(piece);
    ++thrown;
  }
  return thrown;
}

}  // namespace

int Explosion::Level(float distance, float radius) {
  if (!(radius > 0) || !(distance <= radius)) return 0;
  if (distance <= radius / 3) return 3;
  if (distance <= radius * 2 / 3) return 2;
  return 1;
}

float Explosion::Falloff(float distance, float radius) {
  if (!(radius > 0) || !std::isfinite(distance)) return 0;
  return mathf::Clamp01(1 - distance / radius);
}

int Explosion::CountIn(const Scene& scene) {
  const ExplosionLog* log = scene.FindService<ExplosionLog>();
  return log ? log->count : 0;
}

BlastReport Explosion::Blast(Scene& scene, Vec2 at, const ExplosionDef& def, GameObject* source) {
  BlastReport report;
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return report;
  const float radius = def._radius;
  std::vector<Reached> reached = radius > 0 ? BodiesWithin(scene, at, radius, source) : std::vector<Reached>{};

  // Limbs right beside it come off first, so the push below throws them on their own: each
  // at the highest of its segments within reach (a leg at the thigh, with shin and foot).
  std::vector<BodyPart*> tornNow;
  for (const Reached& r : reached) {
    BodyPart* part = r.body->GetComponent<BodyPart>();
    if (r.distance <= def._tearOffRadius && IsLimbToTearOff(part)) tornNow.push_back(part);
  }
  const std::vector<BodyPart*> inReach = tornNow;
  auto tornWithItsParent = [&](BodyPart* part) {
    Rigidbody2D* parent = part->hingeJoint()->connectedBody();
    BodyPart* above = parent ? parent->GetComponent<BodyPart>() : nullptr;
    return std::find(inReach.begin(), inReach.end(), above) != inReach.end();
  };
  std::erase_if(tornNow, tornWithItsParent);
  for (BodyPart* part : tornNow) TearOffLimb(scene, part);
  report.limbsTornOff = static_cast<int>(tornNow.size());

  // Every body part it reaches takes a hit graded by distance; the nearest are wounded.
  ExplosionLog& log = scene.Service<ExplosionLog>();
  for (const Reached& r : reached) {
    BodyPart* part = r.body->GetComponent<BodyPart>();
    if (!part) continue;
    int level = Level(r.distance, radius);
    if (!log.HitsAnew(part, level)) continue;
    if (LayerDisclosure* layers = part->GetComponent<LayerDisclosure>()) layers->Disclose(level, r.point);
    else part->Hit(level, r.point);
    ++report.partsHit;
    // One wound a part: blasts that follow hurt it more, but open no further streams.
    bool wounded = part->openWoundsCount() > 0 || std::find(tornNow.begin(), tornNow.end(), part) != tornNow.end();
    if (r.distance <= def._woundRadius && !wounded) {
      part->AddOpenWound(part->gameObject(), r.point);
      ++report.woundsOpened;
    }
  }

  // Away from the centre, falling off with distance; each body changes speed by what its
  // whole thing weighs, and pays for it with its own mass.
  ThingMasses things(source);
  for (const Reached& r : reached) {
    float share = Falloff(r.distance, radius);
    if (share <= 0) continue;
    Vec2 away = (r.body->worldCenterOfMass() - at).Normalized();
    if (away.SqrMagnitude() == 0) away = {0, 1};
    Vec2 dir = (away + Vec2{0, def._lift}).Normalized();
    const float mass = std::max(0.0f, r.body->mass());
    const Vec2 before = r.body->velocity();
    Vec2 after = before + dir * (def._force * share / std::sqrt(std::max(things.Of(r.body), 1e-6f)));
    const float cap = std::max(def._maxSpeed, before.Magnitude());
    if (after.Magnitude() > cap) after = after.Normalized() * cap;
    r.body->AddForce((after - before) * mass, ForceMode2D::Impulse);
    ++report.bodiesPushed;
  }

  // Other explosives in reach go off a moment later, the nearer ones first.
  for (const Reached& r : reached) {
    Explosive* other = r.body->GetComponent<Explosive>();
    if (!other || other->hasExploded()) continue;
    other->SetOff(def._chainDelay + def._chainDelayPerUnit * r.distance);
    ++report.explosivesSetOff;
  }

  if (GameObject* effect = def._effect.get()) scene.Instantiate(effect, {at.x, at.y, 0}, 0);
  report.debrisThrown = ThrowDebris(scene, at, def);
  if (Audio* audio = Audio::Instance) audio->MakeRandomlyPickedSound(def._sounds, at, nullptr, 1, 128, false);
  ShakeView(at, def);
  ++log.count;
  return report;
}
