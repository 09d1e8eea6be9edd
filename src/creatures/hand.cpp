#include "creatures/hand.h"

#include <algorithm>
#include <cmath>

#include "creatures/arm.h"
#include "creatures/body_part.h"
#include "creatures/human.h"
#include "creatures/ragdoll_support.h"
#include "objects/item.h"
#include "objects/on_pressure_destroyer.h"
#include "options/option_values.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"

using namespace ry;

namespace {
bool TouchesOtherHuman(const RotateToSurface* foot) { return foot && foot->IsTouchingOtherHuman; }

// Whether one of `person`'s hands clutches `other`.
bool Clutches(const Human* person, const Human* other) {
  for (auto& a : person->Arms)
    if (Arm* arm = a.get())
      if (Hand* hand = arm->Hand(); hand && hand->clutchedCreature() == other) return true;
  return false;
}
}  // namespace

::Item* Hand::Item() const { return _item.get(); }
Human* Hand::creature() const { return _creature.get(); }
GameObject* Hand::objectHoldPoint() const { return _def._objectHoldPoint.get(); }
HingeJoint2D* Hand::grabJoint() const { return _grabJoint.get(); }
Human* Hand::clutchedCreature() const { return _grabbedCreature.get(); }

void Hand::Awake() {
  _bodyPart = GetComponent<BodyPart>();
  _creature = GetComponentInParent<Human>();
  _grabJointBreakForce = OptionValues::HumanHandGrabForceLimitWhileInTheAir;
  _subscribed = false;  // a copy of a live hand has not subscribed yet
}

// On death the clutch goes first, then the held item.
void Hand::DeathListener::operator()() const {
  hand->DestroyGrabJoint();
  hand->Drop();
}

void Hand::OnEnable() { Subscribe(true); }

// A hand hidden or deleted lets go of what it clutches (so the clutched person is not kept
// limp by a holder that is gone) and ends its drop wait (so the item collides again).
void Hand::OnDisable() {
  Subscribe(false);
  DestroyGrabJoint();
  EndDropWait();
}

void Hand::Subscribe(bool on) {
  Human* h = _creature.get();
  if (!h || on == _subscribed) return;
  if (on) {
    h->HasDied.push_back(DeathListener{this});
  } else {
    std::erase_if(h->HasDied, [this](const std::function<void()>& f) {
      const DeathListener* l = f.target<DeathListener>();
      return l && l->hand == this;
    });
  }
  _subscribed = on;
}

// ---------------------------------------------------------------- clinging

void Hand::Update() {
  // Clutching nothing (nearly always), the hand sleeps until it clings to something.
  if (!_grabJoint) {
    SleepUntil(kSleepForever);
    return;
  }
  if (ShouldLetGo()) DestroyGrabJoint();
}

// A clutch lasts while the person is held: by the grab tool, or by another person's hand
// as long as it is off its feet or stands on another person. A clutch made while merely
// falling is let go in the next frame; one whose body is gone is let go at once.
bool Hand::ShouldLetGo() const {
  HingeJoint2D* j = _grabJoint.get();
  if (!j->connectedBody()) return true;
  Human* h = _creature.get();
  if (!h) return true;
  if (h->IsGrabbedByTool) return false;
  if (!IsHeldByOthers()) return true;
  return Touches(_def._frontFoot.get()) && Touches(_def._backFoot.get()) &&
         !TouchesOtherHuman(_def._frontFoot.get()) && !TouchesOtherHuman(_def._backFoot.get());
}

// Held by another person's hand, not counting one that this person clutches itself: two
// people clutching each other would hold each other up for good, limp on the ground.
bool Hand::IsHeldByOthers() const {
  Human* h = _creature.get();
  if (!h) return false;
  for (auto& r : h->CreaturesGrabbedBy)
    if (Human* holder = r.get(); holder && !Clutches(h, holder)) return true;
  return false;
}

void Hand::OnCollisionEnter2D(const Collision2D& c) {
  Human* h = _creature.get();
  BodyPart* part = _bodyPart.get();
  if (!h || h->IsDead || _isDroppingItem) return;
  if (part && (part->IsBroken || part->IsTornOff)) return;
  TryPickup(c);
  TryCling(c);
}

void Hand::TryPickup(const Collision2D& c) {
  if (_item || !IsAskedToTakeAnItem || !IsAskedToTakeAnItem(_creature.get())) return;
  if (!c.otherBody || !c.otherBody->gameObject()->CompareTag("Item") || !c.otherObject) return;
  ::Item* item = c.otherObject->GetComponentInParent<::Item>();
  if (!item || item->IsTaken()) return;
  Vec2 p = c.GetContact(0).point;
  Pickup(item, {p.x, p.y, 0});
  if (OnItemTaken) OnItemTaken();
}

