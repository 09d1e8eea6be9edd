// Something that goes bang: a grenade or a block of explosive. It is an item, so a person
// can hold it, and it works without a person too (the possess panel's use button).
//
// Used, its fuse is lit (a click and a hiss, a spark while it burns) and after the fuse's
// scaled seconds it explodes (Explosion::Blast) and is gone; a paused game holds the fuse.
// Used while a person holds it, the person throws it: the stab swings it toward the
// pointer and the hand lets go as it thrusts. Used loose, it is only lit (no stab). A block also goes off when something hits it
// hard enough (squared relative speed above its threshold: a bullet, a hammer, a hard
// fall), and every explosive goes off when a blast reaches it. Deleting a lit explosive or
// clearing the scene simply ends its fuse.
#pragma once
#include <vector>

#include "objects/audio.h"
#include "objects/explosion.h"
#include "objects/item.h"
#include "platform/core/sequence.h"

// What an explosive's template decides, handed over once.
struct ExplosiveDef {
  float _fuseSeconds = 3;      // scaled seconds from use to the blast
  // A collision whose squared relative speed, (units per second) squared, is above this
  // sets it off at once; 0 never.
  float _magnitudeToGoOff = 0;
  std::vector<Audio::Clip> _lightSounds;  // when it is used: the pin, the fuse's hiss, a beep
  ry::Ref<ry::GameObject> _litMark;       // shown while the fuse burns (a spark); optional
  ExplosionDef _explosion;
  // Held and used, it leaves the hand `_throwAfterSeconds` after the use (as the stab
  // thrusts) and flies toward the pointer at `_throwSpeed` units per second; 0 keeps it in hand.
  float _throwSpeed = 0;
  float _throwAfterSeconds = 0.2f;
};

class Explosive : public Item {
  RY_COMPONENT(Explosive)
 public:
  Explosive() = default;
  Explosive(ItemDef item, ExplosiveDef def) : Item(std::move(item)), _explosive(std::move(def)) {}
  // A copy of a lit explosive burns on with the fuse left; it has not gone off.
  Explosive(const Explosive& o);

  const ExplosiveDef& explosiveDefinition() const { return _explosive; }
  bool isLit() const { return _isLit; }
  bool hasExploded() const { return _hasExploded; }
  // Scaled seconds left until the blast (meaningful while lit).
  float fuseLeft() const { return _fuseLeft; }

  // Lights the fuse (once) and, held, throws it.
  void Use() override;
  // Goes off within `delay` scaled seconds: a fuse already burning shorter is left alone.
  // Does nothing once it has gone off.
  void SetOff(float delay);
  // Goes off now (a fuse that has run out, a hard hit's next frame): the blast, then it is gone.
  void Explode();

  void Update() override;
  void OnCollisionEnter2D(const ry::Collision2D& collision) override;

 private:
  void Light();
  void LetGoOfHand();
  ry::Sequence ThrowFromHand();

  ExplosiveDef _explosive;
  bool _isLit = false;
  bool _hasExploded = false;
  float _fuseLeft = 0;
};
