#include "objects/penetrative.h"

#include <cmath>

#include <algorithm>
#include <string>

#include "creatures/body_part.h"
#include "creatures/human.h"
#include "objects/audio.h"
#include "platform/core/core.h"
#include "platform/render/render.h"

using namespace ry;

void Penetrative::Awake() {
  _rigidBody = GetComponentInChildren<Rigidbody2D>();
  _collider = GetComponentInChildren<BoxCollider2D>();
  if (!_collider)
    Log::Warning("\"" + name() + "\" has a Penetrative but no box collider to pierce with, so it never sticks; give "
                 "its tip a BoxCollider2D.");
}

void Penetrative::Start() {
  _sortingGroup = GetComponent<SortingGroup>();
  if (SortingGroup* g = _sortingGroup.get()) _initialSortingOrder = g->sortingOrder;
}

Human* Penetrative::penetratedHuman() const { return _penetratedHuman.get(); }
BodyPart* Penetrative::penetratedBodyPart() const { return _penetratedBodyPart.get(); }

bool Penetrative::IsMirrored() const { return !(transform()->lossyScale().x > 0); }

Vec2 Penetrative::Direction() const {
  Vec2 d = transform()->right();
  return IsMirrored() ? d * -1.0f : d;
}

float Penetrative::TipAngle(const Collision2D& collision) const {
  if (IsStuck()) return -1;
  if (!_collider || collision.self != _collider.get()) return -1;
  Rigidbody2D* other = collision.otherBody;
  if (!other || !other->gameObject()->CompareTag("Creature")) return -1;
  if (collision.contactCount() == 0) return -1;
  // The normal points out of the body toward the blade: head-on is 180 degrees.
  return Vec2::Angle(Direction(), collision.GetContact(0).normal);
}

bool Penetrative::Pierces(const Collision2D& collision) const {
  if (IsStuck()) {
    // In what it is stuck in, or in the person: parts touched as it went in.
    Collider2D* other = collision.other;
    if (!other) return false;
    Human* h = _penetratedHuman.get();
    return other == _penetratedCollider.get() || (h && other->GetComponentInParent<Human>() == h);
  }
  return TipAngle(collision) >= 180 - AngleToPenetrate && collision.relativeVelocity.SqrMagnitude() > MagnitudeToPenetrate;
}

// The piercing test: its own tip, a person's body, nearly head-on and fast enough.
void Penetrative::OnCollisionEnter2D(const Collision2D& collision) {
  float angle = TipAngle(collision);
  if (angle < 0) return;
  if (Log::IsDevelopmentBuild()) {
    Log::DevDebug("Magnitude: " + std::to_string(_rigidBody ? _rigidBody->velocity().SqrMagnitude() : 0.0f));
    Log::DevDebug("Angle: " + std::to_string(angle));
    if (angle >= 180 - AngleToPenetrate)
      Log::DevDebug("Relative Velocity Magnitude: " + std::to_string(collision.relativeVelocity.SqrMagnitude()));
  }
  if (Pierces(collision)) Penetrate(collision);
}

void Penetrative::Penetrate(const Collision2D& collision) {
  Collider2D* pierced = collision.other;
  Vec2 contact = collision.GetContact(0).point;
  Vec2 woundAt = pierced->ClosestPoint(contact);
  if (BodyPart* part = Stick(pierced, collision.otherBody)) part->AddOpenWound(part->gameObject(), woundAt);
  // The collision stopped the blade at the skin; it goes on in with the speed it came at,
  // and the brake stops it inside.
  if (Rigidbody2D* rb = _rigidBody.get()) rb->SetVelocity(_velocityBeforeStep);
  if (Audio* audio = Audio::Instance) audio->MakeSound(_penetrateSound, woundAt, nullptr, 1, 128, false);
}

void Penetrative::StickInto(Collider2D* pierced, float depth) {
  Rigidbody2D* body = pierced ? pierced->attachedRigidbody() : nullptr;
  if (!body || IsStuck()) return;
  Stick(pierced, body);
  // Where it went in lies `depth` back along the slider from where it is now.
  if (SliderJoint2D* joint = _sliderJoint.get()) {
    const float a = (_rigidBody ? _rigidBody->rotation() : transform()->rotation()) * kDeg2Rad;
    const Vec2 entry = transform()->position().xy() + Vec2{std::cos(a), std::sin(a)} * depth;
    joint->SetAutoConfigureConnectedAnchor(false);
    joint->SetConnectedAnchor(body->transform()->InverseTransformPoint({entry.x, entry.y, 0}).xy());
  }
}

BodyPart* Penetrative::Stick(Collider2D* pierced, Rigidbody2D* body) {
  _penetratedCollider = pierced;
  if (Human* h = pierced->GetComponentInParent<Human>()) {
    _penetratedHuman = h;
    h->IgnoreCollisionWith(gameObject());
  }
  BodyPart* part = pierced->GetComponentInParent<BodyPart>();
  _penetratedBodyPart = part;
  // Stuck in the part: it moves with it and goes when the part is deleted.
  GameObject* holder = part ? part->gameObject() : body->gameObject();
  _parentBeforePenetration = transform()->parent() ? transform()->parent()->gameObject() : nullptr;
  transform()->SetParent(holder->transform(), true);
  if (SortingGroup* g = _sortingGroup.get())
    if (auto* skin = holder->GetComponentInChildren<SpriteRenderer>()) g->sortingOrder = skin->sortingOrder - 10;
  AddSliderJoint(body);
  _wasMirrored = IsMirrored();
  return part;
}

