#include "objects/blood.h"

#include "creatures/body_part.h"
#include "objects/splatter.h"
#include "options/option_values.h"
#include "platform/core/core.h"

using namespace ry;

namespace {

// The callback a stream leaves with its body part; found again by its stream.
struct StopStream {
  Blood* blood;
  void operator()() const { blood->StopBleeding(); }
};

}  // namespace

void Blood::Awake() {
  _particleSystem = GetComponent<ParticleSystem>();
  _hingeJointBreaker = GetComponentInParent<BodyPart>();
  _subscribed = false;  // a copy of a live stream has not subscribed yet
  collisionEvents.clear();
  collisionEvents.reserve(16);
}

void Blood::OnEnable() { Subscribe(true); }
void Blood::OnDisable() { Subscribe(false); }

void Blood::Subscribe(bool on) {
  BodyPart* part = _hingeJointBreaker.get();
  if (!part || on == _subscribed) return;
  if (on) {
    part->OnBloodEnded.push_back(StopStream{this});
  } else {
    std::erase_if(part->OnBloodEnded, [this](const std::function<void()>& f) {
      const StopStream* s = f.target<StopStream>();
      return s && s->blood == this;
    });
  }
  _subscribed = on;
}

void Blood::StopBleeding() {
  if (ParticleSystem* ps = _particleSystem.get()) ps->Stop();
}

// A one-off burst goes once its last drop has landed.
void Blood::Update() {
  ParticleSystem* ps = _particleSystem.get();
  if (ps && !ps->looping && !ps->isPlaying() && !gameObject()->isDestroying()) scene().Destroy(gameObject());
}

void Blood::OnParticleCollision(GameObject* other) {
  ParticleSystem* ps = _particleSystem.get();
  if (!ps || !other || _splats.empty()) return;
  if (ps->GetCollisionEvents(other, collisionEvents) == 0) return;
  // Only the object struck: a Splatter on one of its parents does not take the drop.
  Splatter* splatter = other->GetComponent<Splatter>();
  for (const ParticleCollisionEvent& e : collisionEvents) {
    if (Random::Range(0.1f, 100.0f) > OptionValues::StainFromPerDropChance) continue;
    if (!splatter) continue;
    int i = Random::Range(0, static_cast<int>(_splats.size()));
    splatter->AddSplat(_splats[static_cast<size_t>(i)].get(), e.intersection);
  }
}
