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
//
// People standing on the floor give the phase one impact per foot per step (a foot pressed
// into the floor by its person's weight), and each impact walks every contact with the
// floor again. After the first walk every remaining contact knows its time of impact, and
// one whose sweep came out clear stays clear until an impact moves one of its bodies: those
// are lifted out as well, and each goes back into its place in the list as soon as an impact
// moves one of its bodies (Box2D then sweeps it again, exactly as it would have).
#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ry {

class SweepCandidates {
 public:
  // Lifts the contacts the sweep skips out of the world's list. Called once per step,
  // from inside the step after the contacts were updated (the solver's first report).
  void Narrow(b2World& world);
  // At the first impact of the continuous phase (every contact left in the list has been
  // swept once): lifts out the contacts whose sweep came out clear.
  void NarrowToHits(b2World& world);
  // An impact moved the bodies of `c`: their contacts go back into the walk.
  void Moved(const b2Contact* c, b2World& world);
  // Puts every lifted contact back where it was; contacts the step created stay in front.
  // Must run right after b2World::Step, before anything else reads or changes contacts.
  void Restore(b2World& world);
  bool narrowed() const { return narrowed_; }

  // Whether the sweep can ever find an impact on this contact: at least one body static,
  // kinematic or a bullet. The contacts that fail this are the ones lifted out.
  static bool CanHit(const b2Contact* c);

 private:
  void Reinsert(b2Contact* c, uint32_t seq, b2World& world);
  std::vector<b2Contact*> order_;  // the whole list as it was when narrowed
  b2Contact* firstKept_ = nullptr;
  bool narrowed_ = false;
  // Second stage: the place of every contact left in the list then, and whether it is out.
  struct Place {
    uint32_t seq;
    bool out;
  };
  std::unordered_map<const b2Contact*, Place> places_;
  bool narrowedToHits_ = false;
  size_t outNow_ = 0;
};

}  // namespace ry
