// A ragdoll person: shares its blood among its body parts, keeps its invisible pose
// skeleton laid on its torso and upright on the ground, cycles poses, turns round and dies.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "creatures/body_part.h"
#include "creatures/ragdoll_support.h"
#include "platform/anim/animation_curve.h"
#include "platform/anim/animator.h"
#include "platform/core/bounds.h"
#include "platform/core/callbacks.h"
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"

class Arm;

// What a person's template decides about the whole person, handed over once.
struct HumanDef {
  bool _turnOnStart = false;  // face left from the start
  ry::Ref<ry::GameObject> Head;
  float _influenceChangeSpeed = 1;  // per second: how fast a part's pose strength changes
  ry::Ref<ry::GameObject> _pose;    // root of the pose skeleton
  ry::Ref<BodyPart> _hipsJointBreaker;
  ry::Ref<BodyPart> _navelJointBreaker;
  ry::Ref<BodyPart> _chestJointBreaker;
  ry::Ref<RotateToSurface> _frontFoot, _backFoot, _frontHand, _backHand;  // the contact sensors
  ry::AnimationCurve _rotationTowardsPoseCurve;  // uprighting progress -> speed factor
  float _poseProgressIncreaseMultiplier = 10;
  float _poseProgressDecreaseMultiplier = 10;
  uint32_t _stabilizerLayerMask = ry::Layers::kDefaultRaycast;
  float _stabilizerRayDistance = 1.5f;
  float _surfaceAngleLimit = 35;     // degrees
  float _poseRotationSpeed = 10000;  // degrees per frame at curve value 1
  ry::Ref<ry::GameObject> BloodTemplate;     // the stream an open wound places
  ry::Ref<ry::GameObject> PopBloodTemplate;  // the burst of a hit or wound
};

class Human : public ry::Component {
  RY_COMPONENT(Human)
 public:
  Human() = default;
  explicit Human(HumanDef def) : _def(std::move(def)) {}

  ry::Callbacks<> HasDied;  // raised once, when the person dies
  bool IsDead = false;
  bool IsGrabbedByTool = false;
  std::vector<ry::Ref<Human>> CreaturesGrabbedBy;  // the persons whose hands hold this one
  std::vector<ry::Ref<Arm>> Arms;                  // every arm below the root
  float PoseInfluence = 0.5f;
  float CurrentBlood = 0;
  bool IsTurnedToLeft = false;
  std::vector<ry::Ref<BodyPart>> ConnectedBodyParts;  // the parts still attached

  // --- template data
  const HumanDef& definition() const { return _def; }
  ry::GameObject* Head() const { return _def.Head.get(); }
  ry::GameObject* pose() const { return _def._pose.get(); }
  BodyPart* hips() const { return _def._hipsJointBreaker.get(); }
  BodyPart* navel() const { return _def._navelJointBreaker.get(); }
  BodyPart* chest() const { return _def._chestJointBreaker.get(); }
  RotateToSurface* frontFoot() const { return _def._frontFoot.get(); }
  RotateToSurface* backFoot() const { return _def._backFoot.get(); }
  RotateToSurface* frontHand() const { return _def._frontHand.get(); }
  RotateToSurface* backHand() const { return _def._backHand.get(); }
  float influenceChangeSpeed() const { return _def._influenceChangeSpeed; }
  ry::GameObject* bloodTemplate() const { return _def.BloodTemplate.get(); }
  ry::GameObject* popBloodTemplate() const { return _def.PopBloodTemplate.get(); }

  // --- held by other persons' hands (no duplicates; a holder that is gone is dropped)
  void AddGrabbedBy(Human* holder);
  void RemoveGrabbedBy(const Human* holder);

  // --- contact sensors
  bool BothFeetTouch() const;
  bool AnySensorTouches() const;

  // A person put down inside something (a crate, another person) is shoved out of it by the
  // physics, which can bend its joints far past their limits: its bones do not break while
  // that lasts, and a moment after. Never for a person put down in the clear, so a fall
  // breaks bones exactly as hard as ever.
  bool IsBeingPushedOut();

  // People put down overlapping each other (placed shoulder to shoulder, or dropped where
  // another still is) pass through each other until they have come apart: shoved apart part
  // by part they would hook their limbs round each other's and hang on each other at a lean.
  // Once apart they collide as ever. The people this one still passes through:
  std::vector<Human*> peoplePassedThrough() const;

  // The person's full amount of blood (the sum of the parts' shares).
  float initialAmountOfBlood() const { return _initialAmountOfBlood; }

  void Die();
  void Flip();
  void PlayPose(const std::string& stateName);
  void NextPose();
  void PreviousPose();
  bool HasEmptyPose() const;
  void IgnoreCollisionWith(ry::GameObject* other);
  void UnIgnoreCollisionWith(ry::GameObject* other);
  // Takes a part off the list of attached parts (a tear-off cuts it off from the head).
  void Disconnect(const BodyPart* part);

  const std::vector<std::string>& poseNames() const { return _animatorStatesNames; }
  int currentPoseIndex() const { return currentStateIndex; }
  std::string currentPoseName() const;
  float rotationTowardsPoseProgress() const { return _rotationTowardsPoseProgress; }
  ry::Animator* animator() const { return _animator.get(); }

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void HealAllBones();
  ry::GameObject* GetTorsoTransformThatIsNotTornOff() const;
  void ShareBlood();
  void LayPoseOnTorso(ry::GameObject* torso, float dt);
  float DeepestPenetration() const;
  bool AnyJointBentPastItsLimits() const;
  void PassThroughPeopleOverlapped();
  void PassThrough(Human* them);
  void CollideAgainWithPeopleComeApart();
  ry::Bounds2D BodyBounds() const;

  std::vector<ry::Ref<Human>> _passingThrough;

  // How long it has been in play (counted only for its first moments), and how much longer
  // it is spared while being pushed out; brought up to date once a frame.
  float _secondsInPlay = 0;
  float _pushOutLeft = 0;
  float _landingLeft = 0;  // s: shoved out and not yet down on its feet
  float _sparedFor = 0;    // s: spared so far; a person squeezed in a heap is not spared for ever
  int64_t _pushOutFrame = -1;

  // What the last sum of the parts' blood was taken from: while none of it has changed, the
  // sum is the same and the parts are not read again.
  struct BloodSum {
    uint64_t writes = UINT64_MAX, destructions = 0;
    const void* parts = nullptr;
    size_t count = 0;
    float sum = 0;
  };
  bool BloodUnchanged() const;
  BloodSum _bloodSum;

  HumanDef _def;
  float _initialAmountOfBlood = 0;
  float _rotationTowardsPoseProgress = 0;
  ry::Ref<ry::Animator> _animator;
  std::vector<std::string> _animatorStatesNames;
  int currentStateIndex = 0;
  ry::Ref<IgnoreCollisionBetweenChildren> _ignoreCollisionBetweenChildren;
};
