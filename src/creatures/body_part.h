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

// What a person's template decides about one of its body parts, handed over once when the
// part is made (links to other parts come afterwards: SetTearOffGroup, SetPressureEscapes).
struct BodyPartDef {
  bool IsVital = false;              // breaking it, tearing it off or wounding it kills
  bool IsBreakable = false;          // the bone can break
  bool SetNewLimitsOnBreak = false;  // a break widens the limits by 45 degrees (else frees the joint)
  ry::AnimationCurve _losingInfluenceCurve;  // fade of the pose strength once cut off from the head
  ry::Ref<ry::GameObject> _reference;        // this part's bone in the pose skeleton
  bool _rotateToEmptyPoseReference = true;   // follow the bone in the "Empty" pose too
  float _boneAngleFault = 45;                // degrees beyond a limit before the bone breaks
  std::vector<std::string> _boneBreakSounds;  // one is played at every break and heal
  std::string _limbTearOffSound;
  // Torn off, both ends of the joint show meat round a bone end: this sprite (drawn with its
  // edge on y = 0, hanging down) scaled to the part's width. None: no torn ends shown.
  std::string _tornEndSprite;
  // Which way the part runs from its joint, in its own frame: 0 hangs down (limbs), 180
  // rises (the torso's parts and the head).
  float _tornEndAngle = 0;
};

class BodyPart : public ry::Component {
  RY_COMPONENT(BodyPart)
 public:
  BodyPart() = default;
  explicit BodyPart(BodyPartDef def)
      : _breakable(def.IsBreakable),
        _followsEmptyPose(def._rotateToEmptyPoseReference),
        _boneAngleFault(def._boneAngleFault),
        _def(std::move(def)) {}

  // What every physics step and every frame read of thousands of parts comes first, right
  // after the engine's fields, in as few cache lines as it takes.
  ry::Ref<Human> Creature;

 private:
  // The part's own body, joint and bone as plain pointers, so a step does not wait on
  // memory for each handle. Taken again from the handles whenever any object has been
  // destroyed since (a copy starts with none).
  struct Links {
    Links() = default;
    Links(const Links&) {}
    Links& operator=(const Links&) = delete;
    uint64_t taken = UINT64_MAX;  // Object::destructions() when they were taken
    ry::Rigidbody2D* body = nullptr;
    ry::HingeJoint2D* hinge = nullptr;
    ry::Transform* bone = nullptr;
  };
  Links _links;

 public:
  // --- state others read and set
  float Influence = 1;
  bool CopyPoseReferenceRotation = true;  // the arm switches it off while it aims
  bool IsBroken = false;
  bool IsTornOff = false;
  bool DisconnectedFromHead = false;

 private:
  bool _breakable = false;         // the template's IsBreakable
  bool _followsEmptyPose = true;   // the template's _rotateToEmptyPoseReference
  float _boneAngleFault = 45;      // the template's _boneAngleFault
  float _secondsAfterFlip = 0;
  int _openWoundsCount = 0;
  float _blood = 0;
  float _initialAmountOfBlood = 0;
  float _losingInfluenceTime = 5;
  float _losingInfluenceTimer = 5;

 public:
  // Raised every frame in which the part bleeds and its blood group has no blood left.
  ry::Callbacks<> OnBloodEnded;

  // How sounds are played (the sound system installs it): clip name, the object the sound
  // follows, volume, priority, reversed.
  static inline ry::Hook<void(const std::string&, ry::GameObject*, float, int, bool)> MakeSound{"BodyPart::MakeSound"};

  // --- template data
  const BodyPartDef& definition() const { return _def; }
  bool isVital() const { return _def.IsVital; }
  bool isBreakable() const { return _def.IsBreakable; }
  ry::GameObject* reference() const { return _def._reference.get(); }
  // Template building: `together` is torn off with this part; `copycats` (this part and what
  // hangs below it) are cut off from the head with it.
  void SetTearOffGroup(std::vector<ry::Ref<BodyPart>> copycats, ry::Ref<BodyPart> together = nullptr);
  const std::vector<ry::Ref<BodyPart>>& rotationCopycatsToDisableOnTearOff() const {
    return _rotationCopycatsToDisableOnTearOff;
  }
  BodyPart* jointBreakerToTearOffOnTearOff() const { return _jointBreakerToTearOffOnTearOff.get(); }
  // Template building: child parts that survive when this part is crushed.
  void SetPressureEscapes(std::vector<ry::Ref<ry::GameObject>> children) {
    _bodyPartsToMoveOutsideOfParentOnPressureDestroy = std::move(children);
  }

  // --- blood
  float blood() const { return _blood; }
  float initialAmountOfBlood() const { return _initialAmountOfBlood; }
  // The person's share of blood for this part (Human, on its creation).
  void SetInitialBlood(float amount) {
    _initialAmountOfBlood = _blood = amount;
    ++bloodWrites_;
  }
  // The blood left, as a saved person had it.
  void SetBlood(float amount) {
    _blood = amount;
    ++bloodWrites_;
  }
  // Counts every change to any part's blood: while it stands still, no one's blood changed.
  static uint64_t bloodWrites() { return bloodWrites_; }
  // The part's blood group: every part LoseBlood drains.
  const std::vector<ry::Ref<BodyPart>>& connectedBodyParts() const { return _connectedBodyParts; }

  // --- operations
  void Hit(int level, ry::Vec2 point);
  void AddOpenWound(ry::GameObject* bodyPart, ry::Vec2 point);
  float LoseBlood(float amount);
  void Break();
  void TearOff();
  // The torn ends a tear-off put on this part and on the part it hung from (tests).
  static constexpr const char* kTornEndName = "Torn End";
  void Heal();
  void Flip();
  void PreventBreakingForASecond() { _secondsAfterFlip = 1; }
  void MakeChildrenEscapeFromPressureDestroy();

  int openWoundsCount() const { return _openWoundsCount; }
  float tearOffLimit() const { return _tearOffLimit; }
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
  void AddTornEnds(ry::GameObject* from, ry::Vec2 at);
  void PlayBoneBreakSound(bool reverse);
  void SubscribeToDisclosure(bool on);
  void FollowInfluence(Human* h, float dt);

  const Links& links() {
    if (_links.taken != ry::Object::destructions()) TakeLinks();
    return _links;
  }
  void TakeLinks();
  static inline uint64_t bloodWrites_ = 0;

  BodyPartDef _def;
  ry::Ref<BodyPart> _jointBreakerToTearOffOnTearOff;
  std::vector<ry::Ref<BodyPart>> _rotationCopycatsToDisableOnTearOff;
  std::vector<ry::Ref<ry::GameObject>> _bodyPartsToMoveOutsideOfParentOnPressureDestroy;
  float _tearOffLimit = 250;
  std::vector<ry::Ref<BodyPart>> _connectedBodyParts;
  ry::Ref<ry::Rigidbody2D> _rigidBody;
  ry::Ref<ry::HingeJoint2D> _hingeJoint;
  ry::Vec2 _jointAnchorPoint;
  ry::JointAngleLimits2D _initialLimits;
  int _disclosureSubscription = -1;
};
