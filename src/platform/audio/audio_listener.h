// Where the player hears from: the game sets it to the main camera's view every frame (its
// centre and half extents in world units). Positional sources are panned by their place in
// that view and fade with their distance beyond it (see AudioSource).
#pragma once
#include <algorithm>

#include "platform/core/math.h"

namespace ry {

class AudioListener {
 public:
  // A 16:9 view six units high until the game sets one.
  static constexpr Vec2 kDefaultHalfExtents{10.6667f, 6.0f};

  static Vec2 position() { return position_; }
  static Vec2 halfExtents() { return halfExtents_; }
  static void SetPosition(Vec2 p) { position_ = p; }
  // Half width and half height of the view (kept at least 0.01).
  static void SetView(Vec2 center, Vec2 halfExtents) {
    position_ = center;
    halfExtents_ = {std::max(halfExtents.x, 0.01f), std::max(halfExtents.y, 0.01f)};
  }
  static void Reset() {
    position_ = {};
    halfExtents_ = kDefaultHalfExtents;
  }

 private:
  static inline Vec2 position_{};
  static inline Vec2 halfExtents_ = kDefaultHalfExtents;
};

}  // namespace ry
