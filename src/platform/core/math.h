// Small value types shared by every seam: 2D/3D vectors, colours and angle helpers.
#pragma once
#include <algorithm>
#include <cmath>

namespace ry {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // A length of 1e-5 or less gives the zero vector, so callers can't count on unit length.
  Vec2 Normalized() const { float m = Magnitude(); return m > 1e-5f ? Vec2{x / m, y / m} : Vec2{}; }
  static float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  // Positive when b lies counter-clockwise of a: (1, 0) and (0, 1) give 1, swapped they give -1.
  static float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Magnitude(); }
  // Signed angle in degrees from a to b, counter-clockwise positive, in (-180, 180].
  static float SignedAngle(Vec2 a, Vec2 b) { return std::atan2(Cross(a, b), Dot(a, b)) * kRad2Deg; }
  // Unsigned angle in degrees between a and b; 0 when either is (near) zero.
  static float Angle(Vec2 a, Vec2 b) {
    float d = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
    if (d < 1e-15f) return 0.0f;
    // Rounding can push the ratio just past 1 for parallel vectors, where acos would return NaN.
    return std::acos(std::clamp(Dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
  }
};
inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vec2 can stand wherever a Vec3 is expected, with z 0.
  constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
  constexpr Vec2 xy() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static Color FromHSV(float h, float s, float v, float a = 1);
  void ToHSV(float& h, float& s, float& v) const;
};

namespace mathf {
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Since t is clamped, the result doesn't run past the ends: Lerp(2, 10, 1.5) gives 10.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Lands exactly on the target instead of overshooting: with a step of 3 towards 10, 2 becomes 5
// and 9 becomes 10.
inline float MoveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
// t wrapped into [0, length).
inline float Repeat(float t, float length) {
  // Rounding down, not towards zero, brings negatives into range: -30 with length 360 has floor
  // -1, giving 330. Rounding may still yield length itself.
  return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Shortest difference between two angles in degrees, in [-180, 180).
inline float DeltaAngle(float from, float to) {
  // From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes -20. Exactly opposite angles
  // give -180.
  float d = Repeat(to - from, 360.0f);
  if (d >= 180.0f) d -= 360.0f;
  return d;
}
// Interpolates angles along the shorter way round the circle.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
// An angle read back as an Euler angle: in [0, 360).
inline float NormalizeAngle360(float a) {
  // A tiny negative angle such as -1e-6 plus 360 rounds to 360 in a float, so that case is folded
  // to 0.
  float r = Repeat(a, 360.0f);
  return r >= 360.0f ? 0.0f : r;
}
inline bool Approximately(float a, float b) {
  // The tolerance grows with the larger value, 0.001 at 1000, but stays at 1e-6 for magnitudes up
  // to 1.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
}  // namespace mathf

// A 2D affine placement: world = M * local, M = [a c tx; b d ty].
struct Affine2 {
  // The defaults are the identity. (a, b) is where the local x axis goes, (c, d) the local y axis.
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  // Scales, then rotates, then moves: with t (5, 0), 90 degrees and s (2, 1), the point (1, 0)
  // becomes (2, 0), then (0, 2), then (5, 2).
  static Affine2 TRS(Vec2 t, float degrees, Vec2 s) {
    float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
  }
  Vec2 Point(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Leaves out the translation, as directions and offsets need.
  Vec2 Vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // The right side applies first: (A * B).Point(p) is A.Point(B.Point(p)), so a parent goes on the
  // left of its child.
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  float Determinant() const { return a * d - b * c; }
  Affine2 Inverse() const {
    float det = Determinant();
    // A placement flattened by a zero scale can't be undone; the identity comes back instead.
    if (std::fabs(det) < 1e-20f) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The old translation goes through the inverted axes and is negated, so the point (tx, ty)
    // maps back to the origin.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
};

}  // namespace ry
