// The person: sixteen body parts drawn from ten pieces (arms and legs share theirs),
// each as skin, clothes and the three wound layers (bruise, meat, bone) on the same
// canvas, so a piece and its layers line up with no offsets.
//
// Every piece is drawn as it hangs in a person standing upright and facing +x: a
// standing pose is all rotations zero. The pivot is the joint to the parent piece
// (limbs hang down from it); the hips, the root, pivot at their centre.

#include <string>
#include <vector>

#include "art.h"
#include "manifest.h"

namespace assetgen {

namespace {

// Neutral light skin, meant to be tinted.
const Color kSkin = Hex(0xF6DCC8);
const Color kSkinLine = Hex(0xC99A82);
// Clothes are white and grey so their colour comes from the tint.
const Color kCloth = Hex(0xF5F5F5);
const Color kClothLine = Hex(0xB8B8B8);
const Color kHair = Hex(0xEDEDED);
const Color kHairLine = Hex(0xB4B4B4);

struct Piece {
  std::string name;
  Vec2 min, max;  // drawing bounds around the pivot
  Sdf skin;       // silhouette
  Sdf bone;       // what the bone layer shows inside the meat
  std::vector<std::pair<std::string, Vec2>> points;
  Vec2 axis{0.0f, -1.0f};  // direction of muscle fibres in the meat layer
};

Canvas NewCanvas(const Piece& p) {
  Canvas c = Canvas::ForBounds(p.min.x, p.min.y, p.max.x, p.max.y, kPixelsPerUnit, kPaddingPx);
  for (const auto& [name, point] : p.points) c.SetPoint(name, point);
  return c;
}

// A long bone from joint to joint with knobbly ends.
Sdf LongBone(Vec2 a, Vec2 b, float r) {
  Vec2 side = Rotate((b - a) * (1.0f / Length(b - a)), 90.0f) * (r * 0.8f);
  Vec2 inA = Lerp(a, b, 0.06f), inB = Lerp(a, b, 0.94f);
  return Union({Capsule(a, b, r), Circle(inA + side, r * 1.25f), Circle(inA - side, r * 1.25f),
                Circle(inB + side, r * 1.2f), Circle(inB - side, r * 1.2f)});
}

// ---- the pieces --------------------------------------------------------------

Sdf Cranium() { return Ellipse({0.0f, 0.19f}, 0.135f, 0.145f); }

Piece Head() {
  Sdf skin = Union({Cranium(), Ellipse({0.055f, 0.12f}, 0.085f, 0.07f),
                    Circle({0.132f, 0.185f}, 0.027f), Capsule({0.0f, -0.01f}, {0.005f, 0.09f}, 0.048f)});
  Sdf skull = Union({Grow(Cranium(), -0.02f), Ellipse({0.06f, 0.115f}, 0.06f, 0.045f),
                     Capsule({0.0f, 0.0f}, {0.0f, 0.08f}, 0.018f)});
  return {"head", {-0.155f, -0.06f}, {0.17f, 0.36f}, skin, skull,
          {{"neck", {0.0f, 0.0f}}, {"eye", {0.085f, 0.21f}}, {"mouth", {0.095f, 0.115f}}},
          {0.0f, 1.0f}};
}

Piece Chest() {
  Sdf skin = Union({Box({-0.005f, 0.16f}, 0.14f, 0.175f, 0.085f), Circle({0.045f, 0.2f}, 0.1f),
                    Circle({-0.02f, 0.27f}, 0.09f)});
  std::vector<Sdf> ribs;
  for (int i = 0; i < 4; ++i) {
    float y = 0.26f - 0.06f * static_cast<float>(i);
    ribs.push_back(Arc({-0.1f, y + 0.1f}, 0.19f, 280.0f, 330.0f, 0.014f));
  }
  ribs.push_back(Capsule({-0.1f, 0.0f}, {-0.085f, 0.33f}, 0.022f));  // spine
  ribs.push_back(Capsule({-0.06f, 0.3f}, {0.07f, 0.315f}, 0.016f));  // collarbone
  return {"chest", {-0.16f, -0.025f}, {0.165f, 0.37f}, skin, Union(ribs),
          {{"navel", {0.0f, 0.0f}}, {"neck", {0.03f, 0.33f}}, {"shoulder", {-0.015f, 0.28f}}},
          {1.0f, 0.15f}};
}

Piece Navel() {
  Sdf skin = Union({Box({0.0f, 0.09f}, 0.125f, 0.105f, 0.07f), Ellipse({0.035f, 0.085f}, 0.095f, 0.09f)});
  std::vector<Sdf> spine;
  for (int i = 0; i < 3; ++i) {
    float y = 0.025f + 0.06f * static_cast<float>(i);
    spine.push_back(Box({-0.08f, y + 0.02f}, 0.03f, 0.024f, 0.012f));
  }
  return {"navel", {-0.14f, -0.025f}, {0.155f, 0.205f}, skin, Union(spine),
          {{"hips", {0.0f, 0.0f}}, {"chest", {0.0f, 0.17f}}}, {1.0f, 0.1f}};
}

Piece Hips() {
  Sdf skin = Union({Box({0.005f, 0.0f}, 0.135f, 0.1f, 0.07f), Circle({-0.05f, -0.015f}, 0.088f)});
  // The pelvis from the side: the hip blade, the hip socket and the pubic bone.
  Sdf pelvis = Union({Subtract(Ellipse({-0.03f, 0.03f}, 0.085f, 0.055f), Circle({0.01f, -0.04f}, 0.042f)),
                      Ring({0.01f, -0.04f}, 0.036f, 0.012f),
                      Capsule({0.04f, -0.055f}, {0.1f, -0.04f}, 0.018f),
                      Capsule({-0.09f, 0.06f}, {-0.085f, 0.1f}, 0.02f)});
  return {"hips", {-0.16f, -0.115f}, {0.155f, 0.105f}, skin, pelvis,
          {{"navel", {0.0f, 0.07f}}, {"thigh", {0.01f, -0.04f}}}, {1.0f, -0.2f}};
}

Piece Limb(const std::string& name, float length, float r0, float r1, const std::string& endName,
           Sdf extra = nullptr) {
  Vec2 end{0.0f, -length};
  Sdf skin = TaperedCapsule({0.0f, 0.0f}, end, r0, r1);
  if (extra) skin = SmoothUnion(skin, extra, 0.03f);
  float reach = r0 + 0.02f;
  return {name, {-reach, -length - r1 - 0.01f}, {reach, r0 + 0.01f}, skin,
          LongBone({0.0f, -0.005f}, {0.0f, -length + 0.005f}, std::min(r0, r1) * 0.38f),
          {{"joint", {0.0f, 0.0f}}, {endName, end}}};
}

Piece UpperArm() { return Limb("upper_arm", 0.27f, 0.056f, 0.047f, "elbow"); }
Piece Forearm() { return Limb("forearm", 0.25f, 0.047f, 0.037f, "wrist"); }
Piece Thigh() { return Limb("thigh", 0.38f, 0.079f, 0.06f, "knee"); }
Piece Shin() {
  return Limb("shin", 0.37f, 0.06f, 0.044f, "ankle", Ellipse({-0.022f, -0.12f}, 0.05f, 0.11f));
}

Piece Hand() {
  Sdf palm = Box({0.004f, -0.055f}, 0.042f, 0.055f, 0.034f);
  Sdf thumb = Capsule({0.028f, -0.03f}, {0.05f, -0.075f}, 0.017f);
  Sdf bones = Union({Capsule({-0.01f, -0.02f}, {-0.012f, -0.09f}, 0.009f),
                     Capsule({0.012f, -0.02f}, {0.014f, -0.095f}, 0.009f),
                     Capsule({0.03f, -0.035f}, {0.045f, -0.07f}, 0.008f)});
  return {"hand", {-0.05f, -0.12f}, {0.075f, 0.02f}, Union({palm, thumb}), bones,
          {{"wrist", {0.0f, 0.0f}}, {"grip", {0.005f, -0.06f}}}};
}

Piece Foot() {
  Sdf skin = Union({Capsule({-0.005f, -0.045f}, {0.15f, -0.062f}, 0.034f),
                    Circle({0.0f, -0.022f}, 0.045f), Circle({-0.018f, -0.05f}, 0.032f)});
  Sdf bones = Union({Capsule({0.0f, -0.01f}, {0.0f, -0.05f}, 0.012f),
                     Capsule({-0.015f, -0.055f}, {0.13f, -0.062f}, 0.011f),
                     Circle({-0.018f, -0.055f}, 0.02f)});
  return {"foot", {-0.06f, -0.1f}, {0.19f, 0.03f}, skin, bones,
          {{"ankle", {0.0f, 0.0f}}, {"toe", {0.17f, -0.065f}}, {"heel", {-0.045f, -0.06f}}},
          {1.0f, 0.0f}};
}

// ---- skin, face, hair -----------------------------------------------------------

void DrawSkin(AssetWriter& out, const Piece& p) {
  Canvas c = NewCanvas(p);
  CelFill(c, p.skin, kSkin, 0.03f, 0.86f, 0.3f);
  if (p.name == "head") {
    // Only the ear: the face is a sprite of its own over the skin, one of several.
    c.Fill(Ellipse({-0.01f, 0.17f}, 0.026f, 0.036f), Shade(kSkin, 0.9f));
    c.Fill(Shell(Ellipse({-0.01f, 0.17f}, 0.026f, 0.036f), 0.005f), kSkinLine);
  } else if (p.name == "hand") {
    Line(c, {0.012f, -0.06f}, {0.012f, -0.1f}, 0.006f, kSkinLine);
    Line(c, {-0.012f, -0.06f}, {-0.012f, -0.098f}, 0.006f, kSkinLine);
  } else if (p.name == "navel") {
    c.Fill(Ellipse({0.128f, 0.07f}, 0.006f, 0.011f), kSkinLine);
  } else if (p.name == "chest") {
    c.Fill(Circle({0.1f, 0.19f}, 0.008f), Hex(0xD9A08C));
  }
  c.Outline(kOutlinePx, kOutlineDarken);
  out.Sprite("person_" + p.name, c);
}

// ---- faces and hair ----------------------------------------------------------------
// Each face and each hair style is its own sprite on the head's canvas and pivot, so any
// of them sits on any head. Faces are drawn in their own colours over the tinted skin;
// hair is light grey, tinted to its colour.

const Color kEye = Hex(0x2B2320);
const Color kBrow = Hex(0x5A4238);
const Color kLips = Hex(0x7A3B33);

enum class Eye { Round, Narrow, Wide };
enum class Mouth { Smile, Flat, Open, Grin };
struct FaceLook {
  Eye eye;
  Mouth mouth;
  float browTilt;  // how far the brow's inner end drops (worried, stern)
  bool blush, freckles, beard;
};

void DrawFace(AssetWriter& out, const Piece& head, const std::string& name, const FaceLook& f) {
  Canvas c = NewCanvas(head);
  const Vec2 eye{0.085f, 0.212f};
  switch (f.eye) {
    case Eye::Round:
      c.Fill(Ellipse(eye, 0.019f, 0.03f), kEye);
      c.Fill(Circle(eye + Vec2{0.006f, 0.01f}, 0.007f), Hex(0xFFFFFF));
      break;
    case Eye::Narrow:
      Line(c, eye + Vec2{-0.018f, 0.0f}, eye + Vec2{0.02f, 0.004f}, 0.014f, kEye);
      break;
    case Eye::Wide:
      c.Fill(Ellipse(eye, 0.026f, 0.033f), Hex(0xFFFFFF));
      c.Fill(Shell(Ellipse(eye, 0.026f, 0.033f), 0.004f), kEye);
      c.Fill(Circle(eye + Vec2{0.01f, 0.0f}, 0.013f), kEye);
      break;
  }
  Line(c, {0.063f, 0.262f - f.browTilt}, {0.108f, 0.266f + f.browTilt}, 0.013f, kBrow);
  switch (f.mouth) {
    case Mouth::Smile: c.Fill(Arc({0.09f, 0.148f}, 0.036f, 235.0f, 320.0f, 0.0075f), kLips); break;
    case Mouth::Flat: Line(c, {0.07f, 0.118f}, {0.112f, 0.116f}, 0.012f, kLips); break;
    case Mouth::Open:
      c.Fill(Ellipse({0.1f, 0.117f}, 0.016f, 0.014f), Hex(0x4A1E1C));
      c.Fill(Shell(Ellipse({0.1f, 0.117f}, 0.016f, 0.014f), 0.004f), kLips);
      break;
    case Mouth::Grin:
      c.Fill(Intersect(Ellipse({0.094f, 0.125f}, 0.03f, 0.02f), HalfPlaneBelow(0.127f)), Hex(0xFFFFFF));
      c.Fill(Intersect(Shell(Ellipse({0.094f, 0.125f}, 0.03f, 0.02f), 0.004f), HalfPlaneBelow(0.128f)), kLips);
      Line(c, {0.065f, 0.127f}, {0.124f, 0.127f}, 0.007f, kLips);
      break;
  }
  if (f.blush) c.Fill(Circle({0.058f, 0.15f}, 0.022f), Hex(0xF29A8E), 0.35f);
  if (f.freckles) {
    for (Vec2 q : {Vec2{0.05f, 0.168f}, Vec2{0.064f, 0.158f}, Vec2{0.045f, 0.152f}, Vec2{0.072f, 0.172f}})
      c.Fill(Circle(q, 0.0045f), Hex(0xA8664A), 0.8f);
  }
  if (f.beard) {
    Sdf jaw = Intersect(Grow(Union({Ellipse({0.055f, 0.12f}, 0.085f, 0.07f), Circle({0.02f, 0.1f}, 0.08f)}), 0.008f),
                        HalfPlaneBelow(0.15f));
    Sdf beard = Subtract(jaw, Ellipse({0.096f, 0.125f}, 0.024f, 0.014f));
    c.Fill(beard, Hex(0x4A3426));
    c.Fill(Shell(beard, 0.003f), Hex(0x2E2018));
  }
  out.Sprite(name, c);
}

void DrawFaces(AssetWriter& out, const Piece& head) {
  DrawFace(out, head, "person_face_0", {Eye::Round, Mouth::Smile, 0.0f, true, false, false});
  DrawFace(out, head, "person_face_1", {Eye::Narrow, Mouth::Flat, -0.008f, false, false, false});
  DrawFace(out, head, "person_face_2", {Eye::Wide, Mouth::Open, 0.008f, false, true, false});
  DrawFace(out, head, "person_face_3", {Eye::Round, Mouth::Grin, 0.0f, false, false, true});
  DrawFace(out, head, "person_face_4", {Eye::Narrow, Mouth::Smile, 0.004f, true, true, false});
}

// Hair seen from the side, over a head that faces +x: everything behind the brow line.
Sdf HairRegion() {
  return Polygon({{0.2f, 0.275f}, {0.07f, 0.26f}, {0.0f, 0.225f}, {-0.045f, 0.16f},
                  {-0.06f, 0.08f}, {-0.2f, 0.06f}, {-0.2f, 0.4f}, {0.2f, 0.4f}});
}

void HairCanvas(AssetWriter& out, const Piece& head, const std::string& name, const Sdf& shape,
                Vec2 min, Vec2 max, int strands) {
  Piece bounds = head;
  bounds.min = min;
  bounds.max = max;
  Canvas c = NewCanvas(bounds);
  CelFill(c, shape, kHair, 0.025f, 0.84f, 0.35f);
  for (int i = 0; i < strands; ++i) {
    float a = 95.0f + 22.0f * static_cast<float>(i);
    c.Fill(Intersect(Arc({0.02f, 0.17f}, 0.125f + 0.01f * static_cast<float>(i % 2), a, a + 25.0f, 0.005f),
                     Grow(shape, -0.012f)),
           kHairLine);
  }
  c.Outline(kOutlinePx, kOutlineDarken);
  out.Sprite(name, c);
}

void DrawHair(AssetWriter& out, const Piece& head) {
  // Short, with a quiff over the brow.
  Sdf cap = Union({Intersect(Grow(Cranium(), 0.018f), HairRegion()),
                   TaperedCapsule({0.02f, 0.31f}, {0.1f, 0.262f}, 0.04f, 0.018f)});
  HairCanvas(out, head, "person_hair", cap, head.min, head.max, 4);
  // Long: down the back of the neck to the shoulders.
  Sdf longHair = Union({Intersect(Grow(Cranium(), 0.02f), HairRegion()),
                        TaperedCapsule({-0.07f, 0.2f}, {-0.09f, -0.03f}, 0.085f, 0.05f),
                        TaperedCapsule({0.03f, 0.31f}, {0.11f, 0.258f}, 0.035f, 0.015f)});
  longHair = Subtract(longHair, Ellipse({0.02f, 0.05f}, 0.06f, 0.09f));  // clear of the neck and jaw
  HairCanvas(out, head, "person_hair_1", longHair, {-0.2f, -0.12f}, {0.19f, 0.38f}, 5);
  // Curly and big: a cloud of curls round the crown.
  std::vector<Sdf> curls{Intersect(Grow(Cranium(), 0.03f), HairRegion())};
  for (int i = 0; i < 9; ++i) {
    float a = 70.0f + 20.0f * static_cast<float>(i);
    curls.push_back(Circle(Polar({0.0f, 0.19f}, 0.15f, a), 0.05f));
  }
  Sdf curly = Subtract(Union(curls), Intersect(Grow(Cranium(), -0.0f), Subtract(Everything(), HairRegion())));
  HairCanvas(out, head, "person_hair_2", curly, {-0.23f, -0.02f}, {0.2f, 0.42f}, 0);
  // Cropped close: a thin cap.
  Sdf buzz = Intersect(Shell(Cranium(), 0.012f), Intersect(HairRegion(), [](Vec2 q) { return 0.12f - q.y; }));
  buzz = Union({buzz, Intersect(Grow(Cranium(), 0.008f), Intersect(HairRegion(), [](Vec2 q) { return 0.2f - q.y; }))});
  HairCanvas(out, head, "person_hair_3", buzz, head.min, head.max, 0);
  // A bun at the back of the head.
  Sdf bun = Union({Intersect(Grow(Cranium(), 0.015f), HairRegion()), Circle({-0.13f, 0.26f}, 0.06f)});
  HairCanvas(out, head, "person_hair_4", bun, {-0.21f, -0.06f}, {0.17f, 0.36f}, 3);
}

// ---- clothes ---------------------------------------------------------------------

void DrawCloth(AssetWriter& out, const std::string& name, const Piece& p, const Sdf& shape,
               const std::vector<std::pair<Vec2, Vec2>>& seams) {
  Canvas c = NewCanvas(p);
  CelFill(c, shape, kCloth, 0.032f, 0.84f, 0.0f);
  for (const auto& [a, b] : seams) {
    c.Fill(Intersect(Capsule(a, b, 0.005f), Grow(shape, -0.006f)), kClothLine);
  }
  c.Outline(kOutlinePx, kOutlineDarken);
  out.Sprite(name, c);
}

void DrawClothes(AssetWriter& out, const Piece& chest, const Piece& navel, const Piece& hips,
                 const Piece& upperArm, const Piece& forearm, const Piece& thigh,
                 const Piece& shin, const Piece& foot) {
  const float over = 0.009f;  // clothes sit a little outside the skin
  // Shirt: the chest with a collar, the belly with a hem, sleeves down to a cuff.
  Sdf shirtChest = Subtract(Grow(chest.skin, over), Ellipse({0.04f, 0.37f}, 0.07f, 0.045f));
  DrawCloth(out, "shirt_chest", chest, shirtChest,
            {{{-0.02f, 0.33f}, {0.075f, 0.3f}}, {{0.075f, 0.3f}, {0.1f, 0.34f}}});
  DrawCloth(out, "shirt_navel", navel, Intersect(Grow(navel.skin, over), HalfPlaneBelow(0.3f)),
            {{{-0.15f, 0.012f}, {0.17f, 0.012f}}});
  DrawCloth(out, "shirt_upper_arm", upperArm, Grow(upperArm.skin, over + 0.002f),
            {{{0.0f, -0.04f}, {0.0f, -0.24f}}});
  Sdf sleeve = Intersect(Grow(forearm.skin, over), [](Vec2 q) { return -0.205f - q.y; });
  DrawCloth(out, "shirt_forearm", forearm, sleeve, {{{-0.06f, -0.175f}, {0.06f, -0.175f}}});

  // Trousers: a waistband with a fly, two legs ending above the ankle.
  DrawCloth(out, "pants_hips", hips, Grow(hips.skin, over),
            {{{-0.17f, 0.065f}, {0.17f, 0.065f}}, {{0.1f, 0.06f}, {0.125f, -0.06f}}});
  DrawCloth(out, "pants_thigh", thigh, Grow(thigh.skin, over), {{{0.035f, -0.05f}, {0.03f, -0.36f}}});
  Sdf leg = Intersect(Grow(shin.skin, over), [](Vec2 q) { return -0.345f - q.y; });
  DrawCloth(out, "pants_shin", shin, leg, {{{-0.07f, -0.31f}, {0.07f, -0.31f}}});

  // Shoe: the whole foot with a sole and laces.
  Canvas c = NewCanvas(foot);
  Sdf shoe = Union({Grow(foot.skin, 0.012f), Capsule({-0.01f, 0.01f}, {0.03f, 0.012f}, 0.04f)});
  CelFill(c, shoe, kCloth, 0.03f, 0.84f, 0.25f);
  c.Fill(Intersect(shoe, HalfPlaneBelow(-0.078f)), Hex(0x9C9C9C));
  for (int i = 0; i < 3; ++i) {
    float x = 0.035f + 0.03f * static_cast<float>(i);
    Line(c, {x, -0.02f - 0.004f * static_cast<float>(i)}, {x + 0.015f, -0.032f - 0.004f * static_cast<float>(i)},
         0.01f, kClothLine);
  }
  c.Outline(kOutlinePx, kOutlineDarken);
  out.Sprite("shoe_foot", c);
}

// ---- wound layers --------------------------------------------------------------

Paint MeatPaint(const Piece& p, uint32_t seed) {
  Vec2 across = Rotate(p.axis * (1.0f / Length(p.axis)), 90.0f);
  return [=](Vec2 q) {
    float u = Dot(q, across) * 55.0f + 0.6f * (ValueNoise(q * 30.0f, seed) - 0.5f);
    float fibre = 0.5f + 0.5f * std::sin(u * 2.0f * kPi);
    float n = Fbm(q * 25.0f, seed + 7, 3);
    return Mix(Hex(0xC4343C), Hex(0x8E1F2A), 0.55f * fibre + 0.3f * (n - 0.5f));
  };
}

void DrawLayers(AssetWriter& out, const Piece& p, uint32_t seed) {
  {  // Bruise: mottled purple fading to greenish yellow at its blotches' edges.
    Canvas c = NewCanvas(p);
    c.Fill(p.skin, [seed](Vec2 q) {
      float n = Fbm(q * 18.0f, seed, 4);
      Color base = Mix(Hex(0x5E3A7A), Hex(0x8C5D9C), n);
      return Mix(base, Hex(0x9A8A4A), Smoothstep(0.68f, 0.85f, n) * 0.5f);
    });
    c.Outline(kOutlinePx, 0.55f);
    out.Sprite("person_" + p.name + "_bruise", c);
  }
  {  // Meat: red muscle fibres along the piece with pale fat flecks.
    Canvas c = NewCanvas(p);
    c.Fill(p.skin, MeatPaint(p, seed + 1));
    Rng rng(seed + 2);
    Speckle(c, Grow(p.skin, -0.01f), rng, 10, p.min, p.max, 0.004f, 0.009f, Hex(0xE88A86));
    c.Outline(kOutlinePx, 0.5f);
    out.Sprite("person_" + p.name + "_meat", c);
  }
  {  // Bone: the meat around an ivory bone.
    Canvas c = NewCanvas(p);
    c.Fill(p.skin, MeatPaint(p, seed + 1));
    c.Fill(Grow(p.bone, 0.008f), Hex(0x6E1820));
    CelFill(c, p.bone, Hex(0xF1E8D2), 0.012f, 0.82f, 0.3f);
    if (p.name == "head") {  // eye socket and nose hole of the skull
      c.Fill(Ellipse({0.07f, 0.2f}, 0.03f, 0.035f), Hex(0x4A2A24));
      c.Fill(Ellipse({0.115f, 0.15f}, 0.012f, 0.02f), Hex(0x4A2A24));
      for (int i = 0; i < 4; ++i) {
        float x = 0.05f + 0.018f * static_cast<float>(i);
        Line(c, {x, 0.085f}, {x, 0.105f}, 0.004f, Hex(0xB8A888));
      }
    }
    c.Outline(kOutlinePx, 0.5f);
    out.Sprite("person_" + p.name + "_bone", c);
  }
}

}  // namespace

void WritePersonSprites(AssetWriter& out) {
  Piece head = Head(), chest = Chest(), navel = Navel(), hips = Hips();
  Piece upperArm = UpperArm(), forearm = Forearm(), hand = Hand();
  Piece thigh = Thigh(), shin = Shin(), foot = Foot();
  const Piece* pieces[] = {&head, &chest, &navel, &hips, &upperArm, &forearm, &hand, &thigh, &shin, &foot};
  uint32_t seed = 100;
  for (const Piece* p : pieces) {
    DrawSkin(out, *p);
    DrawLayers(out, *p, seed);
    seed += 10;
  }
  DrawFaces(out, head);
  DrawHair(out, head);
  DrawClothes(out, chest, navel, hips, upperArm, forearm, thigh, shin, foot);
}

}  // namespace assetgen
