// A car: a Usable whose wheels hang on wheel joints with motors. Using it switches every
// wheel's motor (each one toggled on its own); flipping it turns the way it drives, which
// the possess panel does together with mirroring the car, so picture and direction turn
// as one. Unflipped, the wheels turn at a positive motor speed (counter-clockwise: the car
// drives toward -x, the way its art faces); flipped, at a negative one.
//
// A parked car (every motor off) has its brakes on: its wheels hardly turn, so it stops
// where it is rather than rolling on. Its engine sound loops while any wheel's motor is on,
// higher as the wheels come up to speed.
#pragma once
#include <vector>

#include "objects/usable.h"
#include "platform/core/object.h"

namespace ry {
class AudioSource;
class WheelJoint2D;
}  // namespace ry

class Car : public Usable {
  RY_COMPONENT(Car)
 public:
  // --- data, set per template
  std::vector<ry::Ref<ry::WheelJoint2D>> Wheels;  // the driven wheels, motor speed and torque set
  ry::Ref<ry::AudioSource> EngineSound;           // a looping engine; none: a silent car
  float DrivingWheelDrag = 0.05f;  // angular drag of the wheels' bodies while driving
  float ParkedWheelDrag = 25;      // and while parked: the brakes

  // --- interface
  void Use() override;
  void Flip() override;
  // Any wheel's motor is on.
  bool isDriving() const;

  void Update() override;

 private:
  void Brake(bool on);
  // How near the driven wheels turn to their motors' speed, 0 to 1.
  float Revs() const;
  int _braked = -1;  // the brakes as last set (-1: not yet)
};
