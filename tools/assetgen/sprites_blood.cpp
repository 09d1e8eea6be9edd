// Blood: flying drops, stains left on surfaces, the burst of a popping body part,
// gore pieces, and the white wound masks that reveal the wound layers. All pivot at
// their centre; drops point along +x, the way they fly.

#include <string>
#include <vector>

#include "art.h"
#include "manifest.h"

namespace assetgen {

namespace {

// Each sprite is composed as signed distance shapes, filled on its own canvas in back-to-front
// layers, and handed to the AssetWriter under a name. Blob supplies the irregular outlines, and
// Glossy colours the flying drops. The outline step comes after the fills, so it surrounds
// everything drawn. Random shapes come from generators seeded with constants inside each function,
// so no sprite's draws disturb another's, but within one sprite the order of draws decides its
// look.
const Color kBlood = Hex(0xC41B26);
const Color kBloodDark = Hex(0x85101A);
const Color kBloodLight = Hex(0xEE5A5E);

// A lumpy round outline: the radius wobbles with a few random harmonics.
Sdf Blob(Rng& rng, Vec2 centre, float radius, float wobble, int harmonics = 4) {
  float amp[6], phase[6];
  for (int h = 0; h < harmonics; ++h) {
    amp[h] = rng.Range(0.3f, 1.0f) * wobble / static_cast<float>(h + 1);
    phase[h] = rng.Range(0.0f, 2.0f * kPi);
  }
  std::vector<Vec2> pts;
  for (int i = 0; i < 72; ++i) {
    float a = 2.0f * kPi * static_cast<float>(i) / 72.0f;
    float r = 1.0f;
    // Waves start at two per turn, since a single one would mostly shift the blob sideways. With
    // four harmonics the amplitudes add up to at most about 2.08 times wobble, so 0.3 keeps r
    // above 0.37 and the outline never folds through the centre.
    for (int h = 0; h < harmonics; ++h) r += amp[h] * std::sin(a * static_cast<float>(h + 2) + phase[h]);
    pts.push_back(centre + Vec2{std::cos(a), std::sin(a)} * (radius * r));
  }
  return Polygon(pts, 0.0f);
}

void Glossy(Canvas& c, const Sdf& shape, Vec2 glint, float glintRadius) {
  CelFill(c, shape, kBlood, 0.012f, 0.75f, 0.0f);
  // Clipping to the shape keeps the highlight from spilling past the drop's edge.
  c.Fill(Intersect(Circle(glint, glintRadius), shape), kBloodLight);
}

void Drops(AssetWriter& out) {
  {
    Canvas c = Canvas::ForBounds(-0.03f, -0.03f, 0.03f, 0.03f, kPixelsPerUnit, 4);
    Glossy(c, Circle({0, 0}, 0.028f), {0.009f, 0.01f}, 0.007f);
    c.Outline(2.0f, 0.55f);
    out.Sprite("blood_drop_0", c);
  }
  {
    Canvas c = Canvas::ForBounds(-0.05f, -0.025f, 0.05f, 0.025f, kPixelsPerUnit, 4);
    // The wide end sits at +x and the thin tail trails behind, matching the direction of flight.
    Glossy(c, TaperedCapsule({0.022f, 0.0f}, {-0.04f, 0.0f}, 0.022f, 0.006f), {0.028f, 0.008f}, 0.006f);
    c.Outline(2.0f, 0.55f);
    out.Sprite("blood_drop_1", c);
  }
  {
    Canvas c = Canvas::ForBounds(-0.045f, -0.035f, 0.045f, 0.035f, kPixelsPerUnit, 4);
    Sdf drops = Union({Circle({0.012f, 0.006f}, 0.024f), Circle({-0.028f, -0.016f}, 0.013f),
                       Circle({-0.03f, 0.02f}, 0.009f)});
    Glossy(c, drops, {0.02f, 0.015f}, 0.006f);
    c.Outline(2.0f, 0.55f);
    out.Sprite("blood_drop_2", c);
  }
}

// A stain: a lumpy pool, satellite droplets and a few streaks thrown outward.
void Stain(AssetWriter& out, int index) {
  const float half = 0.3f;
  Canvas c = Canvas::ForBounds(-half, -half, half, half, kPixelsPerUnit, 4);
  Rng rng(500 + static_cast<uint64_t>(index) * 31);
  std::vector<Sdf> parts{Blob(rng, {0, 0}, rng.Range(0.1f, 0.14f), 0.25f)};
  int streaks = rng.Int(3, 7);
  for (int i = 0; i < streaks; ++i) {
    float a = rng.Range(0.0f, 360.0f);
    float len = rng.Range(0.14f, 0.26f);
    float w = rng.Range(0.012f, 0.026f);
    // The streak starts 0.05 from the centre so that its root is buried in the pool.
    parts.push_back(TaperedCapsule(Polar({0, 0}, 0.05f, a), Polar({0, 0}, len, a), w * 1.4f, w * 0.4f));
    // The droplet lands just beyond the streak's tip: with w = 0.02 the streak ends at len + 0.008
    // and the droplet begins at len + 0.012, leaving a gap of 0.004.
    parts.push_back(Circle(Polar({0, 0}, len + w * 1.5f, a), w * 0.9f));
  }
  int droplets = rng.Int(6, 12);
  for (int i = 0; i < droplets; ++i) {
    float a = rng.Range(0.0f, 360.0f);
    parts.push_back(Circle(Polar({0, 0}, rng.Range(0.13f, 0.27f), a), rng.Range(0.006f, 0.02f)));
  }
  Sdf stain = Union(parts);
  c.Fill(stain, [index](Vec2 p) {
    float n = Fbm(p * 12.0f, 600 + static_cast<uint32_t>(index), 3);
    return Mix(Hex(0xA3121C), Hex(0xBF2129), n);
  });
  c.Fill(Shell(stain, 0.006f), kBloodDark);
  c.Outline(2.0f, 0.6f);
  out.Sprite("blood_stain_" + std::to_string(index), c);
}

void Burst(AssetWriter& out) {
  const float half = 0.42f;
  Canvas c = Canvas::ForBounds(-half, -half, half, half, kPixelsPerUnit, kPaddingPx);
  Rng rng(700);
  std::vector<Sdf> parts{Blob(rng, {0, 0}, 0.1f, 0.3f)};
  for (int i = 0; i < 14; ++i) {
    // Spokes are about 25.7 degrees apart, so a jitter of 10 either way still leaves neighbours at
    // least 5.7 degrees apart and in order.
    float a = static_cast<float>(i) * (360.0f / 14.0f) + rng.Range(-10.0f, 10.0f);
    float len = rng.Range(0.22f, 0.37f);
    float w = rng.Range(0.02f, 0.04f);
    parts.push_back(TaperedCapsule({0, 0}, Polar({0, 0}, len, a), w * 1.6f, w * 0.5f));
    parts.push_back(Circle(Polar({0, 0}, len + w * 0.8f, a + rng.Range(-4.0f, 4.0f)), w * 0.8f));
  }
  Sdf burst = Union(parts);
  c.Fill(burst, RadialGradient({0, 0}, 0.4f, kBloodLight, kBlood));
  // This pale core uses the same generator after the spokes, so altering their draws reshapes it
  // too.
  c.Fill(Blob(rng, {0.01f, 0.0f}, 0.05f, 0.3f), Hex(0xF58C8C));
  c.Outline(kOutlinePx, 0.55f);
  out.Sprite("blood_burst", c);
}

void Gore(AssetWriter& out) {
  for (int i = 0; i < 3; ++i) {
    const float half = 0.1f;
    Canvas c = Canvas::ForBounds(-half, -half, half, half, kPixelsPerUnit, kPaddingPx);
    Rng rng(800 + static_cast<uint64_t>(i) * 17);
    Sdf chunk = Blob(rng, {0, 0}, 0.07f, 0.28f, 3);
    c.Fill(chunk, [i](Vec2 p) {
      float n = Fbm(p * 30.0f, 810 + static_cast<uint32_t>(i), 3);
      return Mix(Hex(0xB02A33), Hex(0x7A1520), n);
    });
    // Removing a copy shifted up and right leaves a dark crescent along the lower left edge, which
    // reads as shadow.
    c.Fill(Subtract(chunk, Translate(chunk, {0.01f, 0.015f})), Hex(0x6A111B));
    Speckle(c, Grow(chunk, -0.01f), rng, 6, {-0.07f, -0.07f}, {0.07f, 0.07f}, 0.005f, 0.01f, Hex(0xE88A86));
    // Piece 0 stays plain meat. The bone is not clipped to the chunk, so it can jut out, and the
    // later outline takes it in.
    if (i == 1) {  // a splinter of bone
      Sdf bone = Union({Capsule({-0.05f, -0.02f}, {0.06f, 0.03f}, 0.013f), Circle({0.065f, 0.04f}, 0.02f),
                        Circle({0.07f, 0.02f}, 0.017f)});
      CelFill(c, bone, Hex(0xF1E8D2), 0.01f, 0.8f, 0.3f);
    } else if (i == 2) {  // a flap of skin
      // Growing the chunk by 0.004 lets the skin lap slightly over its upper left edge.
      Sdf skin = Intersect(Grow(chunk, 0.004f), Translate(Circle({0, 0}, 0.07f), {-0.045f, 0.045f}));
      CelFill(c, skin, Hex(0xF6DCC8), 0.012f, 0.85f, 0.2f);
    }
    c.Outline(kOutlinePx, 0.5f);
    out.Sprite("gore_" + std::to_string(i), c);
  }
}

// Wound masks: plain white shapes on transparent, for the stencil that opens a
// wound; no outline.
void WoundMasks(AssetWriter& out) {
  for (int i = 0; i < 3; ++i) {
    const float half = 0.1f;
    Canvas c = Canvas::ForBounds(-half, -half, half, half, kPixelsPerUnit, 2);
    Rng rng(900 + static_cast<uint64_t>(i) * 13);
    std::vector<Sdf> parts{Blob(rng, {0, 0}, 0.055f + 0.01f * static_cast<float>(i), 0.3f)};
    // At least two satellites are made, so the list joined below is never empty.
    for (int k = 0; k < 2 + i; ++k) {
      float a = rng.Range(0.0f, 360.0f);
      parts.push_back(Circle(Polar({0, 0}, rng.Range(0.06f, 0.08f), a), rng.Range(0.012f, 0.022f)));
    }
    // Only the join between the main blob and the satellites is smoothed; satellites that overlap
    // each other meet in a hard crease.
    c.Fill(SmoothUnion(parts[0], Union(std::vector<Sdf>(parts.begin() + 1, parts.end())), 0.02f),
           Hex(0xFFFFFF));
    out.Sprite("wound_mask_" + std::to_string(i), c);
  }
}

}  // namespace

void WriteBloodSprites(AssetWriter& out) {
  Drops(out);
  for (int i = 0; i < 5; ++i) Stain(out, i);
  Burst(out);
  Gore(out);
  WoundMasks(out);
}

}  // namespace assetgen
