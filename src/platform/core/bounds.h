// An axis-aligned box in world units (what a sprite covers).
#pragma once
#include <algorithm>

#include "platform/core/math.h"

namespace ry {

struct Bounds2D {
  Vec2 min{}, max{};
  Vec2 center() const { return (min + max) * 0.5f; }
  Vec2 size() const { return max - min; }
  Vec2 extents() const { return size() * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
  bool Intersects(const Bounds2D& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
  }
  void Encapsulate(Vec2 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
  // The box around a local rectangle placed by a world matrix.
  static Bounds2D Around(const Affine2& m, Vec2 localMin, Vec2 localMax) {
    Vec2 p = m.Point(localMin);
    Bounds2D b{p, p};
    b.Encapsulate(m.Point({localMax.x, localMin.y}));
    b.Encapsulate(m.Point(localMax));
    b.Encapsulate(m.Point({localMin.x, localMax.y}));
    return b;
  }
};

}  // namespace ry
