// A CPU particle emitter: particles fly in world space under gravity, change colour and
// size over their life, and may collide with the physics world. Each frame in which
// particles hit something, the emitter's object gets OnParticleCollision(hit object) once
// per object hit, and GetCollisionEvents tells where the particles struck it.
// Drawn through a SpriteRenderer on the same object (added when missing).
#pragma once
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {

class Collider2D;
class SpriteRenderer;

struct MinMaxFloat {
  float min = 0, max = 0;
  float Sample() const;
};

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 1;
};

struct ParticleCollisionEvent {
  Vec2 intersection;  // where the particle struck
  Vec2 normal;        // surface normal there, pointing out of the hit collider
  Vec2 velocity;      // the particle's velocity as it struck
  Collider2D* collider = nullptr;
};

struct Particle {
  Vec2 position;
  Vec2 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 0.1f;
  float rotation = 0;
  Color color;
};

class ParticleSystem : public Component {
  RY_COMPONENT(ParticleSystem)
 public:
  // --- data: main
  float duration = 5;  // seconds of one emission cycle
  bool looping = true;
  bool playOnAwake = true;
  MinMaxFloat startLifetime{1, 1};
  MinMaxFloat startSpeed{5, 5};
  MinMaxFloat startSize{0.1f, 0.1f};
  MinMaxFloat startRotation{0, 0};  // degrees
  Color startColor{1, 1, 1, 1};
  Color startColorMax{1, 1, 1, 1};  // each particle's colour lies between the two
  float gravityModifier = 1;        // times the physics world's gravity
  int maxParticles = 1000;
  // --- emission
  float rateOverTime = 10;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  // --- shape: particles start within `radius` of the object and leave along its right
  // axis (the left one when mirrored), spread over `coneAngle` degrees.
  float coneAngle = 25;
  float radius = 0;
  // --- over the lifetime: colour keys (age fraction 0..1, colour multiplied in) and size
  std::vector<std::pair<float, Color>> colorOverLifetime;
  float endSizeMultiplier = 1;
  // --- drawing: above 0, each particle is drawn along its motion (its sprite's +x axis
  // leading) and stretched to (1 + velocityStretch * speed) times its size, at most
  // maxStretch times; across it keeps its size. Liquid in flight reads so.
  float velocityStretch = 0;  // per (world unit per second)
  float maxStretch = 4;
  // --- collision with the physics world (trigger colliders are ignored)
  bool collisionEnabled = false;
  uint32_t collidesWith = Layers::kDefaultRaycast;
  float bounce = 0;        // fraction of speed kept, reflected
  float lifetimeLoss = 1;  // fraction of its lifetime a particle loses per hit (1: it dies)
  bool sendCollisionMessages = true;

  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem& o);

  // --- interface
  void Play();
  // Stops emitting; particles in flight finish their flight unless `clear`.
  void Stop(bool clear = false);
  void Clear();
  void Emit(int count);
  bool isPlaying() const { return playing_ || !particles_.empty(); }
  bool isEmitting() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // The hits on `other` (a hit collider's object) reported in this frame's
  // OnParticleCollision; fills `out` (cleared first) and returns the count.
  int GetCollisionEvents(GameObject* other, std::vector<ParticleCollisionEvent>& out) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void EmitOne();
  void Simulate(float dt);
  void Report();
  std::vector<ParticleCollisionEvent>& HitsOn(GameObject* go);
  void UpdateQuads();
  Color ColorAt(float t) const;

  // runtime (not copied)
  std::vector<Particle> particles_;
  bool playing_ = false;
  float cycleTime_ = 0;
  float emitCarry_ = 0;
  size_t nextBurst_ = 0;
  SpriteRenderer* renderer_ = nullptr;
  // By object, in the order they were first hit: reports go out the same way on every run.
  std::vector<std::pair<GameObject*, std::vector<ParticleCollisionEvent>>> hits_;
  std::vector<std::pair<Ref<GameObject>, std::vector<ParticleCollisionEvent>>> reporting_;
  const std::vector<ParticleCollisionEvent>* current_ = nullptr;
  GameObject* currentObject_ = nullptr;
};

}  // namespace ry
