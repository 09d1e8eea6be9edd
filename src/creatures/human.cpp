#include "creatures/human.h"

#include <algorithm>
#include <cmath>

#include "creatures/arm.h"
#include "options/option_values.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"

using namespace ry;

// The parts must be listed before ShareBlood, which divides by their number. _initialAmountOfBlood
// carries the option's density only until ShareBlood replaces it with the real total.
void Human::Awake() {
  _ignoreCollisionBetweenChildren = GetComponent<IgnoreCollisionBetweenChildren>();
  CreaturesGrabbedBy.clear();
  _initialAmountOfBlood = OptionValues::HumanInitialBloodAmount;
  _animator = GetComponentInChildren<Animator>(true);
  // "Empty" comes first because currentStateIndex begins at 0; with clips A and B the list reads
  // Empty, A, B.
  _animatorStatesNames = {"Empty"};
  if (Animator* a = _animator.get())
    for (const AnimationClip* c : a->clips()) _animatorStatesNames.push_back(c->name());
  Arms.clear();
  for (Arm* a : GetComponentsInChildren<Arm>()) Arms.emplace_back(a);
  ConnectedBodyParts.clear();
  for (BodyPart* p : GetComponentsInChildren<BodyPart>()) ConnectedBodyParts.emplace_back(p);
  ShareBlood();
}

// Blood goes by drawn size: the option is a density, so a larger person holds more.
void Human::ShareBlood() {
  float n = static_cast<float>(ConnectedBodyParts.size());
  float total = 0;
  for (auto& r : ConnectedBodyParts) {
    BodyPart* p = r.get();
    Vec2 size{};
    if (auto* s = p->GetComponentInChildren<SpriteRenderer>()) size = s->bounds().size();
    // With an option of 100, ten parts and a sprite 0.5 by 0.5, the share is 10 * 0.25 * 16 = 40.
    // A part without a sprite keeps size zero and gets no blood, and with no parts the division is
    // never reached.
    float share = (_initialAmountOfBlood / n) * (size.x * size.y) * 16;
    p->SetInitialBlood(share);
    total += share;
  }
  _initialAmountOfBlood = total;
  CurrentBlood = total;
}

void Human::Start() {
  PassThroughPeopleOverlapped();
  if (_def._turnOnStart) Flip();
}

void Human::PassThroughPeopleOverlapped() {
  IgnoreCollisionBetweenChildren* mine = _ignoreCollisionBetweenChildren.get();
  if (!mine) return;
  ContactFilter2D people;
  people.useLayerMask = true;
  people.layerMask = Layers::Bit(Layers::kCreature);
  for (auto& r : ConnectedBodyParts) {
    BodyPart* p = r.get();
    Rigidbody2D* rb = p ? p->rigidBody() : nullptr;
    if (!rb) continue;
    for (Collider2D* c : rb->attachedColliders())
      for (Collider2D* other : c->OverlapCollider(people)) {
        Rigidbody2D* body = other->attachedRigidbody();
        Human* them = body && body->gameObject()->CompareTag("Creature") ? body->GetComponentInParent<Human>() : nullptr;
        if (them && them != this) PassThrough(them);
      }
  }
}

void Human::PassThrough(Human* them) {
  for (const Ref<Human>& h : _passingThrough)
    if (h.get() == them) return;
  IgnoreCollisionBetweenChildren* mine = _ignoreCollisionBetweenChildren.get();
  if (!mine) return;
  mine->IgnoreObject(them->gameObject());
  _passingThrough.emplace_back(them);
}

