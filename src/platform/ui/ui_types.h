// Small value types shared by the UI: screen rectangles, alignment, event lists.
#pragma once
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace ry {

// A rectangle in screen pixels, origin at the top-left of the screen, y running down.
struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;

  float right() const { return x + w; }
  float bottom() const { return y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool empty() const { return w <= 0 || h <= 0; }
  // Edges count as inside on the top-left and outside on the bottom-right, so two
  // rectangles that touch never both hold a point.
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  UiRect Intersect(const UiRect& o) const {
    float l = std::max(x, o.x), t = std::max(y, o.y);
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return {l, t, std::max(0.0f, r - l), std::max(0.0f, b - t)};
  }
  bool operator==(const UiRect&) const = default;
};

// Where content sits inside a rectangle (text in a label, children in a layout group).
enum class UiAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
// 0 = left, 0.5 = centre, 1 = right.
inline float AlignmentX(UiAlignment a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
// 0 = top, 0.5 = middle, 1 = bottom (screen direction).
inline float AlignmentY(UiAlignment a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

// A list of callbacks raised synchronously (a button's click, a slider's change).
// Listeners added or removed while the event is raised take effect from the next raise.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener.
  int AddListener(Listener f) {
    listeners_.push_back({++lastId_, std::move(f)});
    return lastId_;
  }
  void RemoveListener(int id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](auto& e) { return e.first == id; }),
                     listeners_.end());
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  void Invoke(Args... args) const {
    auto copy = listeners_;
    for (auto& e : copy)
      if (e.second) e.second(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int lastId_ = 0;
};

}  // namespace ry
