// The house style shared by the sprite files: flat colours, a shadow crescent on the
// side away from the light (light comes from the upper right), a thin highlight on the
// lit side, and a darker outline around everything.
#pragma once

#include "canvas.h"
#include "noise.h"

namespace assetgen {

// World sprites (people, items, blood) are drawn at this density.
constexpr float kPixelsPerUnit = 200.0f;
// Outline width of world sprites, in pixels, and the padding that leaves room for it.
constexpr float kOutlinePx = 3.0f;
constexpr int kPaddingPx = 6;
// How much darker an outline is than the colour it surrounds.
constexpr float kOutlineDarken = 0.42f;

// Base colour, a shadow crescent `depth` units wide and a highlight on the lit side.
inline void CelFill(Canvas& c, const Sdf& shape, Color base, float depth,
                    float shadow = 0.8f, float highlight = 0.35f) {
  c.Fill(shape, base);
  c.Fill(Subtract(shape, Translate(shape, {depth * 0.55f, depth})), Shade(base, shadow));
  if (highlight > 0.0f) {
    Sdf inner = Grow(shape, -depth * 0.45f);
    c.Fill(Subtract(inner, Translate(inner, {-depth * 0.35f, -depth * 0.6f})),
           Mix(base, Hex(0xFFFFFF), highlight));
  }
}

// A line drawn as a capsule (a seam, a crease, a plank gap).
inline void Line(Canvas& c, Vec2 a, Vec2 b, float width, Color color) {
  c.Fill(Capsule(a, b, width * 0.5f), color);
}

// Speckles of `color` inside `area`: `count` dots of radius lo..hi.
inline void Speckle(Canvas& c, const Sdf& area, Rng& rng, int count, Vec2 min, Vec2 max,
                    float lo, float hi, Color color) {
  for (int i = 0; i < count; ++i) {
    Vec2 p{rng.Range(min.x, max.x), rng.Range(min.y, max.y)};
    float r = rng.Range(lo, hi);
    c.Fill(Intersect(Circle(p, r), area), color);
  }
}

}  // namespace assetgen
