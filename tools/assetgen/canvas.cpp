/*
 * Paints shapes into a float image and turns it into 8-bit pixels. A paint gives a colour for a
 * point and a shape gives a signed distance; Fill combines them pixel by pixel. The image holds
 * premultiplied colour until ToRgba8 divides the alpha out again. Order matters: each fill covers
 * earlier ones, and an outline follows only what is drawn when it is called, so it normally comes
 * after the fills.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace assetgen {

// Takes 0xRRGGBB: 0xFF8000 gives red 1, green 128 / 255 (about 0.5) and blue 0.
Color Hex(uint32_t rgb, float alpha) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
          alpha};
}

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Color Shade(Color c, float factor) {
  return {Clamp01(c.r * factor), Clamp01(c.g * factor), Clamp01(c.b * factor), c.a};
}

Color WithAlpha(Color c, float alpha) { return {c.r, c.g, c.b, alpha}; }

Paint Solid(Color c) {
  return [=](Vec2) { return c; };
}

// Projects the point onto the line between the ends, so colour changes only along it. From (0, 0)
// to (4, 0), the point (1, 3) gives 4 / 16 = 0.25; points beyond either end keep that end's
// colour.
Paint LinearGradient(Vec2 from, Vec2 to, Color a, Color b) {
  Vec2 d = to - from;
  // The floor avoids a division by zero when both ends coincide; the result is then colour `a`
  // everywhere.
  float inv = 1.0f / std::max(Dot(d, d), 1e-12f);
  return [=](Vec2 p) { return Mix(a, b, Clamp01(Dot(p - from, d) * inv)); };
}

Paint RadialGradient(Vec2 centre, float radius, Color inner, Color outer) {
  return [=](Vec2 p) { return Mix(inner, outer, Clamp01(Length(p - centre) / radius)); };
}

// Pivot y counts up but rows count down, hence the flip: with a height of 100 and a pivot y of
// 0.25, the origin lies 75 pixels from the top.
Canvas::Canvas(int width, int height, float pixelsPerUnit, Vec2 pivot)
    : width_(width),
      height_(height),
      ppu_(pixelsPerUnit),
      pivot_(pivot),
      originPx_{pivot.x * static_cast<float>(width), (1.0f - pivot.y) * static_cast<float>(height)},
      pixels_(static_cast<size_t>(width) * height * 4, 0.0f) {}

Canvas Canvas::ForBounds(float minX, float minY, float maxX, float maxY, float pixelsPerUnit,
                         int paddingPx) {
  float pad = static_cast<float>(paddingPx);
  // Rounded up so the rectangle and its padding fit whole. From -1 to 1 at 200 pixels per unit
  // with padding 6 this is 412.
  int w = static_cast<int>(std::ceil((maxX - minX) * pixelsPerUnit + 2.0f * pad));
  int h = static_cast<int>(std::ceil((maxY - minY) * pixelsPerUnit + 2.0f * pad));
  // Divides by the rounded size, so the origin stays at its exact pixel offset from the left and
  // bottom; the spare fraction of a pixel goes to the right and top.
  Vec2 pivot{(pad - minX * pixelsPerUnit) / static_cast<float>(w),
             (pad - minY * pixelsPerUnit) / static_cast<float>(h)};
  return Canvas(w, h, pixelsPerUnit, pivot);
}

Vec2 Canvas::PixelCentre(int column, int row) const {
  return {(static_cast<float>(column) + 0.5f - originPx_.x) / ppu_,
          (originPx_.y - static_cast<float>(row) - 0.5f) / ppu_};
}

void Canvas::Fill(const Sdf& shape, const Paint& paint, float opacity) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      Vec2 p = PixelCentre(x, y);
      // Distances are negative inside. The edge itself gives 0.5, and half a pixel to either side
      // gives 1 or 0, a one-pixel soft edge. This relies on shapes returning true distances in
      // drawing units.
      float coverage = Clamp01(0.5f - shape(p) * ppu_);
      if (coverage <= 0.0f) continue;
      Color c = paint(p);
      float a = Clamp01(c.a * coverage * opacity);
      float* d = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
      d[0] = c.r * a + d[0] * (1.0f - a);
      d[1] = c.g * a + d[1] * (1.0f - a);
      d[2] = c.b * a + d[2] * (1.0f - a);
      d[3] = a + d[3] * (1.0f - a);
    }
  }
}

void Canvas::Fill(const Sdf& shape, Color color, float opacity) {
  Fill(shape, Solid(color), opacity);
}

int Canvas::Column(int x) const {
  if (x >= 0 && x < width_) return x;
  if (!wrapX_) return -1;
  // The remainder of a negative number is negative in C++, so the width is added and the remainder
  // taken again: at width 64, column -1 becomes 63 and 64 becomes 0.
  return ((x % width_) + width_) % width_;
}

// `under` must be premultiplied and the same size as the image. It shows only through what the
// drawing leaves transparent, so opaque pixels do not change.
void Canvas::DrawUnder(const std::vector<float>& under) {
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    float a = pixels_[i + 3];
    for (int c = 0; c < 4; ++c) pixels_[i + c] = pixels_[i + c] + under[i + c] * (1.0f - a);
  }
}

void Canvas::Outline(float radiusPx, float darken) {
  // The weight below reaches 0 at the radius plus half a pixel, so nothing farther counts. A
  // radius of 3 gives a reach of 4, or 81 neighbours per pixel; the cost grows with the square of
  // the radius.
  int reach = static_cast<int>(std::ceil(radiusPx + 0.5f));
  // The rim is gathered in its own buffer, since writing into the image would let finished rim
  // pixels spread further.
  std::vector<float> rim(pixels_.size(), 0.0f);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float best = 0.0f;
      int bx = x, by = y;
      for (int dy = -reach; dy <= reach; ++dy) {
        int sy = y + dy;
        if (sy < 0 || sy >= height_) continue;
        for (int dx = -reach; dx <= reach; ++dx) {
          int sx = Column(x + dx);
          if (sx < 0) continue;
          float weight = Clamp01(radiusPx + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
          float a = Alpha(sx, sy) * weight;
          // Being strict, this keeps the first of equally strong neighbours, scanning from the top
          // row and from the left.
          if (a > best) {
            best = a;
            bx = sx;
            by = sy;
          }
        }
      }
      if (best <= 0.0f) continue;
      const float* s = &pixels_[(static_cast<size_t>(by) * width_ + bx) * 4];
      // Recovers the straight colour before darkening; the lines below premultiply it again by the
      // rim's own alpha.
      float inv = s[3] > 0.0f ? 1.0f / s[3] : 0.0f;
      float* d = &rim[(static_cast<size_t>(y) * width_ + x) * 4];
      d[0] = Clamp01(s[0] * inv * darken) * best;
      d[1] = Clamp01(s[1] * inv * darken) * best;
      d[2] = Clamp01(s[2] * inv * darken) * best;
      d[3] = best;
    }
  }
  DrawUnder(rim);
}

// Dilates as Outline does, but needs only the strongest coverage and not the pixel it came from.
// The colour's alpha makes the whole rim fainter.
void Canvas::OutlineColor(float radiusPx, Color color) {
  int reach = static_cast<int>(std::ceil(radiusPx + 0.5f));
  std::vector<float> rim(pixels_.size(), 0.0f);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float best = 0.0f;
      for (int dy = -reach; dy <= reach; ++dy) {
        int sy = y + dy;
        if (sy < 0 || sy >= height_) continue;
        for (int dx = -reach; dx <= reach; ++dx) {
          int sx = Column(x + dx);
          if (sx < 0) continue;
          float weight = Clamp01(radiusPx + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
          best = std::max(best, Alpha(sx, sy) * weight);
        }
      }
      float a = best * color.a;
      float* d = &rim[(static_cast<size_t>(y) * width_ + x) * 4];
      d[0] = color.r * a;
      d[1] = color.g * a;
      d[2] = color.b * a;
      d[3] = a;
    }
  }
  DrawUnder(rim);
}

void Canvas::Fade(float factor) {
  // Colour is scaled along with alpha because it is premultiplied; scaling alpha alone would
  // brighten the drawing.
  for (float& v : pixels_) v *= factor;
}

std::vector<uint8_t> Canvas::ToRgba8() const {
  size_t count = static_cast<size_t>(width_) * height_;
  std::vector<uint8_t> out(count * 4, 0);
  std::vector<bool> known(count, false);
  std::deque<size_t> frontier;
  auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  for (size_t i = 0; i < count; ++i) {
    const float* s = &pixels_[i * 4];
    uint8_t a = to8(s[3]);
    // Alpha below half of 1/255 rounds to 0 and counts as undrawn, which also keeps the division
    // below away from zero.
    if (a == 0) continue;
    float inv = 1.0f / s[3];
    out[i * 4 + 0] = to8(s[0] * inv);
    out[i * 4 + 1] = to8(s[1] * inv);
    out[i * 4 + 2] = to8(s[2] * inv);
    out[i * 4 + 3] = a;
    known[i] = true;
    // Every drawn pixel is a starting point, so the bleed spreads in rings and each empty pixel
    // takes its colour from a drawn one the fewest steps away. With nothing drawn, the output
    // stays all zero.
    frontier.push_back(i);
  }
  // Breadth-first colour bleed into the transparent area (alpha stays 0).
  while (!frontier.empty()) {
    size_t i = frontier.front();
    frontier.pop_front();
    int x = static_cast<int>(i % width_), y = static_cast<int>(i / width_);
    const int nx[4] = {x - 1, x + 1, x, x};
    const int ny[4] = {y, y, y - 1, y + 1};
    for (int k = 0; k < 4; ++k) {
      // The bleed stops at the image edges, even when the outline wraps sideways.
      if (nx[k] < 0 || ny[k] < 0 || nx[k] >= width_ || ny[k] >= height_) continue;
      size_t j = static_cast<size_t>(ny[k]) * width_ + nx[k];
      if (known[j]) continue;
      // Marked when queued, not when taken out, so that no pixel enters the queue twice.
      known[j] = true;
      out[j * 4 + 0] = out[i * 4 + 0];
      out[j * 4 + 1] = out[i * 4 + 1];
      out[j * 4 + 2] = out[i * 4 + 2];
      frontier.push_back(j);
    }
  }
  return out;
}

}  // namespace assetgen
