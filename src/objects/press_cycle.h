// The drive of a hydraulic press: runs the motor of the ram's slider joint down, rests,
// runs it up again, rests, for as long as the press exists. Each stroke lasts as long as
// the ram needs for its travel at its speed, so something too hard to crush under the
// ram only holds it up until the stroke is over: the press never stalls.
#pragma once
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "objects/press_phase.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace ry {
class AudioClip;
}

class PressCycle : public ry::Component {
  RY_COMPONENT(PressCycle)
 public:
  using Phase = PressPhase;

  // --- data, set per template
  float Speed = 1;         // units per second along the ram's axis
  float Travel = 2;        // units from the top of a stroke to its bottom
  float RestSeconds = 1;   // still at each end
  float Force = 20000;     // the most the ram pushes with
  ry::Ref<ry::SliderJoint2D> _joint;           // the ram's joint; its positive motor drives it down
  std::shared_ptr<const ry::AudioClip> _strokeSound;  // at the start of each stroke

  Phase phase() const { return _phase; }
  float secondsInPhase() const { return _timer; }
  float strokeSeconds() const { return Speed > 0 ? Travel / Speed : 0; }
  // A phase's name as a save holds it ("down", "rest below", "up", "rest above"), and back.
  static constexpr const char* PhaseName(Phase p) { return PressPhaseName(p); }
  static constexpr std::optional<Phase> PhaseNamed(std::string_view name) { return PressPhaseNamed(name); }

  // Carries on a cycle that stood `seconds` into phase `p` (a press that was saved): the ram
  // is driven as in that phase, and no stroke sound is made, the stroke being under way.
  // Called once its Start has run.
  void Resume(Phase p, float seconds);

  void Start() override;
  void FixedUpdate() override;

 private:
  void Enter(Phase p);
  // Drives the ram as phase `p` does, from its start; true while it moves.
  bool Drive(Phase p);

  Phase _phase = Phase::RestAbove;
  float _timer = 0;
};
