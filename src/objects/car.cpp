/*
 * Runs a car from its wheel motors: Use and Flip change only those, and Update reads them back to
 * set the brakes, engine sound and pitch, so no separate driving flag can disagree.
 */
#include "objects/car.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"

using namespace ry;

void Car::Use() {
  Usable::Use();
  for (auto& r : Wheels)
    if (WheelJoint2D* wheel = r.get()) wheel->SetUseMotor(!wheel->useMotor());
}

void Car::Flip() {
  Usable::Flip();
  for (auto& r : Wheels)
    if (WheelJoint2D* wheel = r.get()) {
      JointMotor2D m = wheel->motor();
      // Taking the sign from IsFlipped, not negating the speed, brings wheels with mixed signs
      // into line.
      m.motorSpeed = std::fabs(m.motorSpeed) * (IsFlipped ? -1.0f : 1.0f);
      wheel->SetMotor(m);
    }
}

bool Car::isDriving() const {
  for (auto& r : Wheels)
    if (WheelJoint2D* wheel = r.get(); wheel && wheel->useMotor()) return true;
  return false;
}

void Car::Brake(bool on) {
  _braked = on ? 1 : 0;
  for (auto& r : Wheels)
    if (WheelJoint2D* wheel = r.get())
      if (Rigidbody2D* body = wheel->attachedRigidbody()) body->SetAngularDrag(on ? ParkedWheelDrag : DrivingWheelDrag);
}

void Car::Update() {
  bool driving = isDriving();
  // The initial -1 matches neither state, so the first update sets the drag; later only a change
  // does.
  if (_braked != (driving ? 0 : 1)) Brake(!driving);
  AudioSource* engine = EngineSound.get();
  if (!engine) return;
  if (driving && !engine->isPlaying()) engine->Play();
  else if (!driving && engine->isPlaying()) engine->Stop();
  if (driving) engine->SetPitch(0.8f + 0.5f * Revs());  // it revs up as the wheels come up to speed
}

float Car::Revs() const {
  float sum = 0;
  int n = 0;
  for (auto& r : Wheels)
    if (WheelJoint2D* wheel = r.get(); wheel && wheel->useMotor() && wheel->motor().motorSpeed != 0) {
      // Wheels at half and full speed average 0.75, giving a pitch of 1.175.
      sum += std::min(1.0f, std::fabs(wheel->jointSpeed() / wheel->motor().motorSpeed));
      ++n;
    }
  return n > 0 ? sum / static_cast<float>(n) : 0;
}