void Penetrative::AddSliderJoint(Rigidbody2D* connected) {
  auto* joint = gameObject()->AddComponent<SliderJoint2D>();
  joint->SetConnectedBody(connected);
  joint->SetAnchor({0, 0});
  // Where it went in, kept as a point of the part: turning the person round mirrors the part
  // and that point with it, so the blade keeps its depth.
  joint->SetAutoConfigureConnectedAnchor(false);
  joint->SetConnectedAnchor(connected->transform()->InverseTransformPoint(transform()->position()).xy());
  JointMotor2D motor = joint->motor();
  motor.maxMotorTorque = SliderJointMotorStartTorque;
  joint->SetMotor(motor);
  joint->SetUseMotor(true);
  _sliderJoint = joint;
}

// The grip grows from the start force to the full one over its first moments in the body.
void Penetrative::FixedUpdate() {
  SliderJoint2D* joint = _sliderJoint.get();
  if (!joint) {
    if (Rigidbody2D* rb = _rigidBody.get()) _velocityBeforeStep = rb->velocity();
    return;
  }
  FollowTurn();
  if (!_passingThrough.empty()) CollideAgainWithWhatItIsClearOf(false);
  JointMotor2D motor = joint->motor();
  motor.maxMotorTorque = mathf::MoveTowards(motor.maxMotorTorque, SliderJointMotorMaxTorque,
                                            SliderJointMotorMaxTorqueChangeSpeed * Time::fixedDeltaTime());
  joint->SetMotor(motor);
}

void Penetrative::FollowTurn() {
  const bool mirrored = IsMirrored();
  if (mirrored == _wasMirrored || !_sliderJoint) return;
  _wasMirrored = mirrored;
  // The joint still holds it as it lay before the turn until the world rebuilds it for the
  // mirrored placement: done now, so that what is read next is the rebuilt joint.
  PhysicsWorld& world = PhysicsWorld::Of(scene());
  world.Sync();
  // The turn mirrors the person about its hips, which can put the blade into what lies
  // beside the person (the ground under one lying down). Pushed out of that, it would slide
  // out of the person; it passes through it instead until it is clear of it.
  for (Collider2D* mine : GetComponentsInChildren<Collider2D>())
    for (Collider2D* theirs : mine->OverlapCollider())
      if (theirs->attachedRigidbody() != _rigidBody.get() && !world.GetIgnoreCollision(mine, theirs)) {
        world.IgnoreCollision(mine, theirs);
        _passingThrough.push_back({mine, theirs});
      }
}

void Penetrative::CollideAgainWithWhatItIsClearOf(bool all) {
  PhysicsWorld& world = PhysicsWorld::Of(scene());
  std::erase_if(_passingThrough, [&](const PassingThrough& p) {
    Collider2D* mine = p.mine.get();
    Collider2D* theirs = p.theirs.get();
    if (!mine || !theirs) return true;
    if (!all) {
      const std::vector<Collider2D*> overlapping = mine->OverlapCollider();
      if (std::find(overlapping.begin(), overlapping.end(), theirs) != overlapping.end()) return false;
    }
    world.IgnoreCollision(mine, theirs, false);
    return true;
  });
}

// The release test: it comes out once it has slid back past its entry or on through the
// part by more than its own length.
void Penetrative::Update() {
  if (!IsStuck()) return;
  SliderJoint2D* joint = _sliderJoint.get();
  BoxCollider2D* blade = _collider.get();
  if (!joint || !blade) {
    Release();
    return;
  }
  FollowTurn();
  float t = joint->jointTranslation();
  float w = blade->size().x;
  // The joint's reading at the entry point itself wavers by float noise around 0.
  constexpr float kNoise = 1e-4f;
  bool inside = IsMirrored() ? (-kNoise <= t && t <= w) : (-w <= t && t <= kNoise);
  if (!inside) Release();
}

void Penetrative::Release() {
  if (SliderJoint2D* joint = _sliderJoint.get()) {
    joint->SetEnabled(false);  // lets go at once; the component goes at the end of the frame
    scene().Destroy(joint);
  }
  _sliderJoint.Reset();
  if (Audio* audio = Audio::Instance) {
    Vec2 tip = _collider ? _collider->bounds().center() : transform()->position().xy();
    audio->MakeSound(_pullOutSound, tip, gameObject(), 1, 128, false);
  }
  if (Human* h = _penetratedHuman.get()) h->UnIgnoreCollisionWith(gameObject());
  CollideAgainWithWhatItIsClearOf(true);
  _penetratedHuman.Reset();
  _penetratedCollider.Reset();
  _penetratedBodyPart.Reset();
  // Back where it was before: the top of the scene, or the hand that held it.
  GameObject* back = _parentBeforePenetration.get();
  transform()->SetParent(back && back->activeInHierarchy() ? back->transform() : nullptr, true);
  _parentBeforePenetration.Reset();
  if (SortingGroup* g = _sortingGroup.get()) g->sortingOrder = _initialSortingOrder;
}
