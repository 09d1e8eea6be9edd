// Box2D's continuous phase looks for the next time of impact by walking the world's whole
// contact list once per impact it handles. Most of that list can never yield an impact:
// contacts between two dynamic bodies that are not bullets are skipped by the sweep, and
// in a heap of people they outnumber the rest forty to one. Each walk is a chain of cache
// misses, so a heap whose feet touch the floor paid (impacts x all contacts) every step.
//
// During a step, once the ordinary solve has begun, those contacts are lifted out of the
// list, and right after the step they are put back in their places: the continuous phase
// sees exactly the contacts it would have acted on, in the same order, and decides exactly
// as before, while each walk costs only the contacts that can hit.
#pragma once
#include <box2d/box2d.h>

#include <vector>

namespace ry {

class SweepCandidates {
 public:
  // Lifts the contacts the sweep skips out of the world's list. Called once per step,
  // from inside the step after the contacts were updated (the solver's first report).
  void Narrow(b2World& world);
  // Puts every lifted contact back where it was; contacts the step created stay in front.
  // Must run right after b2World::Step, before anything else reads or changes contacts.
  void Restore(b2World& world);
  bool narrowed() const { return narrowed_; }
  // Contacts lifted out in the last step (for benchmarks and tests).
  size_t lastLifted() const { return lastLifted_; }

  // Whether the sweep can ever find an impact on this contact: at least one body static,
  // kinematic or a bullet. The contacts that fail this are the ones lifted out.
  static bool CanHit(const b2Contact* c);

 private:
  std::vector<b2Contact*> order_;  // the whole list as it was when narrowed
  b2Contact* firstKept_ = nullptr;
  bool narrowed_ = false;
  size_t lastLifted_ = 0;
};

}  // namespace ry
