// An object a person's hand can hold: a blade, a firearm. Its rigid body carries the tag
// "Item", by which hands recognise it. Used while held, it stabs toward the pointer; a
// blade cuts people it strikes hard enough, held or not.
//
// The hand calls Take after it has parented the item under its hold point and jointed it,
// and Drop after it has removed the joint and un-parented it.
#pragma once
#include <optional>
#include <vector>

#include "objects/audio.h"
#include "objects/usable.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace ry {
class Collider2D;
class Rigidbody2D;
class SortingGroup;
}  // namespace ry

class BodyPart;
class Human;

// What an item's template decides about its use, handed over once.
struct ItemDef {
  std::vector<Audio::Clip> _useSounds;  // a firearm's shot; one is picked per shot
  std::vector<Audio::Clip> _cutSounds;  // a blade's cut; one is picked per wound it opens
  float _stabStartForce = 0;  // speed of the back-swing, units per second
  float _timeToStab = 0;      // scaled seconds between back-swing and thrust
  float _stabForce = 0;       // speed of the thrust, units per second
};

class Item : public Usable {
  RY_COMPONENT(Item)
 public:
  Item() = default;
  explicit Item(ItemDef def) : _def(std::move(def)) {}
  // A copy (Scene::Instantiate) is a free item, whoever held the original.
  Item(const Item& o);

  // --- data, set per template ---
  ry::Ref<ry::GameObject> HoldPoint;  // the point the hand fixes to its own hold point; none: the contact point
  bool IsBlade = false;
  float MagnitudeToCut = 5;  // squared relative speed a cut must exceed, (units per second) squared

  // --- interface ---
  bool IsTaken() const { return _isTaken; }
  Human* creature() const;
  BodyPart* bodyPart() const;
  const ItemDef& definition() const { return _def; }
  // The draw order of the item's sorting group while nobody holds it.
  int initialSortingOrder() const { return _initialSortingOrder; }

  virtual void Take(Human* creature);
  virtual void Drop();
  // Stabs toward the pointer (the holder first turns to face it); a firearm also fires.
  void Use() override;
  // Use (through the virtual slot) from the possess panel's ring, whose use button sits
  // under the pointer: an item nobody holds is used the way it points, its stab along its
  // own length, without turning toward the pointer. A held item is used as by Use.
  void UseWhereItPoints();
  // Use, toward `point` in place of the pointer: a person's arm that has aimed the item uses
  // it at the goal it aimed at, wherever the pointer has gone since the tap.
  void UseToward(ry::Vec2 point);

  // --- engine callbacks
  void Awake() override;
  void Start() override;
  void OnCollisionEnter2D(const ry::Collision2D& collision) override;
  // Opens the cuts a piercing blade made in the last step on people it did not go into.
  void Update() override;

 protected:
  ItemDef _def;
  ry::Ref<BodyPart> _bodyPart;
  ry::Ref<Human> _creature;
  ry::Ref<ry::Rigidbody2D> _rigidBody;  // the first on the object or its children
  ry::Ref<ry::Collider2D> _collider;    // the first on the object or its children: the one that cuts

 private:
  // Toward the pointer, or along the item's own length (see UseWhereItPoints).
  ry::Sequence Stab(bool towardPointer);
  // Where this use goes: the goal given to UseToward, else the pointer.
  ry::Vec3 UsePoint() const;
  // The item's rotation toward the stab angle, turned half round for a holder facing left.
  void FaceStabAngle(float stabAngle);
  // A wound on `part` at `point` (world), with a cut sound there.
  void Cut(BodyPart* part, ry::Vec2 point);

  struct PendingCut {
    ry::Ref<BodyPart> part;
    ry::Vec2 point;
  };
  std::vector<PendingCut> _pendingCuts;  // a piercing blade's cuts of the last step

  bool _isTaken = false;
  bool _usesWhereItPoints = false;  // inside UseWhereItPoints
  std::optional<ry::Vec2> _usePoint;      // the goal of the use (and its stab) under way, if not the pointer
  std::optional<ry::Vec2> _nextUsePoint;  // UseToward's goal, for the Use it calls
  ry::Ref<ry::SortingGroup> _sortingGroup;
  int _initialSortingOrder = 0;
  bool _hasInitialSortingOrder = false;
};
