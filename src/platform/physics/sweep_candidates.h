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
// into the floor by its person's weight), and each impact walked every contact with the
// floor again. After the first walk every contact in the list knows its time of impact, and
// a known time only changes when an impact moves one of the contact's bodies. The walk picks
// the first contact in list order with the smallest time, so it picks the same one from a
// shorter list that holds
//  - every contact whose time is not known (their sweeps must run, in the same order),
//  - the contacts made during the step (always in front),
//  - known times below 1 of contacts that are not touching, and
//  - of the touching ones with known times below 1, only the first in order with the
//    smallest time (the "next"); the others wait in a queue ordered by (time, place).
// Contacts that swept clear (time 1) wait aside. When an impact moves a body, its contacts
// come back into the list (Box2D forgets their times); when the next leaves the list's
// known times, the best in the queue takes its place. Touching contacts alone are queued
// because the walk's pick announces itself: updating a touching contact always calls the
// listener (PreSolve, or EndContact when it parts), and there the list is narrowed again.
#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

namespace ry {

class SweepCandidates {
 public:
  // Lifts the contacts the sweep skips out of the world's list. Called once per step,
  // from inside the step after the contacts were updated (the solver's first report).
  // Whether a contact can hit is noted in the contact the first time it is asked (a body's
  // type never changes under its contacts: Box2D makes them anew), so later steps read one
  // word per contact instead of both bodies.
  void Narrow(b2World& world);
  // A body became a bullet or stopped being one: every note is asked again at the next step.
  void BulletsChanged() { ++bulletChanges_; }
  // A contact `updated` was updated by the continuous phase (its first impact or later):
  // every contact in the list whose time is known and which is not needed for the next
  // pick goes out. `updated` itself stays (it may be the pick, whose time Box2D forgets).
  void NarrowToHits(b2Contact* updated, b2World& world);
  // An impact moved the bodies of `c`: their contacts go back into the walk.
  void Moved(const b2Contact* c, b2World& world);
  // Puts every lifted contact back where it was; contacts the step created stay in front.
  // Must run right after b2World::Step, before anything else reads or changes contacts.
  void Restore(b2World& world);
  bool narrowed() const { return narrowed_; }
  // How many times, since this object was made, a waiting contact was brought back into the
  // walk as the next pick's stand-in (for tests that want to be sure they reach the queue).
  uint64_t broughtBack() const { return broughtBack_; }
  // Whether the list is in the order the walk must see: contacts made during the step in
  // front, then the rest in their places (ties between equal times go to the earlier place).
  bool InOrder(b2World& world) const;

  // Whether the sweep can ever find an impact on this contact: at least one body static,
  // kinematic or a bullet. The contacts that fail this are the ones lifted out.
  static bool CanHit(const b2Contact* c);

 private:
  enum class Where : uint8_t { kInWalk, kClear, kQueued };
  struct Waiting {
    float toi;
    uint32_t place;
  };
  static bool Later(const Waiting& a, const Waiting& b);
  void Lift(b2Contact* c, b2World& world);
  void LiftIfKnown(b2Contact* c, const b2Contact* updated, b2World& world);
  void Reinsert(b2Contact* c, uint32_t place, b2World& world);
  void Put(uint32_t place, Where where);
  uint32_t InWalkBefore(uint32_t place) const;
  void BringBackNext(b2World& world);
  bool NumberTheWalk(b2World& world);

  std::vector<b2Contact*> order_;      // the whole list as it was when narrowed
  std::vector<b2Contact*> lastOrder_;  // the same, the step before (only a guess of this one)
  b2Contact* firstKept_ = nullptr;
  bool narrowed_ = false;
  uint64_t bulletChanges_ = 0, notedAt_ = 0;
  // Second stage: every contact in the list at the first update gets a place (its order
  // there, from 1, kept in the contact's spare flag bits); by place, where it is now.
  bool numbered_ = false;
  bool tooMany_ = false;
  std::vector<b2Contact*> byPlace_;
  std::vector<Where> where_;
  std::vector<uint64_t> inWalk_;  // a bit per place: its contact is in the list
  std::vector<Waiting> queue_;  // a heap, smallest (time, place) on top; stale entries skipped
  b2Contact* next_ = nullptr;   // the queue's best, kept in the list
  bool moved_ = false;                // an impact moved bodies since the last lifting
  std::vector<b2Contact*> recheck_;  // their contacts (with places), to look at then
  uint64_t broughtBack_ = 0;
};

}  // namespace ry
