/*
 * Runs a four-phase timer on the physics step; each phase change goes through Enter, which has
 * Drive set the motor and adds the stroke sound, while Resume calls Drive directly and stays
 * silent.
 */
#include "objects/press_cycle.h"

#include <algorithm>
#include <utility>

#include "objects/audio.h"
#include "platform/core/core.h"

using namespace ry;

void PressCycle::Start() {
  if (!_joint)
    Log::Warning("\"" + name() + "\" has a PressCycle without its ram's joint, so it stands still; set _joint.");
  Enter(Phase::RestAbove);
}

bool PressCycle::Drive(Phase p) {
  _phase = p;
  _timer = 0;
  SliderJoint2D* joint = _joint.get();
  if (!joint) return false;
  float speed = p == Phase::Down ? Speed : p == Phase::Up ? -Speed : 0;
  joint->SetMotor({speed, Force});
  // Stays on at rest too: a target speed of 0 makes the motor hold the ram, with up to Force.
  joint->SetUseMotor(true);
  if (Rigidbody2D* rb = joint->attachedRigidbody()) rb->WakeUp();
  return speed != 0;
}

void PressCycle::Enter(Phase p) {
  if (Drive(p))
    if (Audio* audio = Audio::Instance)
      audio->MakeSound(_strokeSound, transform()->position().xy(), gameObject(), 1, 128, false);
}

void PressCycle::Resume(Phase p, float seconds) {
  Drive(p);
  // Must follow Drive, which zeroes the timer.
  _timer = std::max(0.0f, seconds);
}

void PressCycle::FixedUpdate() {
  _timer += Time::fixedDeltaTime();
  bool moving = _phase == Phase::Down || _phase == Phase::Up;
  // With the defaults a stroke lasts 2 / 1 = 2 seconds and a rest 1; time past the limit is
  // dropped, not carried over.
  if (_timer < (moving ? strokeSeconds() : RestSeconds)) return;
  switch (_phase) {
    case Phase::RestAbove: Enter(Phase::Down); break;
    case Phase::Down: Enter(Phase::RestBelow); break;
    case Phase::RestBelow: Enter(Phase::Up); break;
    case Phase::Up: Enter(Phase::RestAbove); break;
  }
}
