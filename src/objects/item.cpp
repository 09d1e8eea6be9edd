#include "objects/item.h"

#include <cmath>
#include <utility>

#include "creatures/body_part.h"
#include "creatures/human.h"
#include "interaction/grabber.h"
#include "interaction/input.h"
#include "objects/penetrative.h"
#include "options/options_panel.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

namespace {
constexpr float kTurnMargin = 0.75f;  // units beside the item within which the holder keeps its facing
constexpr float kHeldDrawOffset = -10;  // a held item draws just behind the hand that holds it
// The stab looks at the pointer from this far behind the scene (world units), as a camera set
// back from it would: the pointer r units from the item gives r / sqrt(r² + depth²) of the
// stab's speed, so a pointer close beside the item stabs softly (half speed at 0.58 units)
// and one a few units away nearly fully. The game's camera sits in the scene's own plane, so
// the depth is the stab's own, not the camera's.
constexpr float kStabDepth = 1;
}  // namespace

// Holder, body and collider references are left empty, so the copy's own Awake must find its
// components.
Item::Item(const Item& o)
    : Usable(o),
      HoldPoint(o.HoldPoint),
      IsBlade(o.IsBlade),
      MagnitudeToCut(o.MagnitudeToCut),
      _def(o._def),
      _initialSortingOrder(o._initialSortingOrder),
      _hasInitialSortingOrder(o._hasInitialSortingOrder) {}

Human* Item::creature() const { return _creature.get(); }
BodyPart* Item::bodyPart() const { return _bodyPart.get(); }

void Item::Awake() {
  _rigidBody = GetComponentInChildren<Rigidbody2D>();
  _collider = GetComponentInChildren<Collider2D>();
  if (OptionsPanel::RandomFlipOnSpawn) {
    // The upper bound is excluded, so this draws -1 or 0: -1 mirrors the item, 0 leaves it.
    int sign = Random::Range(-1, 1) < 0 ? -1 : 1;
    Vec3 s = transform()->localScale();
    transform()->SetLocalScale({s.x * static_cast<float>(sign), s.y, s.z});
  }
}

void Item::Start() {
  _sortingGroup = GetComponentInChildren<SortingGroup>();
  // A copy of a held item keeps the order its original had before it was taken.
  if (SortingGroup* g = _sortingGroup.get(); g && !_hasInitialSortingOrder) {
    _initialSortingOrder = g->sortingOrder;
    _hasInitialSortingOrder = true;
  }
}

void Item::Take(Human* creature) {
  _isTaken = true;
  _creature = creature;
  _bodyPart = gameObject()->GetComponentInParent<BodyPart>();
  Vec3 s = transform()->localScale();
  transform()->SetLocalScale({std::fabs(s.x), s.y, s.z});
  // Start must record the loose draw order before it is overwritten below; its flag then keeps the
  // later Start from recording the held order instead.
  if (!_hasInitialSortingOrder) Start();  // taken before its first frame
  BodyPart* part = _bodyPart.get();
  SortingGroup* group = GetComponentInChildren<SortingGroup>();
  if (part && group)
    if (SpriteRenderer* skin = part->GetComponentInChildren<SpriteRenderer>())
      group->sortingOrder = skin->sortingOrder + static_cast<int>(kHeldDrawOffset);
}

void Item::Drop() {
  if (SortingGroup* g = _sortingGroup.get()) g->sortingOrder = _initialSortingOrder;
  _isTaken = false;
  _creature = nullptr;
  _bodyPart = nullptr;
}

void Item::Use() {
  Usable::Use();
  _usePoint = std::exchange(_nextUsePoint, std::nullopt);
  // Not while the grab tool drags the holder about (nor, for a free item, while it holds
  // anything that belongs to no person).
  if (GameObject* grabbed = Grabber::GrabbedObject())
    if (grabbed->GetComponentInParent<Human>() == _creature.get()) return;
  if (Human* holder = _creature.get(); holder && Time::deltaTime() > 0) {
    float px = UsePoint().x, ix = transform()->position().x;
    if ((holder->IsTurnedToLeft && px > ix + kTurnMargin) || (!holder->IsTurnedToLeft && px < ix - kTurnMargin))
      holder->Flip();
  }
  StopAllSequences();
  StartSequence(Stab(!_usesWhereItPoints || _creature));
}

