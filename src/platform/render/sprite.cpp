/*
 * Keeps sprites by name in one map and fills them from image files, raw pixels or a single colour.
 * Load and Solid both end in FromPixels, which gets the entry from Slot and overwrites it in
 * place. The map owns the sprites and nothing here erases one, so pointers handed out survive a
 * reload.
 */
#include "platform/render/sprite.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/core/log.h"

namespace ry {

namespace {

std::map<std::string, std::unique_ptr<Sprite>>& Registry() {
  static std::map<std::string, std::unique_ptr<Sprite>> sprites;
  return sprites;
}

// Sizes are divided by this value, so zero, negative, infinite or NaN input becomes 100.
float SafePpu(float ppu) { return ppu > 0 && std::isfinite(ppu) ? ppu : 100.0f; }

}  // namespace

float Sprite::AlphaAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // Alpha is the fourth byte of a pixel: at width 4, x 1 and y 2 read byte (2 * 4 + 1) * 4 + 3 =
  // 39.
  return pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4 + 3] / 255.0f;
}

float Sprite::AlphaAtLocal(Vec2 local) const {
  Vec2 min = localMin();
  float px = (local.x - min.x) * ppu_;
  float py = (local.y - min.y) * ppu_;  // from the bottom
  // Tested before the cast, which rounds towards zero and would turn -0.5 into column 0.
  if (px < 0 || py < 0 || px >= width_ || py >= height_) return 0;
  // Rows are stored from the top while py counts up: at height 4, py 0.5 reads row 3.
  return AlphaAt(static_cast<int>(px), height_ - 1 - static_cast<int>(py));
}

Sprite* Sprites::Slot(const std::string& name) {
  auto& reg = Registry();
  auto it = reg.find(name);
  if (it == reg.end()) {
    auto s = std::make_unique<Sprite>();
    s->name_ = name;
    it = reg.emplace(name, std::move(s)).first;
  }
  return it->second.get();
}

const Sprite* Sprites::FromPixels(const std::string& name, const uint8_t* rgba, int width, int height,
                                  float pixelsPerUnit, Vec2 pivot, SpriteBorder border) {
  if (!rgba || width <= 0 || height <= 0) {
    Log::Error("Sprite \"" + name + "\": no pixels");
    return nullptr;
  }
  Sprite* s = Slot(name);
  s->width_ = width;
  s->height_ = height;
  s->ppu_ = SafePpu(pixelsPerUnit);
  s->pivot_ = pivot;
  s->border_ = border;
  s->pixels_.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // A reused name keeps its address, so only the version shows that the pixels are new.
  ++s->version_;
  return s;
}

const Sprite* Sprites::Solid(const std::string& name, int width, int height, uint8_t r, uint8_t g, uint8_t b,
                             uint8_t a, float pixelsPerUnit, Vec2 pivot) {
  if (width <= 0 || height <= 0) return nullptr;
  std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = a;
  }
  return FromPixels(name, px.data(), width, height, pixelsPerUnit, pivot);
}

const Sprite* Sprites::Load(const std::string& name, const std::string& path, float pixelsPerUnit, Vec2 pivot,
                            SpriteBorder border, std::string* error) {
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb_image deliver RGBA whatever the file holds, as FromPixels expects.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    std::string why = "cannot load sprite \"" + name + "\" from " + path + ": " +
                      (stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
    Log::Error(why);
    if (error) *error = why;
    return nullptr;
  }
  const Sprite* s = FromPixels(name, data, w, h, pixelsPerUnit, pivot, border);
  // FromPixels has copied the pixels by now.
  stbi_image_free(data);
  return s;
}

const Sprite* Sprites::Square() {
  static const Sprite* square = [] {
    const uint8_t white[4] = {255, 255, 255, 255};
    return FromPixels("Square", white, 1, 1, 1.0f);
  }();
  return square;
}

const Sprite* Sprites::Get(const std::string& name) {
  // The square is made on first use, so a plain lookup could miss it.
  if (name == "Square") return Square();
  auto& reg = Registry();
  auto it = reg.find(name);
  return it == reg.end() ? nullptr : it->second.get();
}

std::vector<std::string> Sprites::Names() {
  Square();
  std::vector<std::string> out;
  for (auto& [n, s] : Registry()) out.push_back(n);
  return out;
}

}  // namespace ry
