/*
 * Drives a limb segment from both the physics step and the frame update. The physics step turns
 * its body toward its pose bone, while the frame update bleeds it, checks its joint for a break
 * and adjusts Influence, which sets how hard the next physics steps pull. Blood is drained by
 * group, so a wound on one part costs the whole group, until a tear-off gives the torn part a
 * group of its own. Awake has to run first, since it fetches the body, joint and person that the
 * other methods work on.
 */
#include "creatures/body_part.h"

#include <algorithm>
#include <utility>

#include "creatures/human.h"
#include "creatures/wound_hooks.h"
#include "options/option_values.h"
#include "platform/camera_follow/camera_follow.h"
#include "platform/core/core.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"

using namespace ry;

void BodyPart::Awake() {
  _rigidBody = GetComponent<Rigidbody2D>();
  _hingeJoint = GetComponent<HingeJoint2D>();
  if (HingeJoint2D* j = _hingeJoint.get()) {
    // Read once here, before Flip or Break changes the joint's limits; Break widens from this
    // copy.
    _initialLimits = j->limits();
    _jointAnchorPoint = j->anchor();
  }
  Creature = GetComponentInParent<Human>();
  _tearOffLimit = OptionValues::MinForceNeededToTearOffBodyPart;
  // Past this force the engine breaks the joint and calls OnJointBreak2D, which tears the part
  // off.
  if (HingeJoint2D* j = _hingeJoint.get()) j->SetBreakForce(_tearOffLimit);
  _losingInfluenceTime = _losingInfluenceTimer = OptionValues::BodyPartMovementDurationAfterTearOff;
  // No real destruction count equals this value, so the first call to links() fetches the
  // pointers.
  _links.taken = UINT64_MAX;
}

void BodyPart::TakeLinks() {
  // The plain pointers hold only while this count stands still; any destroyed object makes links()
  // come back here.
  _links.taken = Object::destructions();
  _links.body = _rigidBody.get();
  _links.hinge = _hingeJoint.get();
  GameObject* bone = _def._reference.get();
  _links.bone = bone ? bone->transform() : nullptr;
}

void BodyPart::SetTearOffGroup(std::vector<Ref<BodyPart>> copycats, Ref<BodyPart> together) {
  _rotationCopycatsToDisableOnTearOff = std::move(copycats);
  _jointBreakerToTearOffOnTearOff = together;
}

void BodyPart::Start() {
  // Without a person the group stays empty, and LoseBlood then returns 0.
  _connectedBodyParts.clear();
  if (Human* h = Creature.get())
    for (auto& p : h->ConnectedBodyParts) _connectedBodyParts.push_back(p);
}

void BodyPart::OnEnable() { SubscribeToDisclosure(true); }
void BodyPart::OnDisable() { SubscribeToDisclosure(false); }

// Hits arrive from the wound layer on the same object, when there is one.
void BodyPart::SubscribeToDisclosure(bool on) {
  if (on) {
    _disclosureSubscription = WoundHooks::Subscribe(gameObject(), [this](int level, Vec2 p) { Hit(level, p); });
  } else if (!on && _disclosureSubscription >= 0) {
    // The id goes back to -1 so that a second disable does not unsubscribe again.
    WoundHooks::Unsubscribe(gameObject(), _disclosureSubscription);
    _disclosureSubscription = -1;
  }
}

// ---------------------------------------------------------------- pose following

void BodyPart::FixedUpdate() {
  Human* h = Creature.get();
  if (Influence == 0 || !CopyPoseReferenceRotation || !h) return;
  GameObject* pose = h->pose();
  if (!pose || !pose->activeInHierarchy()) return;
  // A dead person's attached parts go limp, but a torn-off part keeps moving until its Influence
  // has faded.
  if (!IsTornOff && h->IsDead) return;
  if (!_followsEmptyPose && h->HasEmptyPose()) return;
  const Links& l = links();
  Transform* bone = l.bone;
  Rigidbody2D* rb = l.body;
  if (!bone || !rb) return;
  float f = Influence;
  if (IsBroken) f *= OptionValues::BodyPartMovementWhenJointIsBroken;
  float target = bone->rotation();
  // Influence is the share of the remaining angle covered per step: from 10 degrees toward 50 with
  // f = 0.5 the part is sent to 30.
  rb->MoveRotation(mathf::LerpAngle(rb->rotation(), target, f));
}

