// Props, items, hazards and the car. Items point along +x (blade tip, muzzle) and
// pivot at the centre of their picture; the reference points (grip, muzzle, tip ...)
// are listed in the manifest in units from the pivot.

#include <string>
#include <vector>

#include "art.h"
#include "manifest.h"

namespace assetgen {

namespace {

// Builds each picture from signed shapes painted onto its own Canvas in units, then hands the
// canvas to the AssetWriter under a sprite name. Fills are laid back to front, so a later part
// hides the joints and loose ends of earlier ones, and the outline follows the last fill.
// Reference points are set before the canvas is handed over, and they repeat the coordinates used
// for the shapes, so moving a part means moving its point too. Grain, Sheen, Blade and SteelFill
// are shared helpers for paints and shapes. Noise seeds are constants, so no random state passes
// from one sprite to the next.
const Color kWood = Hex(0xD19555);
const Color kWoodDark = Hex(0x94602F);
const Color kWoodLight = Hex(0xE4B276);
const Color kSteel = Hex(0xCBD4DD);
const Color kSteelDark = Hex(0x7F8B98);
const Color kGunMetal = Hex(0x4C535C);
const Color kGrip = Hex(0x3A3330);
const Color kBrass = Hex(0xE2B047);

// Takes half extents and mirrors them about the origin, which puts the origin in the middle of the
// picture. Parts have to be laid out around (0, 0) to match.
Canvas Bounds(float halfW, float halfH) {
  return Canvas::ForBounds(-halfW, -halfH, halfW, halfH, kPixelsPerUnit, kPaddingPx);
}

// Wood grain: soft stripes along x with a little waviness.
Paint Grain(Color base, uint32_t seed, float stripes) {
  // Captures by value because the returned paint outlives this call.
  return [=](Vec2 p) {
    // The noise shifts the stripe phase; for noise from 0 to 1 the shift is at most 0.3 of a
    // stripe either way.
    float wobble = (ValueNoise({p.x * 3.0f, p.y * 2.0f}, seed) - 0.5f) * 0.6f;
    // There are `stripes` full waves per unit of y, so 9 gives bands 1/9 of a unit apart.
    float s = 0.5f + 0.5f * std::sin((p.y * stripes + wobble) * 2.0f * kPi);
    // Sampling y far more densely than x draws the noise out into long streaks along the grain.
    // The offset seed keeps these streaks from following the wobble above.
    float n = Fbm({p.x * 6.0f, p.y * 40.0f}, seed + 3, 3);
    // Squaring s narrows the dark bands and widens the pale ones between them. The noise term is
    // centred on zero, so it lightens as well as darkens.
    return Mix(base, Shade(base, 0.86f), 0.45f * s * s + 0.4f * (n - 0.5f));
  };
}

// Metal lit from above: lighter at the top edge of [y0, y1].
Paint Sheen(Color base, float y0, float y1) {
  return [=](Vec2 p) {
    // y0 and y1 must differ, as their difference is the divisor. Points outside the range take the
    // nearest end's colour: with -0.03 and 0.035, y = 0.0025 gives t = 0.5, and anything above
    // 0.035 stays at 1.
    float t = Clamp01((p.y - y0) / (y1 - y0));
    Color c = Mix(Shade(base, 0.82f), Mix(base, Hex(0xFFFFFF), 0.25f), t);
    return c;
  };
}

void Crate(AssetWriter& out) {
  // Half the side: the crate is 0.8 units square, and the insets below are measured in from this
  // edge.
  const float h = 0.4f;
  Canvas c = Bounds(h, h);
  Sdf outer = Box({0, 0}, h, h, 0.03f);
  Sdf inner = Box({0, 0}, h - 0.075f, h - 0.075f, 0.01f);
  c.Fill(outer, Grain(kWood, 11, 9.0f));
  // Taking away a copy moved right and up leaves a strip 0.02 wide on the left and 0.03 high at
  // the bottom, the sides away from the light. The same trick shades the plank, spear, rifle
  // stock, hammer handle and weight.
  c.Fill(Subtract(outer, Translate(outer, {0.02f, 0.03f})), Shade(kWood, 0.8f));
  // Recessed boards behind the frame.
  c.Fill(inner, Grain(Shade(kWood, 0.88f), 12, 11.0f));
  for (int i = 1; i < 3; ++i) {
    // Splits the inner panel, 0.65 high, into three equal boards: the seams fall at about y =
    // -0.108 and 0.108.
    float y = -h + 0.075f + static_cast<float>(i) * (2.0f * (h - 0.075f) / 3.0f);
    c.Fill(Intersect(Box({0, y}, h, 0.006f), inner), kWoodDark);
  }
  // Diagonal brace.
  Sdf brace = Intersect(Box({0, 0}, 0.6f, 0.055f, 0.0f, 45.0f), inner);
  // The brace is already cut to the inner panel, and its half length of 0.6 is more than the
  // panel's half diagonal of about 0.46, so it runs from corner to corner. Growing it first leaves
  // a dark rim once the lighter brace covers the middle.
  c.Fill(Grow(brace, 0.008f), kWoodDark);
  c.Fill(brace, Grain(kWoodLight, 13, 8.0f));
  // Drawn after the brace so that the line round the panel stays unbroken where the brace meets
  // the frame.
  c.Fill(Shell(inner, 0.007f), kWoodDark);
  // Frame highlights and nails.
  c.Fill(Intersect(Box({0, h - 0.012f}, h - 0.03f, 0.008f), outer), kWoodLight);
  for (float x : {-1.0f, 1.0f}) {
    for (float y : {-1.0f, 1.0f}) {
      // Centred 0.038 in from each edge, half the frame's width of 0.075. The smaller dot is moved
      // up and right, towards the light.
      c.Fill(Circle({x * (h - 0.038f), y * (h - 0.038f)}, 0.014f), Hex(0x5F5A55));
      c.Fill(Circle({x * (h - 0.038f) + 0.004f, y * (h - 0.038f) + 0.004f}, 0.005f), Hex(0xB9B4AE));
    }
  }
  c.Outline(kOutlinePx, kOutlineDarken);
  out.Sprite("crate", c);
}

void Barrel(AssetWriter& out) {
  const float hh = 0.42f;
  // The half width of 0.31 is the widest stave line, 0.3, plus the 0.01 by which the hoops stand
  // proud.
  Canvas c = Bounds(0.31f, hh);
  std::vector<Vec2> edge;
  for (int i = 0; i <= 24; ++i) {  // bulging staves: half width 0.24 at the rims, 0.3 mid-way
    float y = -hh + 2.0f * hh * static_cast<float>(i) / 24.0f;
    float t = y / hh;
    // A parabola in t, which runs from -1 at the bottom rim to 1 at the top: at y = 0.21, t is 0.5
    // and the half width 0.285.
    edge.push_back({0.24f + 0.06f * (1.0f - t * t), y});
  }
  std::vector<Vec2> outline = edge;
  // The right side was walked upwards, so the mirrored left side is walked downwards. Keeping the
  // same order would make the polygon cross itself.
  for (auto it = edge.rbegin(); it != edge.rend(); ++it) outline.push_back({-it->x, it->y});
  Sdf body = Polygon(outline, 0.01f);
  // Round wooden body, lit from the right.
  c.Fill(body, [](Vec2 p) {
    float t = Clamp01((p.x + 0.3f) / 0.6f);
    Color base = Mix(Shade(kWood, 0.7f), Mix(kWood, kWoodLight, 0.5f), Smoothstep(0.0f, 0.8f, t));
    // Darkens the last stretch again, from x = 0.21 to 0.3, so the lit side also turns away at its
    // edge.
    return Mix(base, Shade(kWood, 0.8f), Smoothstep(0.85f, 1.0f, t));
  });
  for (float x : {-0.2f, -0.1f, 0.0f, 0.1f, 0.2f}) {
    // Clipping to a slightly shrunken body stops the seams short of the outline.
    c.Fill(Intersect(Box({x, 0}, 0.005f, hh), Grow(body, -0.01f)), kWoodDark);
  }
  // Iron hoops.
  for (float y : {-0.33f, -0.16f, 0.16f, 0.33f}) {
    // Clipping to a slightly grown body lets each hoop follow the bulge while sticking out 0.01
    // beyond the wood.
    Sdf hoop = Intersect(Box({0, y}, 0.4f, 0.03f), Grow(body, 0.01f));
    c.Fill(hoop, Sheen(Hex(0x6D737B), y - 0.03f, y + 0.03f));
    c.Fill(Intersect(Box({0, y + 0.018f}, 0.4f, 0.005f), hoop), Hex(0xA7AEB6));
    c.Fill(Circle({0.2f, y}, 0.009f), Hex(0x3F444A));
  }
  c.Outline(kOutlinePx, kOutlineDarken);
  out.Sprite("barrel", c);
}

void Ball(AssetWriter& out) {
  const float r = 0.25f;
  Canvas c = Bounds(r, r);
  Sdf ball = Circle({0, 0}, r);
  const Color segments[6] = {Hex(0xE8453C), Hex(0xFFFFFF), Hex(0xF7C531),
                             Hex(0xFFFFFF), Hex(0x3D8FE0), Hex(0xFFFFFF)};
  const float ppu = c.PixelsPerUnit();
  c.Fill(ball, [&segments, ppu](Vec2 p) {
    // Curved seams: the angle bends with the distance from the centre. Blend across
    // the seam over one pixel so the boundaries stay smooth.
    float a = std::atan2(p.y, p.x) * 180.0f / kPi + 360.0f + Length(p) * 120.0f;
    // Adding 360 above keeps the angle positive, so the cast rounds down and the remainder is a
    // valid index. At (0.1, 0) the angle is 360 + 12 = 372, s is 6.2, and the point lies 0.2 of
    // the way into segment 0.
    float s = a / 60.0f;
    int i = static_cast<int>(s);
    float f = s - static_cast<float>(i);
    // The arc length of 60 degrees at this radius, in pixels, which turns the fraction f into a
    // pixel distance from either seam.
    float px = 60.0f * kPi / 180.0f * Length(p) * ppu;  // pixels per segment width
    float toNext = (1.0f - f) * px, toPrev = f * px;
    Color mine = segments[i % 6];
    // On the seam both sides give an even mix, and half a pixel away each is back to its own
    // colour, so the two branches meet without a step.
    if (toNext < 0.5f) return Mix(mine, segments[(i + 1) % 6], 0.5f - toNext);
    // Adding 5 rather than subtracting 1 steps back a segment without a negative remainder.
    if (toPrev < 0.5f) return Mix(mine, segments[(i + 5) % 6], 0.5f - toPrev);
    return mine;
  });
  // Spherical shading and a highlight.
  c.Fill(ball, [](Vec2 p) {
    float d = Length(p - Vec2{0.08f, 0.09f}) / 0.42f;
    // The shade is centred on the highlight's side, up and to the right. It is clear within about
    // 0.15 units of that centre and strongest at the lower left rim, where its opacity reaches
    // about 0.41.
    return Color{0.1f, 0.05f, 0.15f, 0.45f * Smoothstep(0.35f, 1.0f, d)};
  });
  // Covers the middle, where the six segments shrink to less than a pixel and cannot be blended
  // cleanly.
  c.Fill(Circle({0, 0}, 0.04f), Hex(0xFFFFFF));
  c.Fill(Ellipse({0.09f, 0.12f}, 0.06f, 0.035f), Hex(0xFFFFFF), 0.6f);
  c.Outline(kOutlinePx, kOutlineDarken);
  out.Sprite("ball", c);
}

// A plank meant to be drawn sliced: stretching the middle keeps the rounded,
// nailed ends and the outline crisp. 256 x 40 pixels, margins 16 left and right,
// 12 top and bottom; its pivot is the middle of its left end.
void Plank(AssetWriter& out) {
  const int w = 256, h = 40;
  // Sized in pixels rather than by bounds, because the slice borders below are pixel counts that
  // must match the picture exactly.
  Canvas c(w, h, kPixelsPerUnit, {0.0f, 0.5f});
  float len = static_cast<float>(w) / kPixelsPerUnit;
  float half = static_cast<float>(h) / kPixelsPerUnit * 0.5f;
  // Leaves 4 pixels free on every side, so the wood itself is 248 by 32 pixels.
  float pad = 4.0f / kPixelsPerUnit;
  Sdf plank = Box({len * 0.5f, 0}, len * 0.5f - pad, half - pad, 0.035f);
  c.Fill(plank, [](Vec2 p) {
    // Depends on y alone, 25 waves to a unit, so stretching the middle along x does not distort
    // the grain. Grain varies with x as well and would smear.
    float s = 0.5f + 0.5f * std::sin(p.y * 75.0f * 2.0f * kPi / 3.0f);
    return Mix(kWood, Shade(kWood, 0.87f), s * s * 0.6f);
  });
  c.Fill(Subtract(plank, Translate(plank, {0, 0.022f})), Shade(kWood, 0.8f));
  c.Fill(Intersect(Box({len * 0.5f, half - pad - 0.016f}, len, 0.006f), plank), kWoodLight);
  // Nail centres sit 10 pixels from each end, inside the 16-pixel borders, so they keep their
  // place when the middle is stretched.
  for (float x : {10.0f / kPixelsPerUnit, len - 10.0f / kPixelsPerUnit}) {
    c.Fill(Circle({x, 0.0f}, 0.014f), Hex(0x5F5A55));
    c.Fill(Circle({x + 0.004f, 0.004f}, 0.005f), Hex(0xB9B4AE));
  }
  c.Outline(kOutlinePx, kOutlineDarken);
  c.SetBorder(16, 12, 16, 12);
  c.SetPoint("start", {0, 0});
  // The points mark the ends of the picture, 4 pixels beyond the wood at each end.
  c.SetPoint("end", {len, 0});
  out.Sprite("plank", c);
}

// Blade along +x from `base` to `tip`: straight spine above, curved edge below.
Sdf Blade(float base, float tip, float spineY, float edgeY, float tipY) {
  std::vector<Vec2> pts{{base, spineY}};
  for (int i = 0; i <= 10; ++i) {
    float t = static_cast<float>(i) / 10.0f;
    float x = base + (tip - base) * t;
    // The cube keeps the spine almost level until close to the tip: with the knife's 0.035 and
    // 0.025, halfway along it has fallen only to 0.03375.
    pts.push_back({x, spineY + (tipY - spineY) * t * t * t});
  }
  for (int i = 10; i >= 0; --i) {
    float t = static_cast<float>(i) / 10.0f;
    float x = base + (tip - base) * t;
    // Walks back from tip to base to close the shape. The lower power makes the edge rise sooner
    // than the spine falls, and both reach tipY at t = 1, which forms the point.
    pts.push_back({x, edgeY + (tipY - edgeY) * std::pow(t, 1.6f)});
  }
  return Polygon(pts, 0.003f);
}

// y0 and y1 should be the blade's own lower and upper limits, as the sheen is spread between them;
// Knife passes its edge and spine heights.
void SteelFill(Canvas& c, const Sdf& blade, float y0, float y1) {
  c.Fill(blade, Sheen(kSteel, y0, y1));
  // Bright cutting edge along the lower side.
  c.Fill(Subtract(blade, Translate(blade, {0, -0.014f})), Hex(0xF2F6F9));
}

void Knife(AssetWriter& out) {
  Canvas c = Bounds(0.26f, 0.06f);
  Sdf blade = Blade(-0.03f, 0.25f, 0.035f, -0.03f, 0.025f);
  SteelFill(c, blade, -0.03f, 0.035f);
  Sdf handle = Box({-0.15f, 0.0f}, 0.1f, 0.03f, 0.025f);
  CelFill(c, handle, Hex(0x4A3426), 0.015f);
  // Covers the gap between the handle's end at -0.05 and the blade's base at -0.03, so it has to
  // come after both.
  c.Fill(Box({-0.04f, 0.0f}, 0.014f, 0.042f, 0.008f), kSteelDark);
  for (float x : {-0.2f, -0.1f}) c.Fill(Circle({x, 0.0f}, 0.009f), Hex(0xD8DDE2));
  c.Outline(kOutlinePx, kOutlineDarken);
  c.SetPoint("grip", {-0.15f, 0.0f});
  c.SetPoint("tip", {0.25f, 0.025f});
  out.Sprite("knife", c);
}

void Sword(AssetWriter& out) {
  Canvas c = Bounds(0.56f, 0.12f);
  std::vector<Vec2> bladePts{{-0.18f, 0.036f}, {0.42f, 0.036f}, {0.55f, 0.0f}, {0.42f, -0.036f}, {-0.18f, -0.036f}};
  Sdf blade = Polygon(bladePts, 0.003f);
  c.Fill(blade, Sheen(kSteel, -0.036f, 0.036f));
  c.Fill(Intersect(Box({0.14f, 0.0f}, 0.3f, 0.006f), Grow(blade, -0.01f)), kSteelDark);  // fuller
  Sdf grip = Box({-0.31f, 0.0f}, 0.11f, 0.027f, 0.02f);
  CelFill(c, grip, Hex(0x5B3A26), 0.015f);
  for (int i = 0; i < 5; ++i) {
    float x = -0.4f + 0.045f * static_cast<float>(i);
    Line(c, {x, -0.024f}, {x + 0.02f, 0.024f}, 0.007f, Hex(0x3A2418));
  }
  // Spans -0.215 to -0.165, hiding both the blade's base at -0.18 and the grip's end at -0.2. The
  // pommel below likewise overlaps the grip's other end.
  CelFill(c, Box({-0.19f, 0.0f}, 0.025f, 0.11f, 0.018f), kBrass, 0.015f);
  CelFill(c, Circle({-0.44f, 0.0f}, 0.04f), kBrass, 0.015f);
  c.Outline(kOutlinePx, kOutlineDarken);
  c.SetPoint("grip", {-0.31f, 0.0f});
  c.SetPoint("tip", {0.55f, 0.0f});
  out.Sprite("sword", c);
}

void Spear(AssetWriter& out) {
  Canvas c = Bounds(0.91f, 0.07f);
  Sdf shaft = Box({-0.15f, 0.0f}, 0.75f, 0.022f, 0.02f);
  c.Fill(shaft, Grain(kWood, 21, 30.0f));
  c.Fill(Subtract(shaft, Translate(shaft, {0, 0.012f})), Shade(kWood, 0.78f));
  std::vector<Vec2> head;
  for (int i = 0; i <= 12; ++i) {  // leaf-shaped head
    float t = static_cast<float>(i) / 12.0f;
    // The sine is zero at both ends, so the leaf closes to a point. The power of 0.7 moves the
    // widest part back towards the shaft, to about x = 0.70, where the half height is near 0.058.
    head.push_back({0.58f + 0.32f * t, 0.065f * std::sin(kPi * std::pow(t, 0.7f)) * (1.0f - 0.3f * t)});
  }
  for (int i = 12; i >= 0; --i) {
    float t = static_cast<float>(i) / 12.0f;
    head.push_back({0.58f + 0.32f * t, -0.065f * std::sin(kPi * std::pow(t, 0.7f)) * (1.0f - 0.3f * t)});
  }
  Sdf tip = Polygon(head, 0.003f);
  c.Fill(tip, Sheen(kSteel, -0.06f, 0.06f));
  c.Fill(Intersect(Box({0.72f, 0.0f}, 0.15f, 0.005f), Grow(tip, -0.012f)), kSteelDark);
  for (int i = 0; i < 4; ++i) {  // cord binding
    float x = 0.5f + 0.022f * static_cast<float>(i);
    // The turns are as wide as their spacing, 0.022, so they touch, and the last ends at 0.577,
    // just short of the head at 0.58.
    CelFill(c, Box({x, 0.0f}, 0.011f, 0.03f, 0.008f), Hex(0x8C3B2E), 0.01f);
  }
  c.Outline(kOutlinePx, kOutlineDarken);
  c.SetPoint("grip", {-0.25f, 0.0f});
  c.SetPoint("grip_front", {0.15f, 0.0f});
  c.SetPoint("tip", {0.9f, 0.0f});
  out.Sprite("spear", c);
}

void Pistol(AssetWriter& out) {
  Canvas c = Bounds(0.21f, 0.15f);
  Sdf grip = Polygon({{-0.16f, 0.03f}, {-0.06f, 0.03f}, {-0.09f, -0.14f}, {-0.19f, -0.13f}}, 0.018f);
  CelFill(c, grip, kGrip, 0.02f);
  for (int i = 0; i < 4; ++i) {
    float y = -0.02f - 0.028f * static_cast<float>(i);
    Line(c, {-0.16f + 0.004f * static_cast<float>(i), y}, {-0.1f + 0.005f * static_cast<float>(i), y}, 0.006f, Hex(0x26211F));
  }
  c.Fill(Arc({-0.025f, 0.0f}, 0.04f, 180.0f, 360.0f, 0.009f), kGunMetal);  // trigger guard
  Line(c, {-0.03f, 0.0f}, {-0.04f, -0.03f}, 0.014f, Hex(0x2B2F34));          // trigger
  Sdf frame = Box({0.0f, 0.015f}, 0.17f, 0.028f, 0.012f);
  // Painted after the grip and trigger guard because it hides the grip's top edge and the open
  // ends of the guard's half ring at y = 0.
  c.Fill(frame, Shade(kGunMetal, 0.85f));
  Sdf slide = Box({0.015f, 0.07f}, 0.195f, 0.042f, 0.015f);
  c.Fill(slide, Sheen(kGunMetal, 0.03f, 0.11f));
  for (int i = 0; i < 4; ++i) {
    float x = -0.15f + 0.015f * static_cast<float>(i);
    Line(c, {x, 0.045f}, {x, 0.095f}, 0.005f, Hex(0x30353B));
  }
  c.Fill(Box({0.04f, 0.085f}, 0.035f, 0.012f, 0.004f), Hex(0x24282C));  // ejection port
  c.Fill(Box({0.19f, 0.112f}, 0.01f, 0.01f, 0.003f), kGunMetal);         // front sight
  c.Outline(kOutlinePx, kOutlineDarken);
  c.SetPoint("grip", {-0.125f, -0.05f});
  // At the slide's front end: 0.015 + 0.195 = 0.21.
  c.SetPoint("muzzle", {0.21f, 0.065f});
  c.SetPoint("ejection", {0.04f, 0.095f});
  out.Sprite("pistol", c);
}

void Rifle(AssetWriter& out) {
  Canvas c = Bounds(0.56f, 0.15f);
  Sdf stock = Polygon({{-0.55f, -0.1f}, {-0.55f, 0.04f}, {-0.2f, 0.05f}, {-0.18f, -0.01f}, {-0.36f, -0.03f}}, 0.015f);
  c.Fill(stock, Grain(Hex(0xA86A3A), 31, 14.0f));
  c.Fill(Subtract(stock, Translate(stock, {0.01f, 0.02f})), Hex(0x7E4C27));
  c.Fill(Box({-0.54f, -0.03f}, 0.012f, 0.068f, 0.01f), kGrip);  // butt pad
  Sdf grip = Polygon({{-0.22f, 0.0f}, {-0.14f, 0.0f}, {-0.17f, -0.12f}, {-0.24f, -0.11f}}, 0.014f);
  CelFill(c, grip, kGrip, 0.015f);
  Sdf magazine = Polygon({{-0.07f, 0.0f}, {0.02f, 0.0f}, {0.05f, -0.13f}, {-0.03f, -0.145f}}, 0.01f);
  CelFill(c, magazine, Shade(kGunMetal, 0.8f), 0.015f);
  c.Fill(Arc({-0.1f, -0.005f}, 0.035f, 180.0f, 360.0f, 0.008f), kGunMetal);
  Sdf receiver = Box({-0.04f, 0.03f}, 0.18f, 0.045f, 0.012f);
  // Covers the inner end of the stock and the tops of the grip, magazine and trigger guard, so
  // those are all painted before it.
  c.Fill(receiver, Sheen(kGunMetal, -0.015f, 0.075f));
  Sdf handguard = Box({0.24f, 0.025f}, 0.12f, 0.033f, 0.014f);
  c.Fill(handguard, Grain(Hex(0xA86A3A), 32, 14.0f));
  for (int i = 0; i < 4; ++i) c.Fill(Box({0.17f + 0.05f * static_cast<float>(i), 0.025f}, 0.012f, 0.006f, 0.005f), Hex(0x6E4324));
  Sdf barrel = Box({0.44f, 0.035f}, 0.11f, 0.013f, 0.006f);
  c.Fill(barrel, Sheen(kGunMetal, 0.022f, 0.048f));
  c.Fill(Box({0.53f, 0.036f}, 0.02f, 0.02f, 0.005f), Shade(kGunMetal, 0.8f));  // muzzle brake
  c.Fill(Box({0.5f, 0.062f}, 0.008f, 0.014f, 0.003f), kGunMetal);              // front sight
  c.Fill(Box({-0.02f, 0.09f}, 0.09f, 0.018f, 0.008f), Shade(kGunMetal, 0.75f)); // scope rail
  c.Fill(Box({0.03f, 0.05f}, 0.04f, 0.01f, 0.003f), Hex(0x24282C));              // ejection port
  c.Outline(kOutlinePx, kOutlineDarken);
  c.SetPoint("grip", {-0.19f, -0.05f});
  c.SetPoint("grip_front", {0.24f, 0.025f});
  // The front face of both barrel and muzzle brake, 0.53 + 0.02 = 0.55.
  c.SetPoint("muzzle", {0.55f, 0.036f});
  c.SetPoint("ejection", {0.03f, 0.055f});
  out.Sprite("rifle", c);
}

void Saw(AssetWriter& out) {
  const float r = 0.4f;
  Canvas c = Bounds(r, r);
  // Hooked teeth: each tooth rises slowly and drops sharply.
  std::vector<Vec2> rim;
  const int teeth = 24;
  for (int i = 0; i < teeth; ++i) {
    float a = 360.0f * static_cast<float>(i) / teeth;
    float step = 360.0f / teeth;
    // Three points to a tooth of 15 degrees: radius 0.355 at its start, 0.365 at 8.25 degrees and
    // 0.4 at 13.8. The drop to the next tooth takes the last 1.2 degrees. The fractions must stay
    // rising and below 1, or the rim would fold back on itself.
    rim.push_back(Polar({0, 0}, r - 0.045f, a));
    rim.push_back(Polar({0, 0}, r - 0.035f, a + step * 0.55f));
    rim.push_back(Polar({0, 0}, r, a + step * 0.92f));
  }
  Sdf blade = Polygon(rim, 0.002f);
  c.Fill(blade, [](Vec2 p) {
    float a = std::atan2(p.y, p.x);
    // The angle jumps by a full turn on the left side of the blade. Multiplying it by a whole
    // number keeps that jump invisible, and 2 gives two light and two dark sweeps.
    float swirl = 0.5f + 0.5f * std::sin(a * 2.0f + Length(p) * 6.0f);
    return Mix(kSteelDark, Mix(kSteel, Hex(0xFFFFFF), 0.35f), 0.35f + 0.6f * swirl);
  });
  c.Fill(Ring({0, 0}, r - 0.065f, 0.006f), kSteelDark);
  for (int i = 0; i < 6; ++i) {  // expansion slots
    float a = 60.0f * static_cast<float>(i) + 15.0f;
    // The outer end is turned 8 degrees further than the inner one, so the slots slant.
    c.Fill(Capsule(Polar({0, 0}, 0.2f, a), Polar({0, 0}, 0.29f, a + 8.0f), 0.008f), Hex(0x5A636D));
  }
  CelFill(c, Circle({0, 0}, 0.11f), Hex(0x5B626B), 0.02f);
  for (int i = 0; i < 5; ++i) c.Fill(Circle(Polar({0, 0}, 0.072f, 72.0f * static_cast<float>(i)), 0.014f), Hex(0x9AA3AD));
  c.Fill(Circle({0, 0}, 0.03f), Hex(0x2A2E33));
  c.Outline(kOutlinePx, kOutlineDarken);
  out.Sprite("saw", c);
}

void Hammer(AssetWriter& out) {
  Canvas c = Bounds(0.36f, 0.16f);
  Sdf handle = TaperedCapsule({-0.34f, 0.0f}, {0.24f, 0.0f}, 0.032f, 0.024f);
  c.Fill(handle, Grain(Hex(0xC98A4A), 41, 20.0f));
  c.Fill(Subtract(handle, Translate(handle, {0, 0.014f})), Hex(0x9A6433));
  CelFill(c, Box({-0.26f, 0.0f}, 0.09f, 0.036f, 0.03f), Hex(0xD3402F), 0.016f);  // rubber grip
  Sdf head = Union({Box({0.27f, 0.02f}, 0.075f, 0.13f, 0.02f), Box({0.27f, 0.135f}, 0.085f, 0.02f, 0.01f),
                    Box({0.27f, -0.095f}, 0.085f, 0.02f, 0.01f)});
  // Lit across x instead of y, over 0.19 to 0.35, nearly the head's whole thickness, so the far
  // face is brightest.
  c.Fill(head, [](Vec2 p) {
    float t = Clamp01((p.x - 0.19f) / 0.16f);
    return Mix(Shade(kSteel, 0.7f), Mix(kSteel, Hex(0xFFFFFF), 0.3f), t);
  });
  c.Fill(Box({0.27f, 0.0f}, 0.076f, 0.01f, 0.0f), kSteelDark);
  c.Outline(kOutlinePx, kOutlineDarken);
  c.SetPoint("grip", {-0.24f, 0.0f});
  c.SetPoint("head", {0.27f, 0.02f});
  out.Sprite("hammer", c);
}

// The crushing weight: an iron block with a lifting ring and "1t" cast on its face.
void Weight(AssetWriter& out) {
  Canvas c = Canvas::ForBounds(-0.5f, -0.35f, 0.5f, 0.5f, kPixelsPerUnit, kPaddingPx);
  // Runs 10 degrees past a half circle at each end, to about y = 0.277, so the block painted
  // later, with its top at 0.3, hides both ends.
  Sdf ring = Arc({0.0f, 0.3f}, 0.13f, -10.0f, 190.0f, 0.035f);
  c.Fill(ring, Sheen(Hex(0x59616C), 0.25f, 0.45f));
  Sdf block = Polygon({{-0.5f, -0.35f}, {0.5f, -0.35f}, {0.36f, 0.3f}, {-0.36f, 0.3f}}, 0.0f);
  block = Grow(Grow(block, -0.04f), 0.04f);
  c.Fill(block, [](Vec2 p) {
    float t = Clamp01((p.y + 0.35f) / 0.65f);
    return Mix(Hex(0x3C434C), Hex(0x6A7480), t);
  });
  c.Fill(Subtract(block, Translate(block, {0.03f, 0.04f})), Hex(0x2F353C));
  c.Fill(Intersect(Box({0.0f, 0.26f}, 0.5f, 0.012f), block), Hex(0x8D97A3));
  // "1t" in raised strokes.
  const Color ink = Hex(0xE9EDF1);
  // Shared by all the strokes: the straight ones pass 2 * w as their width and the curved foot of
  // the t passes w, so keep that ratio when changing the weight of the lettering.
  const float w = 0.028f;
  Line(c, {-0.12f, -0.2f}, {-0.12f, 0.12f}, 2 * w, ink);
  Line(c, {-0.12f, 0.12f}, {-0.19f, 0.06f}, 2 * w, ink);
  Line(c, {-0.19f, -0.2f}, {-0.05f, -0.2f}, 2 * w, ink);
  Line(c, {0.1f, 0.14f}, {0.1f, -0.14f}, 2 * w, ink);
  // Starts at 180 degrees, which is (0.1, -0.14), exactly where the stem of the t ends.
  c.Fill(Arc({0.16f, -0.14f}, 0.06f, 180.0f, 330.0f, w), ink);
  Line(c, {0.03f, 0.05f}, {0.18f, 0.05f}, 2 * w, ink);
  c.Outline(kOutlinePx, kOutlineDarken);
  c.SetPoint("ring", {0.0f, 0.43f});
  out.Sprite("weight", c);
}

void CarBody(AssetWriter& out) {
  Canvas c = Canvas::ForBounds(-1.24f, -0.31f, 1.24f, 0.55f, kPixelsPerUnit, kPaddingPx);
  // Used for both the arches and the wheel points, which keeps the wheels centred in their wells.
  // The arch radius of 0.3 leaves 0.04 around a wheel of 0.26.
  const Vec2 front{0.75f, -0.22f}, back{-0.75f, -0.22f};
  Sdf lower = Box({0.0f, -0.04f}, 1.2f, 0.26f, 0.13f);
  Sdf cabin = Polygon({{-0.75f, 0.15f}, {-0.62f, 0.48f}, {0.22f, 0.48f}, {0.55f, 0.15f}}, 0.06f);
  Sdf arches = Union({Circle(front, 0.3f), Circle(back, 0.3f)});
  Sdf body = Union({lower, cabin});
  const Color paint = Hex(0xE5483C);
  c.Fill(body, [paint](Vec2 p) {
    float t = Clamp01((p.y + 0.3f) / 0.8f);
    return Mix(Shade(paint, 0.78f), Mix(paint, Hex(0xFFFFFF), 0.12f), Smoothstep(0.0f, 0.6f, t));
  });
  c.Fill(Intersect(Box({0.0f, 0.16f}, 1.3f, 0.016f), lower), Mix(paint, Hex(0xFFFFFF), 0.4f));
  // Dark wheel wells with a rim; the wheels are drawn over them.
  c.Fill(Intersect(Grow(arches, 0.025f), lower), Shade(paint, 0.6f));
  // Clipped to the lower body, since the circles reach down to y = -0.52, well below the car.
  c.Fill(Intersect(arches, lower), Hex(0x2A2B30));
  // Windows with a glint, door line, handle, lights, bumpers.
  Sdf glass = Polygon({{-0.62f, 0.21f}, {-0.53f, 0.41f}, {-0.12f, 0.41f}, {-0.12f, 0.21f}}, 0.025f);
  Sdf glass2 = Polygon({{-0.05f, 0.21f}, {-0.05f, 0.41f}, {0.17f, 0.41f}, {0.36f, 0.21f}}, 0.025f);
  for (const Sdf& g : {glass, glass2}) {
    c.Fill(g, LinearGradient({0, 0.4f}, {0, 0.08f}, Hex(0xCDEBFA), Hex(0x8CC8EA)));
    // One slanted bar is cut to each pane in turn, so the glint lines up across the pillar between
    // them.
    c.Fill(Intersect(Box({-0.1f, 0.24f}, 0.6f, 0.025f, 0.0f, 50.0f), g), Hex(0xFFFFFF), 0.55f);
    c.Fill(Shell(g, 0.008f), Shade(paint, 0.55f));
  }
  // Runs down the gap between the two panes, which end at -0.12 and begin at -0.05.
  Line(c, {-0.09f, 0.42f}, {-0.09f, -0.08f}, 0.012f, Shade(paint, 0.6f));
  Line(c, {0.42f, 0.17f}, {0.42f, -0.08f}, 0.012f, Shade(paint, 0.6f));
  Line(c, {-0.09f, -0.08f}, {0.42f, -0.08f}, 0.012f, Shade(paint, 0.6f));
  Line(c, {0.0f, 0.1f}, {0.1f, 0.1f}, 0.022f, Shade(paint, 0.5f));
  c.Fill(Ellipse({1.16f, 0.07f}, 0.045f, 0.06f), Hex(0xFFE58A));
  c.Fill(Box({-1.17f, 0.07f}, 0.035f, 0.05f, 0.015f), Hex(0xB51F2A));
  for (float x : {-1.15f, 1.15f}) {
    CelFill(c, Box({x, -0.2f}, 0.08f, 0.05f, 0.03f), Hex(0x9AA2AB), 0.02f);
  }
  c.Outline(kOutlinePx, kOutlineDarken);
  c.SetPoint("wheel_front", front);
  c.SetPoint("wheel_back", back);
  out.Sprite("car_body", c);
}

void CarWheel(AssetWriter& out) {
  const float r = 0.26f;
  Canvas c = Bounds(r, r);
  c.Fill(Circle({0, 0}, r), Hex(0x2E2F33));
  for (int i = 0; i < 20; ++i) {  // tread blocks
    float a = 18.0f * static_cast<float>(i);
    // Each block is centred on the rim and turned to face outwards; the clip keeps just the half
    // inside the tyre, so the wheel stays round.
    c.Fill(Intersect(Box(Polar({0, 0}, r, a), 0.022f, 0.012f, 0.004f, a), Circle({0, 0}, r)), Hex(0x1E1F22));
  }
  c.Fill(Ring({0, 0}, 0.19f, 0.006f), Hex(0x46474C));
  CelFill(c, Circle({0, 0}, 0.14f), Hex(0xC7CED6), 0.025f);
  for (int i = 0; i < 5; ++i) {
    // The 18-degree offset makes one spoke point straight up: 18 + 72 = 90.
    float a = 72.0f * static_cast<float>(i) + 18.0f;
    c.Fill(Capsule(Polar({0, 0}, 0.05f, a), Polar({0, 0}, 0.115f, a), 0.018f), Hex(0x8E97A1));
  }
  CelFill(c, Circle({0, 0}, 0.045f), Hex(0x9FA8B2), 0.012f);
  c.Fill(Circle({0.01f, 0.01f}, 0.012f), Hex(0xE8ECF0));
  c.Outline(kOutlinePx, kOutlineDarken);
  out.Sprite("car_wheel", c);
}

void Bullet(AssetWriter& out) {
  Canvas c = Canvas::ForBounds(-0.06f, -0.02f, 0.06f, 0.02f, kPixelsPerUnit, 4);
  Sdf body = Union({Box({-0.02f, 0.0f}, 0.04f, 0.018f, 0.006f), TaperedCapsule({0.0f, 0.0f}, {0.045f, 0.0f}, 0.018f, 0.008f)});
  c.Fill(body, Sheen(Hex(0xD98C3A), -0.018f, 0.018f));
  // Repaints the part behind x = -0.02 in brass, leaving the copper colour on the nose.
  c.Fill(Intersect(body, HalfPlaneLeft(-0.02f)), Sheen(kBrass, -0.018f, 0.018f));
  c.Outline(2.0f, kOutlineDarken);
  c.SetPoint("tip", {0.055f, 0.0f});
  out.Sprite("bullet", c);
}

void MuzzleFlash(AssetWriter& out) {
  // Starts at x = 0 so that the whole flash lies ahead of the muzzle point at the origin.
  Canvas c = Canvas::ForBounds(0.0f, -0.13f, 0.36f, 0.13f, kPixelsPerUnit, kPaddingPx);
  std::vector<Vec2> pts;
  const int spikes = 7;
  // Thirteen points, an odd count, so the fan from -80 to 80 degrees begins and ends on a spike:
  // seven spikes with six notches between.
  for (int i = 0; i < spikes * 2 - 1; ++i) {
    float a = -80.0f + 160.0f * static_cast<float>(i) / (spikes * 2 - 2);
    // The fourth power favours the spikes near the axis: the middle one reaches 0.34, ending at
    // the canvas edge of 0.36, its neighbours about 0.25 and the outermost barely 0.1.
    float reach = (i % 2 == 0) ? 0.1f + 0.24f * std::pow(std::cos(a * kPi / 180.0f), 4.0f)
                               : 0.07f + 0.04f * std::cos(a * kPi / 180.0f);
    pts.push_back(Polar({0.02f, 0.0f}, reach, a));
  }
  pts.push_back({0.0f, 0.0f});
  Sdf flash = Polygon(pts, 0.008f);
  c.Fill(flash, RadialGradient({0.03f, 0.0f}, 0.3f, Hex(0xFFF6C0), Hex(0xFF9A2E)));
  c.Fill(Ellipse({0.07f, 0.0f}, 0.07f, 0.04f), Hex(0xFFFFF0));
  c.Outline(2.0f, 0.75f);
  c.SetPoint("muzzle", {0.0f, 0.0f});
  out.Sprite("muzzle_flash", c);
}

// Shares its name with the shape helper that Crate and CarBody call. Being declared after them, it
// cannot hide the helper there, so keep it below them.
void Shell(AssetWriter& out) {
  Canvas c = Canvas::ForBounds(-0.035f, -0.015f, 0.035f, 0.015f, kPixelsPerUnit, 4);
  Sdf shell = Union({Box({0.0f, 0.0f}, 0.03f, 0.012f, 0.004f), Box({-0.029f, 0.0f}, 0.005f, 0.014f, 0.002f)});
  c.Fill(shell, Sheen(kBrass, -0.012f, 0.012f));
  c.Outline(2.0f, kOutlineDarken);
  out.Sprite("shell", c);
}

}  // namespace

// The calls share nothing but the writer, so changing one picture leaves the pixels of the others
// alone. A new sprite needs a call here and a name of its own.
void WriteObjectSprites(AssetWriter& out) {
  Crate(out);
  Barrel(out);
  Ball(out);
  Plank(out);
  Knife(out);
  Sword(out);
  Spear(out);
  Pistol(out);
  Rifle(out);
  Saw(out);
  Hammer(out);
  Weight(out);
  CarBody(out);
  CarWheel(out);
  Bullet(out);
  MuzzleFlash(out);
  Shell(out);
}

}  // namespace assetgen
