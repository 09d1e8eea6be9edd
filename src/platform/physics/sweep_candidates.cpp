#include "platform/physics/sweep_candidates.h"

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
// Swept already in this step, and nothing in the way: the sweep reuses that answer until an
// impact moves one of the bodies.
bool SweptClear(const b2Contact* c) { return (c->*Links::kFlags & Links::kToiKnown) && c->*Links::kToi >= 1.0f; }

// The world's own list head: the contact manager is a plain member of the world, handed out
// read-only, so changing it through that reference changes no object declared constant.
b2Contact*& Head(b2World& world) { return const_cast<b2ContactManager&>(world.GetContactManager()).m_contactList; }

}  // namespace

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
  for (b2Contact* c = Head(world); c;) {
    // Ask for the next contact while this one is looked at: the walk is a chain of misses.
    b2Contact* next = c->GetNext();
    if (next) __builtin_prefetch(next);
    order_.push_back(c);
    if (CanHit(c)) {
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

void SweepCandidates::NarrowToHits(b2World& world) {
  if (!narrowed_ || narrowedToHits_) return;
  narrowedToHits_ = true;
  places_.clear();
  // Contacts made since the list was narrowed sit in front, before the first one kept; they
  // stay. From there on every contact gets its place, and the clear ones go out.
  b2Contact* c = Head(world);
  b2Contact* kept = nullptr;
  for (; c && c != firstKept_; c = c->GetNext()) kept = c;
  uint32_t seq = 0;
  while (c) {
    b2Contact* next = c->GetNext();
    bool out = SweptClear(c);
    places_.emplace(c, Place{seq++, out});
    if (out) {
      ++outNow_;
    } else {
      Prev(c) = kept;
      if (kept) Next(kept) = c;
      else Head(world) = c;
      kept = c;
    }
    c = next;
  }
  if (kept) Next(kept) = nullptr;
  else Head(world) = nullptr;
}

void SweepCandidates::Moved(const b2Contact* moved, b2World& world) {
  if (!outNow_) return;
  for (const b2Body* b : {moved->GetFixtureA()->GetBody(), moved->GetFixtureB()->GetBody()}) {
    if (b->GetType() != b2_dynamicBody) continue;
    for (const b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
      auto it = places_.find(e->contact);
      if (it == places_.end() || !it->second.out) continue;
      it->second.out = false;
      --outNow_;
      Reinsert(e->contact, it->second.seq, world);
    }
  }
}

// Back between the contacts that came before and after it (contacts made during the step,
// which have no place, stay in front of all).
void SweepCandidates::Reinsert(b2Contact* c, uint32_t seq, b2World& world) {
  b2Contact* before = nullptr;
  for (b2Contact* at = Head(world); at; at = at->GetNext()) {
    auto it = places_.find(at);
    if (it != places_.end() && it->second.seq > seq) break;
    before = at;
  }
  b2Contact* after = before ? before->GetNext() : Head(world);
  Prev(c) = before;
  Next(c) = after;
  if (before) Next(before) = c;
  else Head(world) = c;
  if (after) Prev(after) = c;
}

void SweepCandidates::Restore(b2World& world) {
  if (!narrowed_) return;
  narrowed_ = false;
  // The step only ever adds contacts, at the front; they stay there, then the old list whole.
  // They are the ones in front of the first kept contact, or (once the clear ones went out,
  // perhaps that one too) of the first contact with a place.
  b2Contact* last = nullptr;
  if (narrowedToHits_) {
    for (b2Contact* c = Head(world); c && !places_.count(c); c = c->GetNext()) last = c;
  } else {
    for (b2Contact* c = Head(world); c && c != firstKept_; c = c->GetNext()) last = c;
  }
  narrowedToHits_ = false;
  places_.clear();
  outNow_ = 0;
  b2Contact* prev = last;
  for (b2Contact* c : order_) {
    Prev(c) = prev;
    if (prev) Next(prev) = c;
    else Head(world) = c;
    prev = c;
  }
  if (prev) Next(prev) = nullptr;
  order_.clear();
  firstKept_ = nullptr;
}

}  // namespace ry
