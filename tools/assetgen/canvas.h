// A sprite being drawn: an RGBA float image with a drawing coordinate system
// (units, y up, origin at the sprite's pivot), filled with anti-aliased shapes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "geometry.h"

namespace assetgen {

// Straight (not premultiplied) colour, channels 0..1.
struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

Color Hex(uint32_t rgb, float alpha = 1.0f);
Color Mix(Color a, Color b, float t);
Color Shade(Color c, float factor);  // scales r, g, b
Color WithAlpha(Color c, float alpha);

using Paint = std::function<Color(Vec2)>;

Paint Solid(Color c);
Paint LinearGradient(Vec2 from, Vec2 to, Color a, Color b);
Paint RadialGradient(Vec2 centre, float radius, Color inner, Color outer);

class Canvas {
 public:
  // `pivot` places the drawing origin in normalized sprite coordinates:
  // (0, 0) is the bottom-left corner, (1, 1) the top-right.
  Canvas(int width, int height, float pixelsPerUnit, Vec2 pivot);
  // A canvas that holds the drawing-space rectangle [minX, maxX] x [minY, maxY]
  // plus `paddingPx` on every side, with its origin (the pivot) at drawing (0, 0).
  static Canvas ForBounds(float minX, float minY, float maxX, float maxY, float pixelsPerUnit,
                          int paddingPx);

  int Width() const { return width_; }
  int Height() const { return height_; }
  float PixelsPerUnit() const { return ppu_; }
  Vec2 Pivot() const { return pivot_; }
  // Drawing-space position of a pixel's centre (column, row from the top).
  Vec2 PixelCentre(int column, int row) const;

  // Composites `paint` over the image wherever `shape` covers it.
  void Fill(const Sdf& shape, const Paint& paint, float opacity = 1.0f);
  void Fill(const Sdf& shape, Color color, float opacity = 1.0f);
  // Draws a dark rim under the drawing by dilating its coverage `radiusPx` pixels;
  // the rim takes the colour of the nearest drawn pixel scaled by `darken`.
  void Outline(float radiusPx, float darken);
  // The same with one rim colour.
  void OutlineColor(float radiusPx, Color color);
  // Tiles that repeat sideways outline across their left and right edges.
  void SetWrapX(bool wrap) { wrapX_ = wrap; }
  // Multiplies every pixel's alpha by `factor` (soft background pieces).
  void Fade(float factor);

  // Named reference points (drawing units relative to the pivot) for the manifest.
  void SetPoint(const std::string& name, Vec2 position) { points_[name] = position; }
  const std::map<std::string, Vec2>& Points() const { return points_; }
  // Nine-slice margins in pixels: left, bottom, right, top.
  void SetBorder(int left, int bottom, int right, int top) { border_ = {left, bottom, right, top}; }
  const std::vector<int>& Border() const { return border_; }

  // 8-bit straight RGBA rows, top row first. Fully transparent pixels get the
  // colour of the nearest drawn pixel so that filtering never pulls in a fringe.
  std::vector<uint8_t> ToRgba8() const;

 private:
  float Alpha(int x, int y) const { return pixels_[(static_cast<size_t>(y) * width_ + x) * 4 + 3]; }
  void DrawUnder(const std::vector<float>& under);

  int width_ = 0;
  int height_ = 0;
  float ppu_ = 1.0f;
  Vec2 pivot_;
  Vec2 originPx_;                // pivot in pixels from the left and from the top
  std::vector<float> pixels_;    // premultiplied RGBA
  std::map<std::string, Vec2> points_;
  std::vector<int> border_;
  bool wrapX_ = false;

  // Column `x` moved into the image, or -1 when it lies outside and does not wrap.
  int Column(int x) const;
};

}  // namespace assetgen
