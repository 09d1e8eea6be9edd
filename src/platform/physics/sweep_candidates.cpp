#include "platform/physics/sweep_candidates.h"

namespace ry {

namespace {

// The list links of a contact are protected members of b2Contact; a member pointer formed
// through a derived class reaches them on any contact without pretending it is of that class.
struct Links : b2Contact {
  static constexpr b2Contact* b2Contact::*kPrev = &Links::m_prev;
  static constexpr b2Contact* b2Contact::*kNext = &Links::m_next;
};

b2Contact*& Prev(b2Contact* c) { return c->*Links::kPrev; }
b2Contact*& Next(b2Contact* c) { return c->*Links::kNext; }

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
  size_t keptCount = 0;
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
      ++keptCount;
    }
    c = next;
  }
  if (kept) Next(kept) = nullptr;
  Head(world) = firstKept_;
  lastLifted_ = order_.size() - keptCount;
}

void SweepCandidates::Restore(b2World& world) {
  if (!narrowed_) return;
  narrowed_ = false;
  // The step only ever adds contacts, at the front; they stay there, then the old list whole.
  b2Contact* last = nullptr;
  for (b2Contact* c = Head(world); c && c != firstKept_; c = c->GetNext()) last = c;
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
