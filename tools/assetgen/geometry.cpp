/*
 * Builds each shape as a lambda that owns copies of its parameters, so a shape stays valid after
 * the caller's values are gone. Combinators hold the shapes they take in the same way, and
 * evaluating the outermost one calls down through the tree for the queried point. Moves, turns and
 * mirrors leave the shape alone and apply the inverse change to that point. The lambdas keep no
 * changing state, so a shape gives the same answer in whatever order points are sampled.
 */
#include "geometry.h"

#include <algorithm>
#include <utility>

namespace assetgen {

Vec2 Rotate(Vec2 v, float degrees) {
  float a = degrees * kPi / 180.0f;
  float c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vec2 Polar(Vec2 centre, float radius, float degrees) {
  return centre + Rotate({radius, 0.0f}, degrees);
}

Sdf Circle(Vec2 centre, float radius) {
  return [=](Vec2 p) { return Length(p - centre) - radius; };
}

Sdf Ellipse(Vec2 centre, float rx, float ry) {
  // Distance estimate: the implicit value divided by its gradient length, which is
  // accurate near the edge, where anti-aliasing needs it.
  return [=](Vec2 p) {
    Vec2 q = p - centre;
    float k0 = Length({q.x / rx, q.y / ry});
    float k1 = Length({q.x / (rx * rx), q.y / (ry * ry)});
    // At the centre both lengths are zero and the quotient would be 0/0; the shorter radius is the
    // depth there.
    if (k1 < 1e-9f) return -std::min(rx, ry);
    return k0 * (k0 - 1.0f) / k1;
  };
}

Sdf Box(Vec2 centre, float halfWidth, float halfHeight, float cornerRadius, float degrees) {
  return [=](Vec2 p) {
    Vec2 q = Rotate(p - centre, -degrees);
    // A radius above the shorter half extent would make the core rectangle's size negative: half
    // extents 10 and 4 with radius 6 use 4.
    float r = std::min(cornerRadius, std::min(halfWidth, halfHeight));
    float dx = std::fabs(q.x) - (halfWidth - r);
    float dy = std::fabs(q.y) - (halfHeight - r);
    float outside = Length({std::max(dx, 0.0f), std::max(dy, 0.0f)});
    float inside = std::min(std::max(dx, dy), 0.0f);
    return outside + inside - r;
  };
}

Sdf Capsule(Vec2 a, Vec2 b, float radius) { return TaperedCapsule(a, b, radius, radius); }

Sdf TaperedCapsule(Vec2 a, Vec2 b, float ra, float rb) {
  // Exact distance to the convex hull of two circles (a "round cone").
  Vec2 ba = b - a;
  float l2 = Dot(ba, ba);
  float rr = ra - rb;
  float a2 = l2 - rr * rr;
  // With a2 at or below zero one circle contains the other, so no tangent lines join them and the
  // larger circle is the whole hull.
  if (l2 < 1e-12f || a2 <= 0.0f) {
    return [=](Vec2 p) { return std::min(Length(p - a) - ra, Length(p - b) - rb); };
  }
  float il2 = 1.0f / l2;
  auto sign = [](float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
  return [=](Vec2 p) {
    Vec2 pa = p - a;
    float y = Dot(pa, ba);
    float z = y - l2;
    // This is the offset across the axis scaled by l2. x2, y2 and z2 all carry l2 squared, which
    // the il2 factor removes after the square root.
    Vec2 xv = pa * l2 - ba * y;
    float x2 = Dot(xv, xv);
    float y2 = y * y * l2;
    float z2 = z * z * l2;
    float k = sign(rr) * rr * rr * x2;
    if (sign(z) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - rb;
    if (sign(y) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - ra;
    return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - ra;
  };
}

Sdf Polygon(std::vector<Vec2> points, float round) {
  return [pts = std::move(points), round](Vec2 p) {
    size_t n = pts.size();
    float d = Dot(p - pts[0], p - pts[0]);
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
      Vec2 e = pts[j] - pts[i];
      Vec2 w = p - pts[i];
      // The lower bound covers repeated points: e is then zero, t becomes 0 and the distance is
      // measured to the point itself.
      float t = std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-12f), 0.0f, 1.0f);
      Vec2 b = w - e * t;
      d = std::min(d, Dot(b, b));
      bool c1 = p.y >= pts[i].y, c2 = p.y < pts[j].y;
      float cross = e.x * w.y - e.y * w.x;
      // Counts edges crossing a ray from p towards +x, rising ones in the first case and falling
      // ones in the second. Pairing >= with < counts a vertex level with p consistently for both
      // its edges.
      if ((c1 && c2 && cross > 0.0f) || (!c1 && !c2 && cross <= 0.0f)) inside = !inside;
    }
    return (inside ? -std::sqrt(d) : std::sqrt(d)) - round;
  };
}

Sdf Ring(Vec2 centre, float radius, float halfWidth) {
  return [=](Vec2 p) { return std::fabs(Length(p - centre) - radius) - halfWidth; };
}

Sdf Arc(Vec2 centre, float radius, float a0, float a1, float halfWidth) {
  Vec2 e0 = Polar(centre, radius, a0);
  Vec2 e1 = Polar(centre, radius, a1);
  // The span is not wrapped, so an arc across 0 degrees needs a1 above a0. For 350 to 370 the span
  // is 20, and a point at 5 degrees gives rel = -345 + 360 = 15, inside it.
  float span = a1 - a0;
  return [=](Vec2 p) {
    Vec2 q = p - centre;
    float ang = std::atan2(q.y, q.x) * 180.0f / kPi;
    float rel = std::fmod(ang - a0, 360.0f);
    if (rel < 0.0f) rel += 360.0f;
    if (rel <= span) return std::fabs(Length(q) - radius) - halfWidth;
    return std::min(Length(p - e0), Length(p - e1)) - halfWidth;
  };
}

Sdf Star(Vec2 centre, int points, float outerRadius, float innerRadius, float degrees,
         float round) {
  std::vector<Vec2> pts;
  for (int i = 0; i < points * 2; ++i) {
    float r = (i % 2 == 0) ? outerRadius : innerRadius;
    pts.push_back(Polar(centre, r, degrees + 180.0f * static_cast<float>(i) / points));
  }
  return Polygon(std::move(pts), round);
}

Sdf HalfPlaneBelow(float y) {
  return [=](Vec2 p) { return p.y - y; };
}

Sdf HalfPlaneLeft(float x) {
  return [=](Vec2 p) { return p.x - x; };
}

Sdf Everything() {
  return [](Vec2) { return -1e6f; };
}

Sdf Union(std::vector<Sdf> shapes) {
  return [s = std::move(shapes)](Vec2 p) {
    // The large start value makes an empty union lie outside everywhere.
    float d = 1e9f;
    for (const Sdf& f : s) d = std::min(d, f(p));
    return d;
  };
}

Sdf Union(std::initializer_list<Sdf> shapes) { return Union(std::vector<Sdf>(shapes)); }

Sdf SmoothUnion(Sdf a, Sdf b, float k) {
  return [=](Vec2 p) {
    float da = a(p), db = b(p);
    // k must be positive. Where the distances differ by k or more this is a plain minimum; where
    // both are 0 and k is 4, h is 0.5 and the result is -1, a bulge that fills the seam.
    float h = Clamp01(0.5f + 0.5f * (db - da) / k);
    return db + (da - db) * h - k * h * (1.0f - h);
  };
}

Sdf Intersect(Sdf a, Sdf b) {
  return [=](Vec2 p) { return std::max(a(p), b(p)); };
}

Sdf Subtract(Sdf a, Sdf b) {
  return [=](Vec2 p) { return std::max(a(p), -b(p)); };
}

Sdf Grow(Sdf a, float amount) {
  return [=](Vec2 p) { return a(p) - amount; };
}

Sdf Translate(Sdf a, Vec2 offset) {
  return [=](Vec2 p) { return a(p - offset); };
}

Sdf RotateShape(Sdf a, Vec2 pivot, float degrees) {
  return [=](Vec2 p) { return a(pivot + Rotate(p - pivot, -degrees)); };
}

Sdf ScaleShape(Sdf a, Vec2 pivot, float factor) {
  // Multiplying by factor turns the distance back into canvas units; without it edges and outlines
  // would scale too.
  return [=](Vec2 p) { return a(pivot + (p - pivot) * (1.0f / factor)) * factor; };
}

Sdf MirrorX(Sdf a, float axisX) {
  return [=](Vec2 p) { return a({2.0f * axisX - p.x, p.y}); };
}

Sdf Shell(Sdf a, float halfWidth) {
  return [=](Vec2 p) { return std::fabs(a(p)) - halfWidth; };
}

}  // namespace assetgen