// ---------------------------------------------------------------- every frame

void BodyPart::Update() {
  float dt = Time::deltaTime();
  if (_openWoundsCount >= 1) {
    // The rate is per second and per wound; LoseBlood applies the frame time itself, so it must
    // not be multiplied in here.
    float left = LoseBlood(OptionValues::BloodLossPerSecondFromOpenWound * static_cast<float>(_openWoundsCount));
    if (left <= 0 && !OnBloodEnded.empty()) OnBloodEnded.Raise();
  }
  if (!IsTornOff && !IsBroken) {
    Human* h = Creature.get();
    const bool pushedOut = h && h->IsBeingPushedOut();  // out of what it was put down in: no break
    // Flip mirrors the limits at once while the limb still has to swing over, so the angle is not
    // checked until this time has run out.
    if (_secondsAfterFlip > 0) {
      _secondsAfterFlip -= dt;
    } else if (HingeJoint2D* j = _breakable && !pushedOut ? links().hinge : nullptr; j && j->useLimits() && j->joint()) {
      float a = j->jointAngle();
      JointAngleLimits2D l = j->limits();
      // With limits -10 to 90 and a fault of 45, the bone breaks below -55 or above 135.
      if (a < l.min - _boneAngleFault) Break();
      else if (a > l.max + _boneAngleFault) Break();
    }
  }
  FollowInfluence(Creature.get(), dt);
  // The sinking step while held is not capped at its threshold and could pass zero, so the range 0
  // to 1 is restored here.
  Influence = mathf::Clamp01(Influence);
}

// How strongly the part follows its bone: it sinks while the person is held, follows the
// person's pose strength scaled by the part's blood while a hand or foot touches something,
// and fades out once the part is cut off from the head.
void BodyPart::FollowInfluence(Human* h, float dt) {
  if (!DisconnectedFromHead && h) {
    // Being clutched by another person weakens the part only while at least one foot is off the
    // ground; the grab tool does so regardless.
    if (h->IsGrabbedByTool || (!h->CreaturesGrabbedBy.empty() && !h->BothFeetTouch())) {
      if (Influence > OptionValues::BodyPartMovementWhenGrabbed) Influence -= h->influenceChangeSpeed() * dt;
    } else if (h->AnySensorTouches()) {
      // With pose strength 0.8 and half the blood left the target is 0.4; a part given no blood
      // gets 0 instead of a division by zero.
      float target = h->PoseInfluence * (_initialAmountOfBlood > 0 ? _blood / _initialAmountOfBlood : 0);
      Influence = mathf::MoveTowards(Influence, target, h->influenceChangeSpeed() * dt);
    }
  }
  if (DisconnectedFromHead && Influence > 0) {
    _losingInfluenceTimer -= dt;
    // Runs down from 1 as time passes: 2 seconds into a 5 second fade it is 0.6. The curve's value
    // multiplies Influence every frame, so the fade compounds.
    float fraction = _losingInfluenceTime > 0 ? _losingInfluenceTimer / _losingInfluenceTime : 0;
    Influence *= _def._losingInfluenceCurve.Evaluate(fraction);
  }
}

// ---------------------------------------------------------------- blood, hits, wounds

float BodyPart::LoseBlood(float amount) {
  float dt = Time::deltaTime();
  float sum = 0;
  ++bloodWrites_;
  for (auto& r : _connectedBodyParts) {
    BodyPart* p = r.get();
    if (!p) continue;
    // The subtraction may end slightly below zero; the next call then sets the part to 0. Callers
    // therefore test the sum with <= 0.
    if (p->_blood > 0) p->_blood -= dt * amount;
    else p->_blood = 0;
    sum += p->_blood;
  }
  return sum;
}

