#include "objects/explosive.h"

#include <algorithm>

#include "creatures/hand.h"
#include "creatures/human.h"
#include "interaction/deletion.h"
#include "interaction/grabber.h"
#include "interaction/input.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"

using namespace ry;

Explosive::Explosive(const Explosive& o)
    : Item(o), _explosive(o._explosive), _isLit(o._isLit && !o._hasExploded), _fuseLeft(o._fuseLeft) {}

void Explosive::Use() {
  if (_hasExploded) return;
  // Dragged about by the grab tool, the holder does not throw (Item::Use does not stab
  // either), but the fuse is lit all the same.
  GameObject* grabbed = Grabber::GrabbedObject();
  const bool holderDragged = IsTaken() && grabbed && grabbed->GetComponentInParent<Human>() == creature();
  // Loose, it is only lit: a stab would make it leap at the pointer.
  if (IsTaken()) Item::Use();
  Light();
  if (IsTaken() && !holderDragged && _explosive._throwSpeed > 0) StartSequence(ThrowFromHand());
}

void Explosive::Light() {
  if (_isLit) return;
  _isLit = true;
  _fuseLeft = _explosive._fuseSeconds;
  if (GameObject* mark = _explosive._litMark.get()) mark->SetActive(true);
  if (Audio* audio = Audio::Instance)
    for (const Audio::Clip& clip : _explosive._lightSounds)
      audio->MakeSound(clip, transform()->position().xy(), gameObject(), 1, 128, false);
}

void Explosive::SetOff(float delay) {
  if (_hasExploded) return;
  delay = std::max(0.0f, delay);
  if (_isLit && _fuseLeft <= delay) return;
  _isLit = true;
  _fuseLeft = delay;
  if (GameObject* mark = _explosive._litMark.get()) mark->SetActive(true);
}

void Explosive::Update() {
  if (!_isLit || _hasExploded) return;
  _fuseLeft -= Time::deltaTime();
  if (_fuseLeft <= 0) Explode();
}

void Explosive::Explode() {
  if (_hasExploded || gameObject()->isDestroying()) return;
  _hasExploded = true;
  _isLit = false;
  StopAllSequences();
  Rigidbody2D* rb = _rigidBody.get();
  Vec2 at = rb ? rb->worldCenterOfMass() : transform()->position().xy();
  // Out of the hand first: the blast pushes the hand that held it, not a hand still pinned to it.
  LetGoOfHand();
  Explosion::Blast(scene(), at, _explosive._explosion, gameObject());
  Deletion::Delete(gameObject());  // the grab tool and the possess panel let go of it
}

void Explosive::OnCollisionEnter2D(const Collision2D& collision) {
  Item::OnCollisionEnter2D(collision);
  const float threshold = _explosive._magnitudeToGoOff;
  if (threshold > 0 && collision.relativeVelocity.SqrMagnitude() > threshold) SetOff(0);
}

void Explosive::LetGoOfHand() {
  if (!IsTaken()) return;
  Hand* hand = GetComponentInParent<Hand>();
  if (hand && hand->Item() == this) hand->Drop();
}

Sequence Explosive::ThrowFromHand() {
  co_await WaitSeconds(_explosive._throwAfterSeconds);
  if (!IsTaken() || _hasExploded) co_return;
  LetGoOfHand();
  Vec3 d = Input::WorldPosition() - transform()->position();
  Vec2 dir{d.x, d.y};
  float m = dir.Magnitude();
  if (m < 1e-4f) co_return;
  if (Rigidbody2D* rb = _rigidBody.get()) rb->SetVelocity(dir * (_explosive._throwSpeed / m));
}
