// A pointed object that pierces people: when its tip meets a body part fast enough and
// nearly head-on it opens a wound, sinks in along its own axis against a braking motor and
// stays stuck, passing through the rest of that person, until it slides out on its own or
// is pulled out. Stuck, it moves and goes with the body part, drawn just under its skin.
#pragma once
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace ry {
class AudioClip;
class SortingGroup;
}  // namespace ry

class BodyPart;
class Human;

class Penetrative : public ry::Component {
  RY_COMPONENT(Penetrative)
 public:
  // --- data, set per template
  float MagnitudeToPenetrate = 5;  // squared relative speed it must exceed, (units per second) squared
  float AngleToPenetrate = 10;     // degrees off the straight-in direction it still pierces at
  float SliderJointMotorStartTorque = 1;            // brake force as it enters
  float SliderJointMotorMaxTorque = 5;              // brake force it grows to
  float SliderJointMotorMaxTorqueChangeSpeed = 10;  // growth of the brake force per second
  std::shared_ptr<const ry::AudioClip> _penetrateSound;  // played where it enters
  std::shared_ptr<const ry::AudioClip> _pullOutSound;    // played where it comes out

  // --- interface
  bool IsStuck() const { return _penetratedCollider.get() != nullptr; }
  ry::Collider2D* penetratedCollider() const { return _penetratedCollider.get(); }
  Human* penetratedHuman() const;
  // The body part it is stuck in, or none.
  BodyPart* penetratedBodyPart() const;
  ry::SliderJoint2D* sliderJoint() const { return _sliderJoint.get(); }
  // The blade's pointing direction in the world: its x axis, reversed while it is seen
  // mirrored (its world scale x not above 0: mirrored itself, or stuck in or held by a
  // person facing left).
  ry::Vec2 Direction() const;
  // Whether `collision` drives it in: its own tip, nearly head-on and fast enough into a
  // person's body; or it already has (it is stuck in that person). A blade that also cuts
  // leaves the wound of such a strike to the piercing.
  bool Pierces(const ry::Collision2D& collision) const;
  // Lets go of what it is stuck in (it comes out as if pulled): the joint goes, the person
  // collides with it again, it is back at the top of the scene with its own draw order.
  void Release();
  // Puts it back stuck in `pierced` as it lies now, `depth` along its slider from where it
  // went in (the slider's reading then), without a new wound or a sound: a blade that was
  // stuck when the sandbox was saved.
  void StickInto(ry::Collider2D* pierced, float depth);

  // --- engine callbacks
  void Awake() override;
  void Start() override;
  void OnCollisionEnter2D(const ry::Collision2D& collision) override;
  void FixedUpdate() override;
  void Update() override;

 private:
  bool IsMirrored() const;
  // The angle in degrees between its direction and the contact normal when `collision` is
  // its own tip against a person's body while it is free; below 0 otherwise.
  float TipAngle(const ry::Collision2D& collision) const;
  void Penetrate(const ry::Collision2D& collision);
  // Stuck in `pierced` (of `body`): held by the slider, under the part, passing through the
  // person; the part it is in, if any.
  BodyPart* Stick(ry::Collider2D* pierced, ry::Rigidbody2D* body);
  void AddSliderJoint(ry::Rigidbody2D* connected);
  // Takes in a turn of the person it is stuck in since it last looked (see _wasMirrored).
  void FollowTurn();
  // Ends the passing through of the pairs now clear of each other (`all`: of every pair).
  void CollideAgainWithWhatItIsClearOf(bool all);

  ry::Ref<Human> _penetratedHuman;
  ry::Ref<ry::Collider2D> _penetratedCollider;
  ry::Ref<BodyPart> _penetratedBodyPart;
  ry::Ref<ry::GameObject> _parentBeforePenetration;  // none: the top of the scene
  ry::Ref<ry::SliderJoint2D> _sliderJoint;
  ry::Ref<ry::Rigidbody2D> _rigidBody;
  ry::Ref<ry::BoxCollider2D> _collider;
  ry::Ref<ry::SortingGroup> _sortingGroup;
  int _initialSortingOrder = 0;
  ry::Vec2 _velocityBeforeStep;  // while free: its velocity as the coming step began
  // While stuck: whether it was seen mirrored when last looked at. Turning the person round
  // mirrors it; its joint is then rebuilt for that.
  bool _wasMirrored = false;
  // Pairs of its colliders and others that a turn put it into, ignoring each other until
  // they are clear of each other (or it comes out).
  struct PassingThrough {
    ry::Ref<ry::Collider2D> mine, theirs;
  };
  std::vector<PassingThrough> _passingThrough;
};
