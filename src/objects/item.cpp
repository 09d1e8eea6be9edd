#include "objects/item.h"

#include <cmath>
#include <utility>

#include "creatures/body_part.h"
#include "creatures/human.h"
#include "interaction/grabber.h"
#include "interaction/input.h"
#include "options/options_panel.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

namespace {
constexpr float kTurnMargin = 0.75f;  // units beside the item within which the holder keeps its facing
constexpr float kHeldDrawOffset = -10;  // a held item draws just behind the hand that holds it
}  // namespace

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
  StartSequence(Stab());
}

void Item::UseToward(Vec2 point) {
  _nextUsePoint = point;
  Use();
  _nextUsePoint.reset();  // a firearm still cooling down never got to it
}

Vec3 Item::UsePoint() const { return _usePoint ? Vec3{_usePoint->x, _usePoint->y, 0} : Input::WorldPosition(); }

void Item::FaceStabAngle(float stabAngle) {
  Human* holder = _creature.get();
  transform()->SetRotation(stabAngle + (holder && holder->IsTurnedToLeft ? 180.0f : 0.0f));
}

Sequence Item::Stab() {
  co_await EndOfFrame();
  Vec3 pointer = UsePoint(), at = transform()->position();
  float stabAngle = std::atan2(pointer.y - at.y, pointer.x - at.x) * kRad2Deg;
  if (BodyPart* part = _bodyPart.get()) part->PreventBreakingForASecond();
  FaceStabAngle(stabAngle);
  // Toward the pointer through the camera's depth: a pointer close beside the item gives
  // a weaker stab.
  auto towardPointer = [this] {
    Vec3 d = UsePoint() - transform()->position();
    float m = d.Magnitude();
    return m > 1e-5f ? Vec2{d.x / m, d.y / m} : Vec2{};
  };
  if (Rigidbody2D* rb = _rigidBody.get()) rb->SetVelocity(rb->velocity() - towardPointer() * _def._stabStartForce);
  co_await WaitSeconds(_def._timeToStab);
  FaceStabAngle(stabAngle);
  if (Rigidbody2D* rb = _rigidBody.get()) rb->SetVelocity(rb->velocity() + towardPointer() * _def._stabForce);
}

void Item::OnCollisionEnter2D(const Collision2D& collision) {
  if (!IsBlade || !collision.self || collision.self != _collider.get()) return;
  Rigidbody2D* other = collision.otherBody;
  if (!other || !other->gameObject()->CompareTag("Creature") || !collision.other) return;
  if (collision.relativeVelocity.SqrMagnitude() <= MagnitudeToCut) return;
  BodyPart* part = collision.other->gameObject()->GetComponentInParent<BodyPart>();
  if (!part) return;
  Vec2 point = collision.other->ClosestPoint(collision.GetContact(0).point);
  part->AddOpenWound(part->gameObject(), point);
  if (Audio* audio = Audio::Instance) audio->MakeRandomlyPickedSound(_def._cutSounds, point, nullptr, 1, 128, false);
}
