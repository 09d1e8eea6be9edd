// Interface art: 128 x 128 white icons on transparent (tinted and outlined by the
// interface itself), the panel and round button backgrounds, and the 1 x 1 white
// "square". Icons are drawn in pixels from their centre, y up.

#include <string>
#include <vector>

#include "art.h"
#include "manifest.h"

namespace assetgen {

namespace {

constexpr int kIconPx = 128;
// Pixels per unit, so a 128-pixel icon covers 1.28 units and its edges lie 64 pixels from the
// centre the shapes are drawn around.
constexpr float kUiPpu = 100.0f;
const Color kWhite = Hex(0xFFFFFF);

// Arrowhead with its tip at `tip`, pointing along `direction` degrees.
Sdf Arrowhead(Vec2 tip, float direction, float length, float halfWidth) {
  // The centre of the base lies `length` behind the tip. Arrow's head has its tip at (-50, 0),
  // direction 180 and length 40, so the base is centred on (-10, 0) with corners 36 above and
  // below.
  Vec2 back = Polar(tip, length, direction + 180.0f);
  return Polygon({tip, back + Rotate({0, halfWidth}, direction), back + Rotate({0, -halfWidth}, direction)}, 2.0f);
}

// A circular arrow: an arc from a0 to a1 degrees with its head at a0, pointing clockwise.
Sdf CircularArrow(Vec2 centre, float radius, float a0, float a1, float halfWidth) {
  Vec2 at = Polar(centre, radius, a0);
  Vec2 tip = at + Rotate({0, -1}, a0) * 14.0f;  // the clockwise tangent
  // The tip lies 14 pixels past a0 and the head is 30 long, so its base falls 16 pixels behind a0.
  // Starting the arc 8 degrees late (about 5 pixels at radius 38) hides the stroke's end under the
  // head.
  return Union({Arc(centre, radius, a0 + 8.0f, a1, halfWidth), Arrowhead(tip, a0 - 90.0f, 30.0f, 22.0f)});
}

Sdf Camera() {
  Vec2 lens{0, -6};
  Sdf body = Union({Box({0, -6}, 54, 36, 12), Box({-16, 32}, 20, 10, 5)});
  // The lens goes in after the hole is cut: radius 15 inside radius 25 leaves a clear ring 10
  // pixels wide.
  return Union({Subtract(Subtract(body, Circle(lens, 25)), Circle({36, 16}, 6)), Circle(lens, 15)});
}

Sdf GrabHand() {
  std::vector<Sdf> parts{Box({2, -20}, 34, 32, 16)};
  // Fingers 16 pixels apart and 15 wide leave a one-pixel gap above the palm. They start at y =
  // -8, inside the palm, so that no seam shows.
  const float xs[4] = {-24, -8, 8, 24}, tops[4] = {26, 40, 38, 26};
  for (int i = 0; i < 4; ++i) parts.push_back(Capsule({xs[i], -8}, {xs[i], tops[i]}, 7.5f));
  parts.push_back(Capsule({-28, -30}, {-50, -4}, 8.5f));
  return Union(parts);
}

Sdf Plus() { return Union({Box({0, 0}, 12, 48, 6), Box({0, 0}, 48, 12, 6)}); }

Sdf Trash() {
  Sdf body = Polygon({{-36, 24}, {36, 24}, {30, -54}, {-30, -54}}, 5);
  for (float x : {-15.0f, 0.0f, 15.0f}) body = Subtract(body, Box({x, -14}, 4, 26, 4));
  // The opening starts at y = 37, but the lid joined below covers up to 41, so the visible hole
  // runs from 41 to 47.
  Sdf handle = Subtract(Box({0, 46}, 16, 10, 5), Box({0, 42}, 8, 5, 2));
  return Union({body, Box({0, 34}, 48, 7, 3), handle});
}

Sdf Target() {
  // The ticks end at 58 plus a radius of 6, exactly the 64 pixels to the icon's edge; longer ones
  // would be cut off.
  return Union({Ring({0, 0}, 36, 7), Capsule({0, 44}, {0, 58}, 6), Capsule({0, -44}, {0, -58}, 6),
                Capsule({44, 0}, {58, 0}, 6), Capsule({-44, 0}, {-58, 0}, 6), Circle({0, 0}, 10)});
}

Sdf Joystick() {
  return Union({Box({0, -44}, 50, 12, 10), Capsule({0, -34}, {0, 14}, 8), Circle({0, 26}, 21),
                Box({32, -27}, 11, 6, 3)});
}

Sdf Gear() {
  std::vector<Sdf> teeth{Circle({0, 0}, 40)};
  for (int i = 0; i < 8; ++i) {
    float a = 45.0f * static_cast<float>(i);
    // Each tooth is turned to its own angle and reaches from radius 34 to 58, so its root sinks 6
    // pixels into the disc of radius 40.
    teeth.push_back(Box(Polar({0, 0}, 46, a), 12, 10, 3, a));
  }
  return Subtract(Union(teeth), Circle({0, 0}, 17));
}

Sdf Clock() {
  return Union({Ring({0, 0}, 46, 8), Capsule({0, 0}, {0, 30}, 6.5f), Capsule({0, 0}, {22, -10}, 6.5f),
                Circle({0, 0}, 9), Box({0, 59}, 10, 4, 2)});
}

Sdf Pause() { return Union({Box({-18, 0}, 11, 42, 4), Box({18, 0}, 11, 42, 4)}); }

Sdf Play() { return Polygon({{-26, 44}, {48, 0}, {-26, -44}}, 7); }

Sdf Restart() { return CircularArrow({0, -2}, 38, 50, 320, 8); }

Sdf Broom() {
  Sdf upright = Union({Capsule({0, 10}, {0, 64}, 6.5f), Box({0, 4}, 17, 8, 3),
                       Subtract(Polygon({{-17, -2}, {17, -2}, {30, -50}, {-30, -50}}, 3),
                                Union({Box({-12, -36}, 2.5f, 16), Box({0, -36}, 2.5f, 16), Box({12, -36}, 2.5f, 16)}))});
  // Upright, the handle would end at y = 70.5, outside the icon. Tilting by 30 degrees lowers its
  // end to about 62.
  return Translate(RotateShape(upright, {0, 0}, -30.0f), {-6, 0});
}

Sdf Globe() {
  Sdf inside = Circle({0, 0}, 46);
  // The bars are as wide as the whole disc and must be trimmed: at y = 24 the disc reaches only
  // about 39 pixels to each side.
  return Union({Ring({0, 0}, 46, 6), Shell(Ellipse({0, 0}, 18, 46), 5), Intersect(Box({0, 0}, 46, 5), inside),
                Intersect(Box({0, 24}, 46, 4), inside), Intersect(Box({0, -24}, 46, 4), inside)});
}

Sdf Build() {
  Sdf plank = Box({0, -40}, 54, 12, 4);
  Sdf handle = Capsule({-30, -14}, {14, 28}, 7.5f);
  Sdf head = Box({20, 34}, 30, 12, 3, -45);
  return Union({Subtract(plank, Grow(handle, 6)), handle, head});
}

Sdf Bulb() {
  Sdf glass = Union({Circle({0, 16}, 32), Polygon({{-20, -2}, {20, -2}, {14, -22}, {-14, -22}}, 2)});
  // The highlight is cut from the glass alone, before the base is joined on.
  glass = Subtract(glass, Arc({0, 16}, 20, 100, 165, 4));
  return Union({glass, Box({0, -31}, 15, 4, 3), Box({0, -41}, 13, 4, 3), Box({0, -50}, 7, 3, 3)});
}

Sdf Arrow(bool right) {
  // The shaft starts at x = -24, inside the head, whose base is at -10, so the two join without a
  // gap.
  Sdf left = Union({Capsule({-24, 0}, {44, 0}, 10), Arrowhead({-50, 0}, 180, 40, 36)});
  return right ? MirrorX(left, 0) : left;
}

Sdf RotateIcon() {
  Sdf square = Box({-6, -14}, 26, 26, 6, 15);
  // Square and arrow share a centre. The square's corners reach less than 37 pixels from it, well
  // inside the arc at radius 52; move both together.
  return Union({Subtract(square, Box({-6, -14}, 13, 13, 2, 15)), CircularArrow({-6, -14}, 52, 20, 150, 7)});
}

Sdf ScaleIcon() {
  return Union({Capsule({-30, -30}, {30, 30}, 8), Arrowhead({50, 50}, 45, 32, 24), Arrowhead({-50, -50}, 225, 32, 24)});
}

Sdf Copy() {
  Sdf back = Box({-12, 12}, 32, 38, 9);
  Sdf front = Box({12, -12}, 32, 38, 9);
  // Growing the front sheet by 8 before cutting keeps a clear gap of that width, without which the
  // two would merge into one white shape.
  return Union({Subtract(Shell(back, 6), Grow(front, 8)), front});
}

Sdf Snowflake() {
  std::vector<Sdf> parts{Circle({0, 0}, 10)};
  for (int i = 0; i < 6; ++i) {
    // Starting at 90 degrees puts one arm straight up.
    float a = 90.0f + 60.0f * static_cast<float>(i);
    parts.push_back(Capsule({0, 0}, Polar({0, 0}, 50, a), 6));
    Vec2 at = Polar({0, 0}, 30, a);
    parts.push_back(Capsule(at, Polar(at, 17, a + 45.0f), 5));
    parts.push_back(Capsule(at, Polar(at, 17, a - 45.0f), 5));
  }
  return Union(parts);
}

Sdf Tap() {
  Vec2 tip{-4, 22};
  Sdf hand = Union({Capsule({-4, -14}, tip, 9.5f), Box({8, -38}, 26, 22, 12), Circle({12, -14}, 9),
                    Circle({28, -18}, 8), Capsule({-16, -24}, {-30, -6}, 8)});
  // Both arcs are centred on the fingertip, so they follow `tip` when it moves. The outer one tops
  // out at 22 + 34 + 4.5 = 60.5, just inside the icon.
  return Union({hand, Arc(tip, 22, 35, 145, 4.5f), Arc(tip, 34, 40, 140, 4.5f)});
}

Sdf Mirror() {
  std::vector<Sdf> parts{Polygon({{-10, 40}, {-10, -40}, {-56, -40}}, 3),
                         Shell(Polygon({{10, 40}, {10, -40}, {56, -40}}, 0), 4.5f)};
  // Dashes of the mirror line, centred every 25 pixels from y = -50 to 50 and 14 long, leaving
  // gaps of 11.
  for (int i = 0; i < 5; ++i) parts.push_back(Box({0, -50.0f + 25.0f * static_cast<float>(i)}, 3, 7, 2));
  return Union(parts);
}

Sdf One() { return Box({0, 0}, 30, 30, 8); }

Sdf Many() {
  return Union({Box({-22, 22}, 18, 18, 5), Box({22, 22}, 18, 18, 5), Box({-22, -22}, 18, 18, 5),
                Box({22, -22}, 18, 18, 5)});
}

Sdf Close() { return Union({Capsule({-38, -38}, {38, 38}, 10), Capsule({-38, 38}, {38, -38}, 10)}); }

void Icon(AssetWriter& out, const std::string& name, const Sdf& shape) {
  // Drawn in pixels, stored at the interface density.
  Canvas c(kIconPx, kIconPx, kUiPpu, {0.5f, 0.5f});
  // The canvas measures in units, so pixel shapes are scaled by 1/100 about the centre: a 48-pixel
  // arm becomes 0.48 units.
  c.Fill(ScaleShape(shape, {0, 0}, 1.0f / kUiPpu), kWhite);
  out.Sprite("icon_" + name, c);
}

// A rounded panel for nine-slice drawing: 96 x 96, 32-pixel margins all round.
void Panel(AssetWriter& out) {
  Canvas c(96, 96, kUiPpu, {0.5f, 0.5f});
  auto px = [](float v) { return v / kUiPpu; };
  Sdf panel = Box({0, 0}, px(46), px(46), px(22));
  c.Fill(panel, Hex(0xD9D9D9));
  // The white face is filled over the grey and 3 pixels smaller, which leaves the grey as a rim.
  c.Fill(Grow(panel, -px(3)), kWhite);
  // The corners end 24 pixels in (a 2-pixel margin plus radius 22), so a 32-pixel border keeps the
  // curves out of the stretched parts. A larger radius may need a larger border.
  c.SetBorder(32, 32, 32, 32);
  out.Sprite("ui_panel", c);
}

void RoundButton(AssetWriter& out) {
  Canvas c(128, 128, kUiPpu, {0.5f, 0.5f});
  auto px = [](float v) { return v / kUiPpu; };
  Sdf disc = Circle({0, 0}, px(61));
  c.Fill(disc, Hex(0xCFCFCF));
  Sdf face = Circle({0, 0}, px(56));
  c.Fill(face, kWhite);
  // The face minus a copy of itself moved 6 pixels up leaves a shaded crescent along the bottom.
  c.Fill(Subtract(face, Translate(face, {0, px(6)})), Hex(0xEBEBEB));
  out.Sprite("ui_button_round", c);
}

void Square(AssetWriter& out) {
  // One pixel at one pixel per unit makes a sprite of exactly one unit.
  Canvas c(1, 1, 1.0f, {0.5f, 0.5f});
  c.Fill(Everything(), kWhite);
  out.Sprite("square", c);
}

}  // namespace

// The strings become the sprite names, with "icon_" put in front, and often differ from the
// drawing's name ("spawn" draws Plus). Changing one renames the output.
void WriteUiSprites(AssetWriter& out) {
  Icon(out, "camera", Camera());
  Icon(out, "grab", GrabHand());
  Icon(out, "spawn", Plus());
  Icon(out, "delete", Trash());
  Icon(out, "possess", Target());
  Icon(out, "control", Joystick());
  Icon(out, "options", Gear());
  Icon(out, "time", Clock());
  Icon(out, "pause", Pause());
  Icon(out, "play", Play());
  Icon(out, "restart", Restart());
  Icon(out, "clean", Broom());
  Icon(out, "link", Globe());
  Icon(out, "build", Build());
  Icon(out, "suggestion", Bulb());
  Icon(out, "arrow_left", Arrow(false));
  Icon(out, "arrow_right", Arrow(true));
  Icon(out, "rotate", RotateIcon());
  Icon(out, "scale", ScaleIcon());
  Icon(out, "copy", Copy());
  Icon(out, "freeze", Snowflake());
  Icon(out, "use", Tap());
  Icon(out, "mirror", Mirror());
  Icon(out, "one", One());
  Icon(out, "many", Many());
  Icon(out, "close", Close());
  Panel(out);
  RoundButton(out);
  Square(out);
}

}  // namespace assetgen