void BodyPart::Hit(int level, Vec2 point) {
  if (_blood <= 0 || level < 1) return;
  LoseBlood(OptionValues::BloodLossOnHit * static_cast<float>(level));
  if (level >= 2) {
    // The limp is temporary on a living, attached part: FollowInfluence raises Influence again
    // step by step while a sensor touches something.
    Influence = 0;
    if (Human* h = Creature.get())
      if (GameObject* pop = h->popBloodTemplate()) scene().Instantiate(pop, {point.x, point.y, 0}, 0);
  }
}

void BodyPart::AddOpenWound(GameObject* bodyPart, Vec2 point) {
  Human* h = Creature.get();
  if (_blood > 0 && h) {
    // The stream is parented to the wounded part so that it moves along; the burst below is left
    // free in the scene.
    if (GameObject* stream = h->bloodTemplate(); stream && bodyPart)
      scene().Instantiate(stream, {point.x, point.y, 0}, 0, bodyPart->transform());
    if (GameObject* pop = h->popBloodTemplate()) scene().Instantiate(pop, {point.x, point.y, 0}, 0);
  }
  // Counted even when no blood is left to show. Heal mends only the bone and leaves this count
  // alone.
  ++_openWoundsCount;
  if (_def.IsVital && h) h->Die();
}

// ---------------------------------------------------------------- bones

void BodyPart::Break() {
  if (IsTornOff) return;
  IsBroken = true;
  if (HingeJoint2D* j = _hingeJoint.get()) {
    // Widened from the limits read in Awake, so breaking twice does not add up: -10 to 90 gives
    // -55 to 135 both times.
    if (_def.SetNewLimitsOnBreak) j->SetLimits({_initialLimits.min - 45, _initialLimits.max + 45});
    else j->SetUseLimits(false);
  }
  if (_def.IsVital)
    if (Human* h = Creature.get()) h->Die();
  PlayBoneBreakSound(false);
}

void BodyPart::Heal() {
  if (IsTornOff || !IsBroken) return;
  IsBroken = false;
  if (HingeJoint2D* j = _hingeJoint.get()) {
    JointAngleLimits2D l = j->limits();
    if (Rigidbody2D* rb = _rigidBody.get()) rb->SetRotation((l.min + l.max) * 0.5f);
    j->SetUseLimits(true);
  }
  PlayBoneBreakSound(true);
}

void BodyPart::Flip() {
  HingeJoint2D* j = _hingeJoint.get();
  if (!j || !j->useLimits() || IsTornOff) return;
  _secondsAfterFlip = 1;
  JointAngleLimits2D l = j->limits();
  // Mirroring negates both ends and swaps them so that min stays below max: -10 to 90 becomes -90
  // to 10, and a second flip restores it.
  j->SetLimits({-l.max, -l.min});
}

void BodyPart::PlayBoneBreakSound(bool reverse) {
  const auto& sounds = _def._boneBreakSounds;
  if (sounds.empty()) return;
  // The result is used as an index unchecked, which relies on Range leaving out its upper bound.
  int i = Random::Range(0, static_cast<int>(sounds.size()));
  MakeSound(sounds[static_cast<size_t>(i)], gameObject(), 1, 128, reverse);
}

// ---------------------------------------------------------------- tearing off

void BodyPart::TearOff() {
  if (IsTornOff) return;
  // Set before the partner is torn off below, so two parts that name each other do not recurse
  // forever.
  IsTornOff = true;
  if (!_def._limbTearOffSound.empty()) MakeSound(_def._limbTearOffSound, gameObject(), 1, 128, false);
  if (BodyPart* other = _jointBreakerToTearOffOnTearOff.get()) other->TearOff();
  Human* h = Creature.get();
  if (h) transform()->SetParent(h->transform(), true);
  // The blood group is rebuilt from the parts now under this one, so its wounds stop draining the
  // rest of the person.
  _connectedBodyParts.clear();
  for (BodyPart* p : GetComponentsInChildren<BodyPart>()) _connectedBodyParts.emplace_back(p);
  CameraFollow* follow = CameraFollow::Instance();
  if (follow) follow->RemoveCameraTarget(gameObject());
  DisconnectedFromHead = true;
  for (auto& r : _rotationCopycatsToDisableOnTearOff) {
    BodyPart* q = r.get();
    if (!q) continue;
    // Parts further down the limb are not torn themselves, but they lose the head too, so their
    // Influence fades as well.
    q->DisconnectedFromHead = true;
    if (follow) follow->RemoveCameraTarget(q->gameObject());
    if (h) h->Disconnect(q);
  }
  // Uses the anchor saved in Awake, so the wound's place does not depend on the joint still being
  // there.
  Vec2 p = transform()->TransformPoint({_jointAnchorPoint.x, _jointAnchorPoint.y, 0}).xy();
  AddOpenWound(gameObject(), p);
  if (HingeJoint2D* j = _hingeJoint.get())
    if (Rigidbody2D* cb = j->connectedBody())
      if (BodyPart* other = cb->GetComponent<BodyPart>()) {
        // The stump bleeds as well: it gets its own open wound and drains its own group.
        other->AddOpenWound(cb->gameObject(), p);
        AddTornEnds(cb->gameObject(), p);
      }
  if (_def.IsVital && h) h->Die();
}

