// One limb segment of a person: holds blood, takes graded hits, bleeds from open wounds,
// breaks when bent too far, heals, tears off, and turns toward its bone in the person's
// pose skeleton with a strength (Influence).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/animation_curve.h"
#include "platform/core/callbacks.h"
#include "platform/core/component.h"
#include "platform/core/hook.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

class Human;

class BodyPart : public ry::Component {
  RY_COMPONENT(BodyPart)
 public:
  // Raised every frame in which the part bleeds and its blood group has no blood left.
  ry::Callbacks<> OnBloodEnded;

  bool IsVital = false;
  bool SetNewLimitsOnBreak = false;
  float Influence = 1;
  float _losingInfluenceTime = 5;
  float _losingInfluenceTimer = 5;
  ry::AnimationCurve _losingInfluenceCurve;
  ry::Ref<ry::GameObject> _reference;
  bool _rotateToEmptyPoseReference = true;
  bool CopyPoseReferenceRotation = true;
  bool IsBroken = false;
  bool IsBreakable = false;
  float _boneAngleFault = 45;
  std::vector<std::string> _boneBreakSounds;
  bool IsTornOff = false;
  bool DisconnectedFromHead = false;
  float _tearOffLimit = 250;
  std::string _limbTearOffSound;
  ry::Ref<BodyPart> _jointBreakerToTearOffOnTearOff;
  std::vector<ry::Ref<BodyPart>> _rotationCopycatsToDisableOnTearOff;
  std::vector<ry::Ref<ry::GameObject>> _bodyPartsToMoveOutsideOfParentOnPressureDestroy;
  std::vector<ry::Ref<BodyPart>> _connectedBodyParts;
  float _initialAmountOfBlood = 0;
  float _blood = 0;
  ry::Ref<Human> Creature;

  // How sounds are played (the sound system installs it): clip name, the object the sound
  // follows, volume, priority, reversed.
  static inline ry::Hook<void(const std::string&, ry::GameObject*, float, int, bool)> MakeSound{"BodyPart::MakeSound"};

  // --- operations
  void Hit(int level, ry::Vec2 point);
  void AddOpenWound(ry::GameObject* bodyPart, ry::Vec2 point);
  float LoseBlood(float amount);
  void Break();
  void TearOff();
  void Heal();
  void Flip();
  void PreventBreakingForASecond() { _secondsAfterFlip = 1; }
  void MakeChildrenEscapeFromPressureDestroy();

  int openWoundsCount() const { return _openWoundsCount; }
  ry::HingeJoint2D* hingeJoint() const { return _hingeJoint.get(); }
  ry::Rigidbody2D* rigidBody() const { return _rigidBody.get(); }
  const ry::JointAngleLimits2D& initialLimits() const { return _initialLimits; }

  // --- engine callbacks
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void Update() override;
  void OnJointBreak2D(ry::Joint2D* joint) override;

 private:
  void PlayBoneBreakSound(bool reverse);
  void SubscribeToDisclosure(bool on);

  int _openWoundsCount = 0;
  ry::Ref<ry::Rigidbody2D> _rigidBody;
  ry::Ref<ry::HingeJoint2D> _hingeJoint;
  float _secondsAfterFlip = 0;
  ry::Vec2 _jointAnchorPoint;
  ry::JointAngleLimits2D _initialLimits;
  int _disclosureSubscription = -1;
};
