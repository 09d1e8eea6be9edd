#include "platform/physics/sweep_candidates.h"

#include <algorithm>

namespace ry {

namespace {

// The list links of a contact are protected members of b2Contact; a member pointer formed
// through a derived class reaches them on any contact without pretending it is of that class.
struct Links : b2Contact {
  static constexpr b2Contact* b2Contact::*kPrev = &Links::m_prev;
  static constexpr b2Contact* b2Contact::*kNext = &Links::m_next;
  static constexpr uint32 b2Contact::*kFlags = &Links::m_flags;
  static constexpr float b2Contact::*kToi = &Links::m_toi;
  static constexpr uint32 kToiKnown = e_toiFlag;
};

b2Contact*& Prev(b2Contact* c) { return c->*Links::kPrev; }
b2Contact*& Next(b2Contact* c) { return c->*Links::kNext; }
uint32& Flags(b2Contact* c) { return c->*Links::kFlags; }
uint32 Flags(const b2Contact* c) { return c->*Links::kFlags; }
bool ToiKnown(const b2Contact* c) { return Flags(c) & Links::kToiKnown; }
float Toi(const b2Contact* c) { return c->*Links::kToi; }

// Box2D keeps its own flags in the low six bits of a contact's flags. Above them lives the
// note of whether the contact can hit, for its whole life, and above that a place: between
// steps the contact's place in the last step's list, during the continuous phase its place
// in the walk (0: no place; made since, or lifted out before the walk was numbered).
constexpr uint32 kNoted = 1u << 6;
constexpr uint32 kNotedCanHit = 1u << 7;
constexpr int kPlaceShift = 8;
constexpr uint32 kOwnFlags = (1u << kPlaceShift) - 1;
constexpr uint32 kMostPlaces = (~0u >> kPlaceShift);
static_assert(Links::kToiKnown < kNoted, "Box2D's contact flags fit below the notes");
uint32_t PlaceOf(const b2Contact* c) { return Flags(c) >> kPlaceShift; }

// The world's own list head: the contact manager is a plain member of the world, handed out
// read-only, so changing it through that reference changes no object declared constant.
b2Contact*& Head(b2World& world) { return const_cast<b2ContactManager&>(world.GetContactManager()).m_contactList; }

}  // namespace

// The queue's order: smaller time first, then the earlier place (the walk keeps the first of
// equal times). std::push_heap keeps the largest on top, so "larger" means later here.
bool SweepCandidates::Later(const Waiting& a, const Waiting& b) {
  return a.toi > b.toi || (a.toi == b.toi && a.place > b.place);
}

bool SweepCandidates::CanHit(const b2Contact* c) {
  const b2Body* a = c->GetFixtureA()->GetBody();
  const b2Body* b = c->GetFixtureB()->GetBody();
  return a->GetType() != b2_dynamicBody || b->GetType() != b2_dynamicBody || a->IsBullet() || b->IsBullet();
}

void SweepCandidates::Narrow(b2World& world) {
  if (narrowed_) return;
  narrowed_ = true;
  order_.clear();
  order_.reserve(static_cast<size_t>(world.GetContactCount()));
  b2Contact* kept = nullptr;  // the last contact left in the list
  firstKept_ = nullptr;
  const bool notesHold = notedAt_ == bulletChanges_;
  notedAt_ = bulletChanges_;
  // The walk is a chain of misses, one contact at a time. The list is mostly as it was after
  // the last step (contacts made since sit in front, a few went), and each contact carries
  // its place in that order: the contacts a little further on there are asked for ahead.
  constexpr size_t kAhead = 12;
  const size_t lastCount = lastOrder_.size();
  for (b2Contact* c = Head(world); c;) {
    b2Contact* next = c->GetNext();
    if (next) __builtin_prefetch(next);
    uint32& flags = Flags(c);
    if (const size_t was = flags >> kPlaceShift; was && was - 1 + kAhead < lastCount) {
      __builtin_prefetch(lastOrder_[was - 1 + kAhead]);
    }
    flags &= kOwnFlags;
    order_.push_back(c);
    if (!notesHold || !(flags & kNoted)) {
      flags = (flags & ~kNotedCanHit) | kNoted | (CanHit(c) ? kNotedCanHit : 0);
    }
    if (flags & kNotedCanHit) {
      Prev(c) = kept;
      if (kept) Next(kept) = c;
      else firstKept_ = c;
      kept = c;
    }
    c = next;
  }
  if (kept) Next(kept) = nullptr;
  Head(world) = firstKept_;
}

// Contacts made since the list was narrowed sit in front, before the first one kept; they
// get no place and never leave. From there on every contact gets its place.
bool SweepCandidates::NumberTheWalk(b2World& world) {
  b2Contact* c = Head(world);
  while (c && c != firstKept_) c = c->GetNext();
  byPlace_.assign(1, nullptr);
  where_.assign(1, Where::kInWalk);
  queue_.clear();
  recheck_.clear();
  moved_ = false;
  next_ = nullptr;
  for (; c; c = c->GetNext()) {
    if (byPlace_.size() > kMostPlaces) {
      // More contacts than places (not in any world a person plays): undo, stay at stage one.
      for (size_t i = 1; i < byPlace_.size(); ++i) Flags(byPlace_[i]) &= kOwnFlags;
      return false;
    }
    Flags(c) = (Flags(c) & kOwnFlags) | (static_cast<uint32>(byPlace_.size()) << kPlaceShift);
    byPlace_.push_back(c);
  }
  where_.assign(byPlace_.size(), Where::kInWalk);
  inWalk_.assign((byPlace_.size() + 63) / 64, ~uint64_t{0});
  numbered_ = true;
  return true;
}

void SweepCandidates::NarrowToHits(b2Contact* updated, b2World& world) {
  if (!narrowed_ || tooMany_) return;
  if (!numbered_) {
    if (!NumberTheWalk(world)) {
      tooMany_ = true;
      return;
    }
    for (b2Contact* c = Head(world); c;) {
      b2Contact* next = c->GetNext();
      LiftIfKnown(c, updated, world);
      c = next;
    }
  } else if (moved_) {
    // Since the last report an impact moved bodies, and Box2D forgot the times of all their
    // contacts; the walk before this report learnt them again. No other time became known:
    // only those contacts can leave now (and the stand-in, to wait again in its turn).
    for (b2Contact* c : recheck_) LiftIfKnown(c, updated, world);
    if (next_) LiftIfKnown(next_, updated, world);
  } else {
    // An impact updates its own contact and then the contacts around it, each a report
    // here, before anything moves: the first of them did the lifting. A new stand-in is
    // needed only when the pick was the stand-in.
    if (updated == next_) {
      next_ = nullptr;
      BringBackNext(world);
    }
    return;
  }
  moved_ = false;
  recheck_.clear();
  next_ = nullptr;
  BringBackNext(world);
}

// A contact in the walk whose time is known leaves it: aside when it swept clear, into the
// queue when it touches (unless it is the one being updated, whose time Box2D may forget).
void SweepCandidates::LiftIfKnown(b2Contact* c, const b2Contact* updated, b2World& world) {
  const uint32_t place = PlaceOf(c);
  if (!place || c == updated || where_[place] != Where::kInWalk || !ToiKnown(c)) return;
  const float toi = Toi(c);
  if (!(toi < 1.0f)) {
    Put(place, Where::kClear);
    Lift(c, world);
  } else if (c->IsTouching()) {
    Put(place, Where::kQueued);
    queue_.push_back({toi, place});
    std::push_heap(queue_.begin(), queue_.end(), Later);
    Lift(c, world);
  }
}

void SweepCandidates::Lift(b2Contact* c, b2World& world) {
  b2Contact* before = Prev(c);
  b2Contact* after = Next(c);
  if (before) Next(before) = after;
  else Head(world) = after;
  if (after) Prev(after) = before;
}

// The best waiting contact goes back into the list. Entries whose contact went back or
// waits again under another time are left behind on the way.
void SweepCandidates::BringBackNext(b2World& world) {
  while (!queue_.empty()) {
    std::pop_heap(queue_.begin(), queue_.end(), Later);
    const Waiting w = queue_.back();
    queue_.pop_back();
    b2Contact* c = byPlace_[w.place];
    if (where_[w.place] != Where::kQueued || Toi(c) != w.toi) continue;
    Put(w.place, Where::kInWalk);
    Reinsert(c, w.place, world);
    next_ = c;
    ++broughtBack_;
    return;
  }
}

void SweepCandidates::Moved(const b2Contact* moved, b2World& world) {
  if (!numbered_) return;
  // Box2D forgets the times of every contact on the bodies it moved, those still in the list
  // too: the next walk learns them again, and the report after it looks at them once more.
  moved_ = true;
  bool lostNext = false;
  for (const b2Body* b : {moved->GetFixtureA()->GetBody(), moved->GetFixtureB()->GetBody()}) {
    if (b->GetType() != b2_dynamicBody) continue;
    for (const b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
      b2Contact* c = e->contact;
      if (c == next_) lostNext = true;
      const uint32_t place = PlaceOf(c);
      if (!place) continue;
      recheck_.push_back(c);
      if (where_[place] == Where::kInWalk) continue;
      Put(place, Where::kInWalk);
      Reinsert(c, place, world);
    }
  }
  // Box2D forgets the next one's time: the best of the rest takes its place. (If that one
  // is on a body a later report moves, it comes up there and is replaced in turn.)
  if (lostNext) {
    next_ = nullptr;
    BringBackNext(world);
  }
}

void SweepCandidates::Put(uint32_t place, Where where) {
  where_[place] = where;
  const uint64_t bit = uint64_t{1} << (place % 64);
  if (where == Where::kInWalk) inWalk_[place / 64] |= bit;
  else inWalk_[place / 64] &= ~bit;
}

// The place nearest below `place` whose contact is in the list (0: none).
uint32_t SweepCandidates::InWalkBefore(uint32_t place) const {
  size_t word = place / 64;
  uint64_t bits = inWalk_[word] & ((uint64_t{1} << (place % 64)) - 1);
  while (!bits) {
    if (word == 0) return 0;
    bits = inWalk_[--word];
  }
  // Place 0 is nobody's and its bit stays set: finding it means finding none.
  return static_cast<uint32_t>(word * 64 + 63 - static_cast<unsigned>(__builtin_clzll(bits)));
}

// Back between the contacts that came before and after it (contacts made during the step,
// which have no place, stay in front of all). The one before is the nearest earlier place
// still in the list, found in the bits of who is in the list rather than by walking it.
void SweepCandidates::Reinsert(b2Contact* c, uint32_t place, b2World& world) {
  b2Contact* before = nullptr;
  if (const uint32_t p = InWalkBefore(place)) {
    before = byPlace_[p];
  } else {
    for (b2Contact* at = Head(world); at && !PlaceOf(at); at = at->GetNext()) before = at;
  }
  b2Contact* after = before ? before->GetNext() : Head(world);
  Prev(c) = before;
  Next(c) = after;
  if (before) Next(before) = c;
  else Head(world) = c;
  if (after) Prev(after) = c;
}

bool SweepCandidates::InOrder(b2World& world) const {
  if (!numbered_) return true;
  uint32_t last = 0;
  for (const b2Contact* c = Head(world); c; c = c->GetNext()) {
    const uint32_t place = PlaceOf(c);
    if (place ? place <= last : last != 0) return false;
    last = place;
  }
  return true;
}

void SweepCandidates::Restore(b2World& world) {
  if (!narrowed_) return;
  narrowed_ = false;
  // The step only ever adds contacts, at the front; they stay there, then the old list whole.
  // They are the ones in front of the first kept contact, or (once contacts have places) of
  // the first contact with a place.
  b2Contact* last = nullptr;
  if (numbered_) {
    for (b2Contact* c = Head(world); c && !PlaceOf(c); c = c->GetNext()) last = c;
  } else {
    for (b2Contact* c = Head(world); c && c != firstKept_; c = c->GetNext()) last = c;
  }
  // Each contact leaves with its place in this order (from 1), for the next step's walk.
  b2Contact* prev = last;
  const bool fits = order_.size() <= kMostPlaces;
  uint32 place = 0;
  for (b2Contact* c : order_) {
    Prev(c) = prev;
    if (prev) Next(prev) = c;
    else Head(world) = c;
    prev = c;
    Flags(c) = (Flags(c) & kOwnFlags) | (fits ? ++place << kPlaceShift : 0);
  }
  if (prev) Next(prev) = nullptr;
  numbered_ = false;
  tooMany_ = false;
  queue_.clear();
  recheck_.clear();
  moved_ = false;
  next_ = nullptr;
  lastOrder_.swap(order_);
  order_.clear();
  firstKept_ = nullptr;
}

}  // namespace ry
