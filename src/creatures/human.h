// A ragdoll person: shares its blood among its body parts, keeps its invisible pose
// skeleton laid on its torso and upright on the ground, cycles poses, turns round and dies.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "creatures/body_part.h"
#include "creatures/ragdoll_support.h"
#include "platform/anim/animation_curve.h"
#include "platform/anim/animator.h"
#include "platform/core/callbacks.h"
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"

class Arm;

class Human : public ry::Component {
  RY_COMPONENT(Human)
 public:
  ry::Callbacks<> HasDied;  // raised once, when the person dies
  bool IsDead = false;
  bool IsGrabbedByTool = false;
  std::vector<ry::Ref<Human>> CreaturesGrabbedBy;
  bool _turnOnStart = false;
  ry::Ref<ry::GameObject> Head;
  float PoseInfluence = 0.5f;
  float _influenceChangeSpeed = 1;
  ry::Ref<ry::GameObject> _pose;
  ry::Ref<BodyPart> _hipsJointBreaker;
  ry::Ref<BodyPart> _navelJointBreaker;
  ry::Ref<BodyPart> _chestJointBreaker;
  ry::Ref<RotateToSurface> _frontFoot, _backFoot, _frontHand, _backHand;
  ry::AnimationCurve _rotationTowardsPoseCurve;
  float _poseProgressIncreaseMultiplier = 10;
  float _poseProgressDecreaseMultiplier = 10;
  uint32_t _stabilizerLayerMask = ry::Layers::kDefaultRaycast;
  float _stabilizerRayDistance = 1.5f;
  float _surfaceAngleLimit = 35;
  float _poseRotationSpeed = 10000;
  float _initialAmountOfBlood = 0;
  float CurrentBlood = 0;
  ry::Ref<ry::GameObject> BloodTemplate;
  ry::Ref<ry::GameObject> PopBloodTemplate;
  bool IsTurnedToLeft = false;
  std::vector<ry::Ref<BodyPart>> ConnectedBodyParts;

  void Die();
  void Flip();
  void PlayPose(const std::string& stateName);
  void NextPose();
  void PreviousPose();
  bool HasEmptyPose() const;
  void IgnoreCollisionWith(ry::GameObject* other);
  void UnIgnoreCollisionWith(ry::GameObject* other);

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

  float _rotationTowardsPoseProgress = 0;
  ry::Ref<ry::Animator> _animator;
  std::vector<std::string> _animatorStatesNames;
  int currentStateIndex = 0;
  ry::Ref<IgnoreCollisionBetweenChildren> _ignoreCollisionBetweenChildren;
};
