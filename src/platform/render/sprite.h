// Sprites: pictures with a size in world units (pixels / pixels per unit), a pivot, and
// optional nine-slice borders for pieces that stretch (a plank). The registry keeps every
// sprite by name for the whole run; a handle (const Sprite*) stays valid for good, also
// when the name is loaded again. Headless runs know sprite sizes and pixels but never
// touch the GPU; textures are uploaded on first use once a GL context exists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace ry {

// Nine-slice borders in pixels, measured inwards from each edge.
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

class Sprite {
 public:
  const std::string& name() const { return name_; }
  int width() const { return width_; }    // pixels
  int height() const { return height_; }  // pixels
  float pixelsPerUnit() const { return ppu_; }
  // Normalised pivot: (0, 0) bottom-left, (0.5, 0.5) centre, (1, 1) top-right.
  Vec2 pivot() const { return pivot_; }
  const SpriteBorder& border() const { return border_; }
  // Size in world units.
  Vec2 size() const { return {width_ / ppu_, height_ / ppu_}; }
  // The drawn rectangle in the sprite's own space (the pivot at the origin).
  Vec2 localMin() const { return {-pivot_.x * size().x, -pivot_.y * size().y}; }
  Vec2 localMax() const { return localMin() + size(); }
  // RGBA pixels, rows from the top.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Opacity 0..1 at pixel column x, row y from the top; 0 outside.
  float AlphaAt(int x, int y) const;
  // Opacity at a point of the sprite's own space (world units, pivot at the origin).
  float AlphaAtLocal(Vec2 local) const;
  // Bumped whenever the pixels change (the GPU copy is refreshed).
  uint32_t version() const { return version_; }

  // GPU copy; managed by the renderer.
  mutable uint32_t texture = 0;
  mutable uint32_t textureGeneration = 0;
  mutable uint32_t textureVersion = 0;
  // Its place in a texture shared by many sprites (so they draw in one call); managed by
  // the renderer. UVs of its own pixels, v from the top.
  mutable uint32_t atlasTexture = 0;
  mutable uint32_t atlasGeneration = 0;
  mutable uint32_t atlasVersion = 0;
  mutable int atlasX = 0, atlasY = 0, atlasWidth = 0, atlasHeight = 0;
  mutable float atlasU0 = 0, atlasV0 = 0, atlasU1 = 1, atlasV1 = 1;

 private:
  friend class Sprites;
  std::string name_;
  int width_ = 1, height_ = 1;
  float ppu_ = 100;
  Vec2 pivot_{0.5f, 0.5f};
  SpriteBorder border_{};
  std::vector<uint8_t> pixels_{255, 255, 255, 255};
  uint32_t version_ = 1;
};

class Sprites {
 public:
  // Loads a PNG. Null (and an error in the log and in *error) when the file cannot be read.
  static const Sprite* Load(const std::string& name, const std::string& path, float pixelsPerUnit = 100,
                            Vec2 pivot = {0.5f, 0.5f}, SpriteBorder border = {}, std::string* error = nullptr);
  // A sprite from RGBA pixels in memory (rows from the top). Null when the size is not positive.
  static const Sprite* FromPixels(const std::string& name, const uint8_t* rgba, int width, int height,
                                  float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f}, SpriteBorder border = {});
  // A sprite of one colour (handy for tests and placeholders).
  static const Sprite* Solid(const std::string& name, int width, int height, uint8_t r, uint8_t g, uint8_t b,
                             uint8_t a = 255, float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f});
  // The sprite of that name, or null. "Square" (1 x 1 white pixel, one world unit) always exists.
  static const Sprite* Get(const std::string& name);
  static const Sprite* Square();
  static std::vector<std::string> Names();

 private:
  static Sprite* Slot(const std::string& name);
};

}  // namespace ry