// A hand that holds an item never clings; nor does the hand of a person that stands on
// at least one foot while nobody holds it.
void Hand::TryCling(const Collision2D& c) {
  Human* h = _creature.get();
  if (_grabJoint || _item || !c.otherBody || c.otherBody->gameObject()->CompareTag("Item")) return;
  bool held = h->IsGrabbedByTool || IsHeldByOthers();
  if (!held && (Touches(_def._frontFoot.get()) || Touches(_def._backFoot.get()))) return;
  Human* other = c.otherObject ? c.otherObject->GetComponentInParent<Human>() : nullptr;
  if (other == h) return;

  Vec2 contact = c.GetContact(0).point;
  Vec2 at = c.other ? c.other->ClosestPoint(contact) : contact;
  auto* joint = gameObject()->AddComponent<HingeJoint2D>();
  joint->SetConnectedBody(c.otherBody);
  joint->SetBreakForce(_grabJointBreakForce);
  joint->SetAnchor(transform()->InverseTransformPoint({at.x, at.y, 0}).xy());
  // The same world point on the other body, frozen there.
  joint->SetAutoConfigureConnectedAnchor(false);
  joint->SetConnectedAnchor(c.otherBody->transform()->InverseTransformPoint({at.x, at.y, 0}).xy());
  _grabJoint = joint;
  SleepUntil(0);  // from this frame on it looks each frame whether to let go
  _grabbedCreature = other;
  if (other) other->AddGrabbedBy(h);
}

// Released at once; the joint itself goes at the end of the frame and counts as present
// until then, so the hand clutches nothing else within that frame.
void Hand::DestroyGrabJoint() {
  HingeJoint2D* j = _grabJoint.get();
  if (!j || !j->enabled()) return;
  if (Human* other = _grabbedCreature.get()) other->RemoveGrabbedBy(_creature.get());
  _grabbedCreature = nullptr;
  j->SetEnabled(false);
  scene().Destroy(j);
}

void Hand::OnJointBreak2D(Joint2D* joint) {
  if (joint && joint == _grabJoint.get()) DestroyGrabJoint();
}

// ---------------------------------------------------------------- holding an item

void Hand::Pickup(::Item* item, Vec3 holdPoint) {
  GameObject* hold = _def._objectHoldPoint.get();
  Human* h = _creature.get();
  auto* handBody = GetComponent<Rigidbody2D>();
  if (!item || !hold || !handBody) return;
  GameObject* go = item->gameObject();
  Transform* t = go->transform();
  if (BodyPart* part = _bodyPart.get()) part->PreventBreakingForASecond();
  if (h) h->IgnoreCollisionWith(go);
  // The point pinned: the item's own hold point, else where the hand touched it.
  if (GameObject* own = item->HoldPoint.get()) holdPoint = own->transform()->position();
  Vec3 anchor = t->InverseTransformPoint({holdPoint.x, holdPoint.y, 0});
  t->SetParent(hold->transform(), true);
  // Mirrored as the hand is (the item's Take does the same), so that it points the hand's
  // way whichever way the person faces.
  Vec3 s = t->localScale();
  t->SetLocalScale({std::fabs(s.x), s.y, s.z});

  auto* joint = go->AddComponent<HingeJoint2D>();
  joint->SetAutoConfigureConnectedAnchor(false);
  joint->SetConnectedBody(handBody);
  joint->SetAnchor(anchor.xy());
  joint->SetConnectedAnchor(hold->transform()->localPosition().xy());
  t->SetRotation(hold->transform()->WorldAngle());
  // The item is placed in the hand straight away rather than yanked there by the joint,
  // which would jerk a light hand toward a heavy item.
  Vec3 pinned = t->TransformPoint(anchor);
  Vec3 target = hold->transform()->position();
  Vec3 p = t->position();
  t->SetPosition({p.x + target.x - pinned.x, p.y + target.y - pinned.y, p.z});
  joint->SetLimits({0, 0});
  joint->SetUseLimits(true);

  _itemJoint = joint;
  item->Take(h);
  _item = item;
}

void Hand::Drop() {
  ::Item* item = _item.get();
  if (!item) return;
  if (_isDroppingItem) {  // a drop wait already runs (a pick-up made during it): start afresh
    StopAllSequences();
    EndDropWait();
  }
  StartSequence(WaitBeforeReadyToPickupAgain(Ref<GameObject>(item->gameObject())));
  if (HingeJoint2D* j = _itemJoint.get()) {
    j->SetEnabled(false);
    scene().Destroy(j);
  }
  _itemJoint = nullptr;
  item->transform()->SetParent(nullptr, true);
  item->Drop();
  _item = nullptr;
}

Sequence Hand::WaitBeforeReadyToPickupAgain(Ref<GameObject> item) {
  _isDroppingItem = true;
  _droppedItem = item;
  co_await WaitSeconds(1);
  EndDropWait();
}

// The dropped item collides with the person again (unless it was deleted meanwhile).
void Hand::EndDropWait() {
  if (!_isDroppingItem) return;
  if (Human* h = _creature.get())
    if (GameObject* item = _droppedItem.get()) h->UnIgnoreCollisionWith(item);
  _droppedItem = nullptr;
  _isDroppingItem = false;
}

void creatures::InstallHandHooks() {
  OnPressureDestroyer::DropHeldItem = [](GameObject* bodyPart) {
    if (!bodyPart) return;
    for (Hand* hand : bodyPart->GetComponentsInChildren<Hand>(true)) hand->Drop();
  };
}
