#include "creatures/human.h"

#include <cmath>

#include "options/option_values.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"

using namespace ry;

void Human::Awake() {
  _ignoreCollisionBetweenChildren = GetComponent<IgnoreCollisionBetweenChildren>();
  CreaturesGrabbedBy.clear();
  _initialAmountOfBlood = OptionValues::HumanInitialBloodAmount;
  _animator = GetComponentInChildren<Animator>(true);
  _animatorStatesNames = {"Empty"};
  if (Animator* a = _animator.get())
    for (const AnimationClip* c : a->clips()) _animatorStatesNames.push_back(c->name());
  ConnectedBodyParts.clear();
  std::vector<BodyPart*> parts = GetComponentsInChildren<BodyPart>();
  for (BodyPart* p : parts) ConnectedBodyParts.emplace_back(p);
  // Blood goes by drawn size: the option is a density, so a larger person holds more.
  float n = static_cast<float>(parts.size());
  float total = 0;
  for (BodyPart* p : parts) {
    Vec2 size{};
    if (auto* r = p->GetComponentInChildren<SpriteRenderer>()) size = r->bounds().size();
    float share = (_initialAmountOfBlood / n) * (size.x * size.y) * 16;
    p->_initialAmountOfBlood = p->_blood = share;
    total += share;
  }
  _initialAmountOfBlood = total;
  CurrentBlood = total;
}

void Human::Start() {
  if (_turnOnStart) Flip();
}

GameObject* Human::GetTorsoTransformThatIsNotTornOff() const {
  for (const Ref<BodyPart>* r : {&_hipsJointBreaker, &_navelJointBreaker, &_chestJointBreaker})
    if (BodyPart* p = r->get(); p && !p->IsTornOff) return p->gameObject();
  return nullptr;
}

void Human::Update() {
  if (IsDead) return;
  float dt = Time::deltaTime();
  float sum = 0;
  for (auto& r : ConnectedBodyParts)
    if (BodyPart* p = r.get()) sum += p->_blood;
  CurrentBlood = sum;
  if (CurrentBlood <= 0) Die();
  GameObject* torso = GetTorsoTransformThatIsNotTornOff();
  GameObject* pose = _pose.get();
  if (!torso) {
    if (pose) pose->SetActive(false);
    return;
  }
  if (!pose) return;
  Transform* pt = pose->transform();
  pt->SetPositionAndRotation(torso->transform()->position(), torso->transform()->WorldAngle());

  auto touching = [](const Ref<RotateToSurface>& r) { return r && r->IsTouchingSomething; };
  bool touch = touching(_frontFoot) || touching(_backFoot) || touching(_frontHand) || touching(_backHand);
  _rotationTowardsPoseProgress += (touch ? _poseProgressIncreaseMultiplier : -_poseProgressDecreaseMultiplier) * dt;
  _rotationTowardsPoseProgress = mathf::Clamp01(_rotationTowardsPoseProgress);

  BodyPart* hips = _hipsJointBreaker.get();
  float distance = hips && hips->IsTornOff ? _stabilizerRayDistance * 0.5f : _stabilizerRayDistance;
  RaycastHit2D hit =
      PhysicsWorld::Of(scene()).Raycast(pt->position().xy(), {0, -1}, distance, _stabilizerLayerMask);
  if (!hit) return;
  float a = mathf::NormalizeAngle360(Vec2::SignedAngle({0, 1}, hit.normal));
  if (!(a < _surfaceAngleLimit || 360 - a < _surfaceAngleLimit)) return;
  float step = _rotationTowardsPoseCurve.Evaluate(_rotationTowardsPoseProgress) * _poseRotationSpeed;
  float current = pt->WorldAngle();
  float delta = mathf::DeltaAngle(current, a);
  if (std::fabs(delta) > step) delta = delta > 0 ? step : -step;
  pt->SetRotation(current + delta);
}

void Human::Die() {
  if (IsDead) return;
  IsDead = true;
  if (GameObject* pose = _pose.get()) pose->SetActive(false);
  HasDied.Raise();
}

void Human::Flip() {
  GameObject* torso = GetTorsoTransformThatIsNotTornOff();
  if (!torso) return;  // nothing left to turn round
  IsTurnedToLeft = !IsTurnedToLeft;
  Vec3 s = torso->transform()->localScale();
  torso->transform()->SetLocalScale({-s.x, s.y, s.z});
  if (GameObject* pose = _pose.get()) {
    Vec3 ps = pose->transform()->localScale();
    pose->transform()->SetLocalScale({-ps.x, ps.y, ps.z});
  }
  for (auto& r : ConnectedBodyParts)
    if (BodyPart* p = r.get()) p->Flip();
}

void Human::PlayPose(const std::string& stateName) {
  if (Animator* a = _animator.get()) a->Play(stateName);
}

void Human::NextPose() {
  if (_animatorStatesNames.empty()) return;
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
