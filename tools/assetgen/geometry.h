// Shapes as signed distance functions: negative inside, positive outside, in the
// units of the canvas they are drawn on (world units for sprites, pixels for icons).
// Coverage-based anti-aliasing falls out of the distance, and an outline or a
// soft offset is just the same shape grown by a width.
#pragma once

#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

namespace assetgen {

constexpr float kPi = 3.14159265358979f;

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Length(Vec2 a) { return std::sqrt(Dot(a, a)); }
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
// Counter-clockwise rotation by degrees.
Vec2 Rotate(Vec2 v, float degrees);
// Point on a circle at an angle in degrees (counter-clockwise from +x).
Vec2 Polar(Vec2 centre, float radius, float degrees);

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float Smoothstep(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

using Sdf = std::function<float(Vec2)>;

// Primitives.
Sdf Circle(Vec2 centre, float radius);
Sdf Ellipse(Vec2 centre, float rx, float ry);
// Rectangle centred at `centre` with half extents, corner radius and rotation.
Sdf Box(Vec2 centre, float halfWidth, float halfHeight, float cornerRadius = 0.0f,
        float degrees = 0.0f);
Sdf Capsule(Vec2 a, Vec2 b, float radius);
// Capsule whose radius changes from ra at a to rb at b (a limb, a teardrop).
Sdf TaperedCapsule(Vec2 a, Vec2 b, float ra, float rb);
// Closed polygon (either winding); `round` rounds its corners outward.
Sdf Polygon(std::vector<Vec2> points, float round = 0.0f);
Sdf Ring(Vec2 centre, float radius, float halfWidth);
// Stroke along a circular arc from a0 to a1 degrees (counter-clockwise), round caps.
Sdf Arc(Vec2 centre, float radius, float a0, float a1, float halfWidth);
// Regular star or gear outline: `points` spikes alternating between two radii.
Sdf Star(Vec2 centre, int points, float outerRadius, float innerRadius, float degrees = 0.0f,
         float round = 0.0f);
Sdf HalfPlaneBelow(float y);  // inside where p.y < y
Sdf HalfPlaneLeft(float x);   // inside where p.x < x
Sdf Everything();

// Combinations.
Sdf Union(std::initializer_list<Sdf> shapes);
Sdf Union(std::vector<Sdf> shapes);
Sdf SmoothUnion(Sdf a, Sdf b, float k);
Sdf Intersect(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Grow(Sdf a, float amount);  // positive grows, negative shrinks
Sdf Translate(Sdf a, Vec2 offset);
Sdf RotateShape(Sdf a, Vec2 pivot, float degrees);
Sdf ScaleShape(Sdf a, Vec2 pivot, float factor);
Sdf MirrorX(Sdf a, float axisX);
// The shell of a shape: a band of half width `halfWidth` around its edge.
Sdf Shell(Sdf a, float halfWidth);

}  // namespace assetgen
