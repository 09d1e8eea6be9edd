// An object a person's hand can hold: a blade, a firearm. Its rigid body carries the tag
// "Item", by which hands recognise it. Used while held, it stabs toward the pointer; a
// blade cuts people it strikes hard enough, held or not.
//
// The hand calls Take after it has parented the item under its hold point and jointed it,
// and Drop after it has removed the joint and un-parented it.
#pragma once
#include "objects/usable.h"
#include "platform/core/object.h"

class BodyPart;
class Human;

class Item : public Usable {
  RY_COMPONENT(Item)
 public:
  // --- data, set per template ---
  ry::Ref<ry::GameObject> HoldPoint;  // the point the hand fixes to its own hold point; none: the contact point
  bool IsBlade = false;
  float MagnitudeToCut = 5;  // squared relative speed a cut must exceed, (units per second) squared

  // --- interface ---
  bool IsTaken() const { return _isTaken; }
  Human* creature() const { return _creature.get(); }
  BodyPart* bodyPart() const { return _bodyPart.get(); }

  virtual void Take(Human* creature);
  virtual void Drop();
  void Use() override;

 protected:
  ry::Ref<BodyPart> _bodyPart;
  ry::Ref<Human> _creature;

 private:
  bool _isTaken = false;
};
