// A list of callbacks that belongs to its object: copying the object (cloning a live
// person) gives the copy an empty list, so nothing of the copy calls the original's
// subscribers, which may be gone by then.
#pragma once
#include <functional>
#include <vector>

namespace ry {

template <class... Args>
class Callbacks : public std::vector<std::function<void(Args...)>> {
  using Base = std::vector<std::function<void(Args...)>>;

 public:
  Callbacks() = default;
  Callbacks(const Callbacks&) : Base() {}
  Callbacks& operator=(const Callbacks&) { return *this; }
  // Calls every callback in the list as it was when the call began.
  void Raise(Args... args) const {
    Base snapshot(this->begin(), this->end());
    for (auto& f : snapshot)
      if (f) f(args...);
  }
};

}  // namespace ry
