// Internal: the lists of live (active and enabled) drawing components, and the
// creation serial that breaks ties in drawing order. Both reset on copy, so a clone
// is a new, unregistered component.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ry::render_detail {

struct Serial {
  uint64_t value = Next();
  Serial() = default;
  Serial(const Serial&) : value(Next()) {}
  Serial& operator=(const Serial&) { return *this; }
  static uint64_t Next() {
    static uint64_t counter = 0;
    return ++counter;
  }
};

struct Slot {
  size_t index = SIZE_MAX;
  Slot() = default;
  Slot(const Slot&) {}
  Slot& operator=(const Slot&) { return *this; }
};

template <class T>
class Registry {
 public:
  void Add(T* item, Slot& slot) {
    if (slot.index != SIZE_MAX) return;
    slot.index = items_.size();
    items_.push_back(item);
  }
  // Swap-removal; the order of the list means nothing (drawing sorts by serial).
  template <class SlotOf>
  void Remove(Slot& slot, SlotOf slotOf) {
    if (slot.index == SIZE_MAX || slot.index >= items_.size()) return;
    size_t i = slot.index;
    items_[i] = items_.back();
    slotOf(items_[i]).index = i;
    items_.pop_back();
    slot.index = SIZE_MAX;
  }
  const std::vector<T*>& items() const { return items_; }

 private:
  std::vector<T*> items_;
};

}  // namespace ry::render_detail
