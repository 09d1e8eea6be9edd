// The one place where our values become Box2D's and back. Box2D asserts on values it
// cannot use (a position that is not a number, a ray of no length) and the assert ends the
// game, so every value the physics seam hands over is checked with these first.
#pragma once
#include <box2d/box2d.h>

#include <cmath>

#include "platform/core/math.h"

namespace ry {

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

inline bool IsFinite(float f) { return std::isfinite(f); }
inline bool IsFinite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool IsFinite(const Affine2& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}
template <class... T> bool AllFinite(const T&... v) { return (IsFinite(v) && ...); }

// The unit vector along `v` (which must not be zero), exact even for tiny vectors.
inline Vec2 UnitDirection(Vec2 v) {
  double m = std::hypot(static_cast<double>(v.x), static_cast<double>(v.y));
  return {static_cast<float>(v.x / m), static_cast<float>(v.y / m)};
}

}  // namespace ry