namespace {
const SpriteRenderer* SkinOf(GameObject* part) { return part ? part->GetComponent<SpriteRenderer>() : nullptr; }

// A torn end under `part`, its edge at world point `at`, hanging along world angle `angle`
// (0: straight down in the part's upright frame), as wide as the part's skin.
void AddTornEnd(GameObject* part, const Sprite* art, Vec2 at, float angle, int order) {
  const SpriteRenderer* skin = SkinOf(part);
  if (!part || !art || !skin || !skin->sprite || art->size().x <= 0) return;
  GameObject* end = part->scene().CreateObject(BodyPart::kTornEndName, part->transform());
  end->transform()->SetPosition({at.x, at.y, part->transform()->position().z});
  end->transform()->SetRotation(angle);
  // Nine tenths of the skin's width: a skin 40 wide and art 60 wide give 0.6. The check above
  // keeps the divisor over zero.
  const float k = 0.9f * skin->sprite->size().x / art->size().x;
  end->transform()->SetLocalScale({k, k, 1});
  auto* r = end->AddComponent<SpriteRenderer>(art);
  r->sortingOrder = order;
}
}  // namespace

// Meat and a bone end where the joint was, on the torn part (hanging into it) and on the
// part it hung from (facing into that one, drawn no higher than the torn part was, so a far
// limb's socket stays behind the body).
void BodyPart::AddTornEnds(GameObject* from, Vec2 at) {
  if (_def._tornEndSprite.empty()) return;
  const Sprite* art = Sprites::Get(_def._tornEndSprite);
  const SpriteRenderer* mine = SkinOf(gameObject());
  const SpriteRenderer* theirs = SkinOf(from);
  if (!art || !mine) return;
  // Over the skin and clothes (+40), under the hair (+50).
  constexpr int kOverClothes = 45;
  const float angle = transform()->rotation() + _def._tornEndAngle;
  AddTornEnd(gameObject(), art, at, angle, mine->sortingOrder + kOverClothes);
  // With the body at order 10 and a far arm at 3, the socket is drawn at 3 + 45 = 48 rather than
  // 55.
  if (theirs) AddTornEnd(from, art, at, angle + 180, std::min(theirs->sortingOrder, mine->sortingOrder) + kOverClothes);
}

void BodyPart::OnJointBreak2D(Joint2D* joint) {
  // A hand adds a second hinge to this same object when it clings; that one snapping must not tear
  // the hand off.
  if (joint == _hingeJoint.get()) TearOff();
}

void BodyPart::MakeChildrenEscapeFromPressureDestroy() {
  // The person's own root: a person welded into a construction is not the top of its hierarchy.
  Human* person = GetComponentInParent<Human>();
  Transform* root = person ? person->transform() : transform()->root();
  if (root->childCount() < 2) return;
  Transform* target = root->GetChild(1);
  // Moved with their world pose kept, so they no longer hang under the part when it is destroyed;
  // this has to run before that.
  for (auto& r : _bodyPartsToMoveOutsideOfParentOnPressureDestroy)
    if (GameObject* g = r.get()) g->transform()->SetParent(target, true);
}