Bounds2D Human::BodyBounds() const {
  Bounds2D box{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
  for (const auto& r : ConnectedBodyParts)
    if (BodyPart* p = r.get())
      if (Rigidbody2D* rb = p->rigidBody())
        for (Collider2D* c : rb->attachedColliders()) {
          Bounds2D b = c->bounds();
          box.Encapsulate(b.min);
          box.Encapsulate(b.max);
        }
  return box;
}

void Human::CollideAgainWithPeopleComeApart() {
  if (_passingThrough.empty()) return;
  const Bounds2D mine = BodyBounds();
  std::erase_if(_passingThrough, [&](const Ref<Human>& r) {
    Human* them = r.get();
    if (!them) return true;
    if (mine.Intersects(them->BodyBounds())) return false;
    if (auto* i = _ignoreCollisionBetweenChildren.get()) i->UnIgnoreObject(them->gameObject());
    return true;
  });
}

std::vector<Human*> Human::peoplePassedThrough() const {
  std::vector<Human*> out;
  for (const auto& r : _passingThrough)
    if (Human* h = r.get()) out.push_back(h);
  return out;
}

// Tries hips, then navel, then chest. A null result makes Update hide the skeleton and Flip do
// nothing.
GameObject* Human::GetTorsoTransformThatIsNotTornOff() const {
  for (BodyPart* p : {hips(), navel(), chest()})
    if (p && !p->IsTornOff) return p->gameObject();
  return nullptr;
}

bool Human::BothFeetTouch() const { return Touches(frontFoot()) && Touches(backFoot()); }
bool Human::AnySensorTouches() const {
  return Touches(frontFoot()) || Touches(backFoot()) || Touches(frontHand()) || Touches(backHand());
}

namespace {
constexpr float kPlacedInsideDepth = 0.05f;   // deeper than any resting or landing contact
constexpr float kPlacedInsideWithin = 0.15f;  // s: found inside something this soon after it came
constexpr float kSparedAfterClear = 0.3f;     // s: the bent joints spring back into their limits
constexpr float kLandingWithin = 2.0f;        // s: a person shoved out lands on its feet this soon
constexpr float kLandedSpeed = 1.0f;          // units/s: its hips this slow, feet down: it has landed
constexpr float kMostSpared = kLandingWithin + kSparedAfterClear;  // s: in all, whatever still presses on it
}  // namespace

// Shoved out of a crate stack a person flies off at several units a second and comes down
// tipped over, its feet caught on the ground, or stands beside the crate with an arm still
// bent round it: that is all part of being put down, so it is spared until it has landed,
// slowed down and every joint is back within its limits.
bool Human::IsBeingPushedOut() {
  if (_pushOutFrame != Time::frameCount()) {
    _pushOutFrame = Time::frameCount();
    const bool justPlaced = _secondsInPlay < kPlacedInsideWithin;
    const float dt = Time::deltaTime();
    _secondsInPlay = std::min(_secondsInPlay + dt, kPlacedInsideWithin);
    if (_pushOutLeft > 0) _sparedFor += dt;
    if (_sparedFor >= kMostSpared) {
      _pushOutLeft = _landingLeft = 0;
    } else if ((justPlaced || _pushOutLeft > 0) && DeepestPenetration() > kPlacedInsideDepth) {
      _pushOutLeft = kSparedAfterClear;
      _landingLeft = kLandingWithin;
    } else if (_landingLeft > 0) {
      _landingLeft = std::max(0.0f, _landingLeft - dt);
      BodyPart* h = hips();
      const bool slow = h && h->rigidBody() && h->rigidBody()->velocity().Magnitude() < kLandedSpeed;
      if ((Touches(frontFoot()) || Touches(backFoot())) && slow && !AnyJointBentPastItsLimits()) _landingLeft = 0;
      _pushOutLeft = _landingLeft > 0 ? kSparedAfterClear : std::max(0.0f, _pushOutLeft - dt);
    } else {
      _pushOutLeft = std::max(0.0f, _pushOutLeft - dt);
    }
  }
  return _pushOutLeft > 0;
}

bool Human::AnyJointBentPastItsLimits() const {
  constexpr float kSlack = 2;  // degrees: a joint resting on its limit reads a little past it
  for (const auto& r : ConnectedBodyParts) {
    HingeJoint2D* j = r ? r->hingeJoint() : nullptr;
    if (!j || !j->useLimits() || !j->joint()) continue;
    const JointAngleLimits2D l = j->limits();
    const float a = j->jointAngle();
    if (a < std::min(l.min, l.max) - kSlack || a > std::max(l.min, l.max) + kSlack) return true;
  }
  return false;
}

float Human::DeepestPenetration() const {
  float deepest = 0;
  for (const auto& r : ConnectedBodyParts)
    if (BodyPart* p = r.get())
      if (Rigidbody2D* rb = p->rigidBody()) deepest = std::max(deepest, rb->Penetration());
  return deepest;
}

void Human::AddGrabbedBy(Human* holder) {
  if (!holder) return;
  for (auto& r : CreaturesGrabbedBy)
    if (r.get() == holder) return;
  CreaturesGrabbedBy.emplace_back(holder);
}

void Human::RemoveGrabbedBy(const Human* holder) {
  std::erase_if(CreaturesGrabbedBy, [&](const Ref<Human>& r) { return !r || r.get() == holder; });
}

void Human::Update() {
  // A holder deleted with its hands still clutching leaves no entry behind.
  std::erase_if(CreaturesGrabbedBy, [](const Ref<Human>& r) { return !r; });
  IsBeingPushedOut();  // keeps count of its first moments whichever part asks first
  CollideAgainWithPeopleComeApart();
  if (IsDead) return;
  float dt = Time::deltaTime();
  if (!BloodUnchanged()) {
    float sum = 0;
    for (auto& r : ConnectedBodyParts)
      if (BodyPart* p = r.get()) sum += p->blood();
    CurrentBlood = sum;
    _bloodSum = {BodyPart::bloodWrites(), Object::destructions(), ConnectedBodyParts.data(), ConnectedBodyParts.size(), sum};
  }
  if (CurrentBlood <= 0) Die();
  GameObject* torso = GetTorsoTransformThatIsNotTornOff();
  if (!torso) {
    if (GameObject* skeleton = pose()) skeleton->SetActive(false);
    return;
  }
  LayPoseOnTorso(torso, dt);
}

// The pose skeleton lies on the torso and, while the person touches the ground, turns
// upright relative to the surface below.
void Human::LayPoseOnTorso(GameObject* torso, float dt) {
  GameObject* skeleton = pose();
  if (!skeleton) return;
  Transform* pt = skeleton->transform();
  auto [at, angle] = torso->transform()->worldPlacement();
  pt->SetPositionAndRotation(at, angle);
  // Laid on by the torso's own bone: a pose that turns that bone (lying down turns the hips
  // a quarter turn) turns the skeleton back by as much, so the torso is asked to turn only
  // as far as the uprighting below turns the skeleton, never the pose's turn again on top of
  // wherever it already is.
  if (BodyPart* part = torso->GetComponent<BodyPart>())
    if (GameObject* bone = part->reference()) {
      float turn = mathf::DeltaAngle(angle, bone->transform()->WorldAngle());
      if (turn != 0) pt->SetRotation(angle - turn);
    }

  _rotationTowardsPoseProgress +=
      (AnySensorTouches() ? _def._poseProgressIncreaseMultiplier : -_def._poseProgressDecreaseMultiplier) * dt;
  _rotationTowardsPoseProgress = mathf::Clamp01(_rotationTowardsPoseProgress);

  BodyPart* hipsPart = hips();
  float distance = hipsPart && hipsPart->IsTornOff ? _def._stabilizerRayDistance * 0.5f : _def._stabilizerRayDistance;
  RaycastHit2D hit =
      PhysicsWorld::Of(scene()).Raycast(pt->position().xy(), {0, -1}, distance, _def._stabilizerLayerMask);
  if (!hit) return;
  float a = mathf::NormalizeAngle360(Vec2::SignedAngle({0, 1}, hit.normal));
  if (!(a < _def._surfaceAngleLimit || 360 - a < _def._surfaceAngleLimit)) return;
  float step = _def._rotationTowardsPoseCurve.Evaluate(_rotationTowardsPoseProgress) * _def._poseRotationSpeed;
  float current = pt->WorldAngle();
  float delta = mathf::DeltaAngle(current, a);
  if (std::fabs(delta) > step) delta = delta > 0 ? step : -step;
  pt->SetRotation(current + delta);
}

// No part's blood has changed, no part has gone and none was disconnected since the last
// sum, and nothing else has written the person's blood since.
bool Human::BloodUnchanged() const {
  const BloodSum& k = _bloodSum;
  // The starting writes value, UINT64_MAX, keeps a fresh person from matching, so its first Update
  // does the sum.
  return k.writes == BodyPart::bloodWrites() && k.destructions == Object::destructions() &&
         k.parts == ConnectedBodyParts.data() && k.count == ConnectedBodyParts.size() && k.sum == CurrentBlood;
}

void Human::Disconnect(const BodyPart* part) {
  // Erasing shifts the entries, so this must not be called from inside a loop over
  // ConnectedBodyParts. The changed count also makes the next Update sum the blood without this
  // part.
  std::erase_if(ConnectedBodyParts, [&](const Ref<BodyPart>& x) { return x.get() == part; });
}

void Human::Die() {
  if (IsDead) return;
  // Set before the listeners run, so a listener that calls Die again returns at once.
  IsDead = true;
  if (GameObject* skeleton = pose()) skeleton->SetActive(false);
  HasDied.Raise();
}

void Human::Flip() {
  GameObject* torso = GetTorsoTransformThatIsNotTornOff();
  if (!torso) return;  // nothing left to turn round
  // The side changes before parts and arms are told, so whatever they read of it is already the
  // new side.
  IsTurnedToLeft = !IsTurnedToLeft;
  Vec3 s = torso->transform()->localScale();
  torso->transform()->SetLocalScale({-s.x, s.y, s.z});
  if (GameObject* skeleton = pose()) {
    Vec3 ps = skeleton->transform()->localScale();
    skeleton->transform()->SetLocalScale({-ps.x, ps.y, ps.z});
  }
  for (auto& r : ConnectedBodyParts)
    if (BodyPart* p = r.get()) p->Flip();
  for (auto& r : Arms)
    if (Arm* a = r.get()) a->OnTurnedRound();
}

void Human::PlayPose(const std::string& stateName) {
  if (Animator* a = _animator.get()) a->Play(stateName);
}

void Human::NextPose() {
  if (_animatorStatesNames.empty()) return;
  // Wraps round at the end: with three names, index 2 goes to 3 and back to 0, while PreviousPose
  // takes 0 to -1 and then to 2.
  if (++currentStateIndex >= static_cast<int>(_animatorStatesNames.size())) currentStateIndex = 0;
  PlayPose(_animatorStatesNames[static_cast<size_t>(currentStateIndex)]);
}

void Human::PreviousPose() {
  if (_animatorStatesNames.empty()) return;
  if (--currentStateIndex < 0) currentStateIndex = static_cast<int>(_animatorStatesNames.size()) - 1;
  PlayPose(_animatorStatesNames[static_cast<size_t>(currentStateIndex)]);
}

bool Human::HasEmptyPose() const {
  Animator* a = _animator.get();
  return !a || a->currentStateName() == "Empty";
}

std::string Human::currentPoseName() const {
  Animator* a = _animator.get();
  return a ? a->currentStateName() : "Empty";
}

void Human::IgnoreCollisionWith(GameObject* other) {
  if (auto* i = _ignoreCollisionBetweenChildren.get()) i->IgnoreObject(other);
}
void Human::UnIgnoreCollisionWith(GameObject* other) {
  if (auto* i = _ignoreCollisionBetweenChildren.get()) i->UnIgnoreObject(other);
}

void Human::HealAllBones() {
  for (auto& r : ConnectedBodyParts)
    if (BodyPart* p = r.get()) p->Heal();
}
