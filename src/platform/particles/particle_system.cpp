/*
 * Runs a particle emitter on the CPU. Update turns elapsed time into new particles through Emit,
 * then calls Simulate, Report and UpdateQuads in that order: motion and hits, then collision
 * callbacks, then the quads that the SpriteRenderer draws. Simulate only gathers hits in hits_;
 * Report moves them to reporting_ and calls the receivers, so a callback may emit or clear
 * particles without upsetting the loop over particles_. playing_ governs emission alone, so
 * particles in flight move on after it turns false.
 */
#include "platform/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"

namespace ry {

// Equal ends draw no random number, so a fixed setting leaves the random sequence untouched.
float MinMaxFloat::Sample() const { return min == max ? min : Random::Range(min, max); }

ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Component(o),
      duration(o.duration),
      looping(o.looping),
      playOnAwake(o.playOnAwake),
      startLifetime(o.startLifetime),
      startSpeed(o.startSpeed),
      startSize(o.startSize),
      startRotation(o.startRotation),
      startColor(o.startColor),
      startColorMax(o.startColorMax),
      gravityModifier(o.gravityModifier),
      maxParticles(o.maxParticles),
      rateOverTime(o.rateOverTime),
      bursts(o.bursts),
      coneAngle(o.coneAngle),
      radius(o.radius),
      colorOverLifetime(o.colorOverLifetime),
      endSizeMultiplier(o.endSizeMultiplier),
      collisionEnabled(o.collisionEnabled),
      collidesWith(o.collidesWith),
      bounce(o.bounce),
      lifetimeLoss(o.lifetimeLoss),
      sendCollisionMessages(o.sendCollisionMessages) {}

void ParticleSystem::Awake() {
  renderer_ = GetComponent<SpriteRenderer>();
  if (!renderer_) {
    renderer_ = gameObject()->AddComponent<SpriteRenderer>();
    renderer_->sprite = Sprites::Square();
  }
  renderer_->useWorldQuads = true;
  if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
  if (renderer_) renderer_->useWorldQuads = true;
}

// playing_ and the cycle's clock stay as they are: an emitter disabled while playing later resumes
// at the same point of its cycle, without its old particles.
void ParticleSystem::OnDisable() {
  particles_.clear();
  if (renderer_) renderer_->worldQuads.clear();
}

// While already emitting this changes nothing; after a stop or a finished cycle it starts again
// from time zero.
void ParticleSystem::Play() {
  if (!playing_) {
    cycleTime_ = 0;
    emitCarry_ = 0;
    nextBurst_ = 0;
  }
  playing_ = true;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() {
  particles_.clear();
  if (renderer_) renderer_->worldQuads.clear();
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Transform* t = transform();
  Particle p;
  Vec2 origin = t->position().xy();
  if (radius > 0) {
    // The square root spreads the starts evenly over the disc: half the radius encloses a quarter
    // of the area, and a random value of 0.25 gives just that half.
    float a = Random::Range(0.0f, 360.0f) * kDeg2Rad, r = radius * std::sqrt(Random::Value());
    origin += Vec2{std::cos(a), std::sin(a)} * r;
  }
  float mirror = t->lossyScale().x < 0 ? -1.0f : 1.0f;
  float angle = t->WorldAngle() + Random::Range(-coneAngle * 0.5f, coneAngle * 0.5f);
  Vec2 dir{std::cos(angle * kDeg2Rad) * mirror, std::sin(angle * kDeg2Rad) * mirror};
  p.position = origin;
  p.velocity = dir * startSpeed.Sample();
  // The floor keeps age / lifetime in UpdateQuads from dividing by zero.
  p.lifetime = std::max(0.001f, startLifetime.Sample());
  p.size = startSize.Sample();
  p.rotation = startRotation.Sample();
  // One k serves the four channels, so the colour lies on the straight line between the two ends.
  float k = Random::Value();
  p.color = {startColor.r + (startColorMax.r - startColor.r) * k, startColor.g + (startColorMax.g - startColor.g) * k,
             startColor.b + (startColorMax.b - startColor.b) * k, startColor.a + (startColorMax.a - startColor.a) * k};
  particles_.push_back(p);
}

void ParticleSystem::Update() {
  float dt = Time::deltaTime();
  if (dt <= 0) return;  // time stands still: so do the particles
  if (playing_) {
    float before = cycleTime_;
    cycleTime_ += dt;
    // The fraction carries over between frames: at 10 per second and 0.016 s a frame the carry
    // reaches 1.12 in the seventh frame, which emits one particle and keeps 0.12.
    emitCarry_ += rateOverTime * dt;
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
    for (; nextBurst_ < bursts.size(); ++nextBurst_) {
      // Stops at the first burst still to come, so bursts must be sorted by time.
      if (bursts[nextBurst_].time > cycleTime_) break;
      if (bursts[nextBurst_].time >= before || before == 0) Emit(bursts[nextBurst_].count);
    }
    if (cycleTime_ >= duration) {
      if (looping) {
        cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
        nextBurst_ = 0;
      } else {
        playing_ = false;
      }
    }
  }
  Simulate(dt);
  Report();
  UpdateQuads();
}

void ParticleSystem::Simulate(float dt) {
  PhysicsWorld* world = collisionEnabled ? &PhysicsWorld::Of(scene()) : nullptr;
  Vec2 g = (world ? world->gravity() : PhysicsWorld::Of(scene()).gravity()) * gravityModifier;
  // Survivors are packed towards the front in their old order; w never passes i, so no unread
  // particle is overwritten.
  size_t w = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += g * dt;
    Vec2 step = p.velocity * dt;
    float len = step.Magnitude();
    bool dead = false;
    if (world && len > 1e-6f) {
      // The ray covers the whole step, so a fast particle cannot jump over a thin collider between
      // two frames.
      RaycastHit2D hit = world->Raycast(p.position, step, len, collidesWith, QueryTriggers::Ignore);
      if (hit) {
        HitsOn(hit.collider->gameObject()).push_back({hit.point, hit.normal, p.velocity, hit.collider});
        Vec2 n = hit.normal;
        // Mirrors the velocity about the surface and scales it: (3, -4) on a floor with normal (0,
        // 1) becomes (3, 4), and with bounce 0.5 (1.5, 2).
        p.velocity = (p.velocity - n * (2 * Vec2::Dot(p.velocity, n))) * bounce;
        // Set slightly off the surface so that the next ray does not start on it; the rest of this
        // step is dropped.
        p.position = hit.point + n * 0.002f;
        p.age += lifetimeLoss * p.lifetime;
        dead = p.age >= p.lifetime;
      } else {
        p.position += step;
      }
    } else {
      p.position += step;
    }
    if (!dead) particles_[w++] = p;
  }
  particles_.resize(w);
}

std::vector<ParticleCollisionEvent>& ParticleSystem::HitsOn(GameObject* go) {
  // Searched from the back, where the object hit last was added. The returned reference holds only
  // until another object is added to hits_.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it)
    if (it->first == go) return it->second;
  return hits_.emplace_back(go, std::vector<ParticleCollisionEvent>{}).second;
}

// One OnParticleCollision per object hit, while its events can be fetched.
void ParticleSystem::Report() {
  if (hits_.empty()) return;
  reporting_.clear();
  // Held by Ref from here on, since a callback may destroy an object whose turn is still to come.
  for (auto& [go, events] : hits_) reporting_.emplace_back(Ref<GameObject>(go), std::move(events));
  hits_.clear();
  if (!sendCollisionMessages) return;
  std::vector<Ref<Component>> receivers;
  // A snapshot, because a callback may add or remove components while the loop below runs.
  for (auto& c : gameObject()->components()) receivers.emplace_back(c.get());
  for (auto& [ref, events] : reporting_) {
    GameObject* other = ref.get();
    if (!other) continue;
    current_ = &events;
    currentObject_ = other;
    for (auto& rc : receivers)
      if (Component* c = rc.get(); c && c->isActiveAndEnabled()) c->OnParticleCollision(other);
  }
  current_ = nullptr;
  currentObject_ = nullptr;
}

int ParticleSystem::GetCollisionEvents(GameObject* other, std::vector<ParticleCollisionEvent>& out) const {
  out.clear();
  if (current_ && other == currentObject_) {
    out = *current_;
  } else {
    for (auto& [ref, events] : reporting_)
      if (ref.get() == other) out = events;
  }
  return static_cast<int>(out.size());
}

// Blends linearly between the two keys around t, so keys must be in ascending order; outside them
// the end colours hold. With alpha 1 at 0 and 0 at 1, t = 0.25 gives 0.75.
Color ParticleSystem::ColorAt(float t) const {
  if (colorOverLifetime.empty()) return {1, 1, 1, 1};
  if (t <= colorOverLifetime.front().first) return colorOverLifetime.front().second;
  for (size_t i = 1; i < colorOverLifetime.size(); ++i) {
    auto& [t1, c1] = colorOverLifetime[i];
    if (t <= t1) {
      auto& [t0, c0] = colorOverLifetime[i - 1];
      float k = t1 > t0 ? (t - t0) / (t1 - t0) : 1;
      return {c0.r + (c1.r - c0.r) * k, c0.g + (c1.g - c0.g) * k, c0.b + (c1.b - c0.b) * k, c0.a + (c1.a - c0.a) * k};
    }
  }
  return colorOverLifetime.back().second;
}

void ParticleSystem::UpdateQuads() {
  if (!renderer_) return;
  auto& quads = renderer_->worldQuads;
  quads.resize(particles_.size());
  for (size_t i = 0; i < particles_.size(); ++i) {
    const Particle& p = particles_[i];
    float t = p.age / p.lifetime;
    float s = p.size * (1 + (endSizeMultiplier - 1) * t);
    Color k = ColorAt(t);
    Color c{p.color.r * k.r, p.color.g * k.g, p.color.b * k.b, p.color.a * k.a};
    float speed = p.velocity.Magnitude();
    if (velocityStretch > 0 && speed > 1e-4f) {
      // With velocityStretch 0.1 and maxStretch 4, speed 20 draws three times the size, while
      // speed 50 would give six and is held at four.
      float length = s * std::min(1 + velocityStretch * speed, std::max(1.0f, maxStretch));
      quads[i] = {p.position, {length, s}, std::atan2(p.velocity.y, p.velocity.x) * 57.29578f, c};
    } else {
      quads[i] = {p.position, {s, s}, p.rotation, c};
    }
  }
}

}  // namespace ry
