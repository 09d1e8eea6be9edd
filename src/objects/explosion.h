// The blast of an explosive: one call that does everything a bang does to the scene.
//
// Every dynamic body with a collider within the radius gets an impulse away from the
// centre, falling off linearly with the distance to its nearest point (nothing shields
// anything: a crate between the blast and a person does not stop it) and weighed against
// the whole thing it belongs to, so a crate flies as a crate and a person as a person. Each body part it
// reaches is hit through its wound layers with a grade by distance (3 in the inner third,
// 2 in the middle third, 1 beyond), so it loses blood, goes limp and shows wounds as a hard
// impact would; parts closer still get an open wound, and limbs (the parts whose bones can
// break) within the smallest radius are torn off. Other explosives in reach are set off
// after a short delay that grows with their distance, so a heap of them goes off as a
// ripple, never as a chain of calls inside one another, and none goes off twice. Then the
// flash, fire, smoke and flying debris, the sound, and a shake of the view (the option
// `ExplosionCameraShake`, 0 turns it off).
#pragma once
#include <vector>

#include "objects/audio.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace ry {
class GameObject;
class Scene;
}  // namespace ry

// What an explosive's template decides about its blast, handed over once.
struct ExplosionDef {
  float _radius = 4;          // units: everything within is pushed and hurt
  // Speed change (units per second) at the centre of a thing of 1 kg; a thing of mass m gets
  // 1/sqrt(m) times it, so light things fly faster than heavy ones, but not absurdly faster.
  // A thing is everything under one top-level object: a person is thrown as a whole person.
  float _force = 8;
  float _lift = 0.35f;        // added upward share of the push, so things are thrown up and out
  // The push never makes a body faster than this (units per second): a hand beside the
  // blast, or a body caught by a heap of them going off, is thrown hard, not shot away.
  float _maxSpeed = 10;
  float _woundRadius = 1.2f;  // body parts nearer than this get an open wound
  float _tearOffRadius = 0.6f;  // limbs nearer than this are torn off
  float _chainDelay = 0.06f;    // scaled seconds before an explosive at the centre goes off too...
  float _chainDelayPerUnit = 0.04f;  // ...and this much later per unit of distance
  float _shake = 0.35f;         // view shake at the centre of the view, world units (option at 100%)
  float _shakeSeconds = 0.7f;   // real seconds the shake takes to die away
  ry::Ref<ry::GameObject> _effect;                 // flash, fire and smoke, placed at the centre
  std::vector<ry::Ref<ry::GameObject>> _debris;    // pieces thrown out, picked in turn
  int _debrisCount = 0;
  float _debrisSpeedMin = 3, _debrisSpeedMax = 9;  // units per second
  std::vector<Audio::Clip> _sounds;                // the bang; one is picked
};

// What one blast did, for tests and the dump.
struct BlastReport {
  int bodiesPushed = 0;
  int partsHit = 0;
  int woundsOpened = 0;
  int limbsTornOff = 0;
  int explosivesSetOff = 0;
  int debrisThrown = 0;
};

class Explosion {
 public:
  // The blast at `at`. `source` (the explosive going off, may be none) and what hangs below
  // it are neither pushed nor set off again.
  static BlastReport Blast(ry::Scene& scene, ry::Vec2 at, const ExplosionDef& def, ry::GameObject* source);

  // The grade a body part gets `distance` from the centre of a blast of `radius`: 3, 2 or 1
  // by thirds of the radius; 0 outside it.
  static int Level(float distance, float radius);
  // The share of the full push at `distance`: 1 at the centre, falling linearly to 0 at the radius.
  static float Falloff(float distance, float radius);

  // Blasts in `scene` since it was last (re)loaded.
  static int CountIn(const ry::Scene& scene);
};