void Item::UseWhereItPoints() {
  _usesWhereItPoints = true;
  Use();
  _usesWhereItPoints = false;
}

void Item::UseToward(Vec2 point) {
  _nextUsePoint = point;
  Use();
  _nextUsePoint.reset();  // a firearm still cooling down never got to it
}

Vec3 Item::UsePoint() const { return _usePoint ? Vec3{_usePoint->x, _usePoint->y, 0} : Input::WorldPosition(); }

void Item::FaceStabAngle(float stabAngle) {
  Human* holder = _creature.get();
  // A stab angle of 30 degrees becomes 210 for a holder facing left.
  transform()->SetRotation(stabAngle + (holder && holder->IsTurnedToLeft ? 180.0f : 0.0f));
}

Sequence Item::Stab(bool towardPointer) {
  co_await EndOfFrame();
  Vec3 pointer = UsePoint(), at = transform()->position();
  const float stabAngle = std::atan2(pointer.y - at.y, pointer.x - at.x) * kRad2Deg;
  if (BodyPart* part = _bodyPart.get()) part->PreventBreakingForASecond();
  if (towardPointer) FaceStabAngle(stabAngle);
  // Toward the pointer, weaker close beside the item; or straight along the item, the way a
  // firearm fires (the other way when it is mirrored).
  auto direction = [this, towardPointer] {
    if (!towardPointer) return transform()->lossyScale().x > 0 ? transform()->right() : -transform()->right();
    Vec2 d = (UsePoint() - transform()->position()).xy();
    float r = d.Magnitude();
    return r > 1e-5f ? d / std::sqrt(r * r + kStabDepth * kStabDepth) : Vec2{};
  };
  if (Rigidbody2D* rb = _rigidBody.get()) rb->SetVelocity(rb->velocity() - direction() * _def._stabStartForce);
  co_await WaitSeconds(_def._timeToStab);
  if (towardPointer) FaceStabAngle(stabAngle);
  if (Rigidbody2D* rb = _rigidBody.get()) rb->SetVelocity(rb->velocity() + direction() * _def._stabForce);
}

void Item::OnCollisionEnter2D(const Collision2D& collision) {
  if (!IsBlade || !collision.self || collision.self != _collider.get()) return;
  Rigidbody2D* other = collision.otherBody;
  if (!other || !other->gameObject()->CompareTag("Creature") || !collision.other) return;
  if (collision.relativeVelocity.SqrMagnitude() <= MagnitudeToCut) return;
  BodyPart* part = collision.other->gameObject()->GetComponentInParent<BodyPart>();
  if (!part) return;
  Vec2 point = collision.other->ClosestPoint(collision.GetContact(0).point);
  // A blade that also pierces (a spear) makes one wound of a strike, where it goes in. The
  // parts it touches in the same step are told one by one, so its cuts wait until the step
  // is over and it is known whether it went into that person.
  if (const Penetrative* piercing = GetComponent<Penetrative>()) {
    if (!piercing->Pierces(collision)) _pendingCuts.push_back({part, point});
    return;
  }
  Cut(part, point);
}

void Item::Update() {
  if (_pendingCuts.empty()) return;
  const Penetrative* piercing = GetComponent<Penetrative>();
  Human* pierced = piercing ? piercing->penetratedHuman() : nullptr;
  for (auto& [part, point] : std::exchange(_pendingCuts, {}))
    if (BodyPart* p = part.get(); p && (!pierced || p->Creature.get() != pierced)) Cut(p, point);
}

void Item::Cut(BodyPart* part, Vec2 point) {
  part->AddOpenWound(part->gameObject(), point);
  if (Audio* audio = Audio::Instance) audio->MakeRandomlyPickedSound(_def._cutSounds, point, nullptr, 1, 128, false);
}
