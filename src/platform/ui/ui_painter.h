// UiPainter: what an element draws with. It turns rectangles, text and images into
// Dear ImGui draw-list primitives in screen pixels; sizes given to it are in reference
// pixels and multiplied by the element's scale. Only the UI system makes one (never
// in headless runs).
#pragma once
#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/ui_style.h"
#include "platform/ui/ui_types.h"

namespace ry {

class Material;

// The fonts loaded into the ImGui atlas: regular and bold, each at a few pixel sizes.
struct UiFonts {
  std::vector<float> sizes;
  std::vector<ImFont*> regular, bold;
  // The smallest loaded font at least `px` high (else the largest), drawn scaled.
  ImFont* Pick(float px, bool isBold) const;
};

// Where each byte of one line of `text` starts when drawn with `font` at `px` pixels, as
// Dear ImGui lays it out: out[i] for i in 0..size (bytes inside a code point share its
// start; out[size] is the line's width). Characters the font lacks take the width of
// its placeholder box.
std::vector<float> TextOffsets(const ImFont* font, float px, std::string_view text);

class UiPainter {
 public:
  UiPainter(ImDrawList* list, const UiFonts& fonts, const UiStyle& style) : list_(list), fonts_(fonts), style_(style) {}

  // Screen pixels per reference pixel for the element being drawn.
  float scale = 1;
  // Multiplies every alpha (a disabled control fades).
  float alpha = 1;

  const UiStyle& style() const { return style_; }
  const UiFonts& fonts() const { return fonts_; }
  ImDrawList* list() const { return list_; }

  void FillRect(const UiRect& r, Color c, float radius = 0);
  void StrokeRect(const UiRect& r, Color c, float radius, float thickness);
  // A soft shadow around a rounded rectangle, `size` reference pixels wide.
  void Shadow(const UiRect& r, float radius, float size, Color c);
  void FillCircle(Vec2 center, float radius, Color c);
  void Image(ImTextureID texture, const UiRect& r, Vec2 uv0, Vec2 uv1, Color tint, float radius = 0,
             const Material* material = nullptr);
  // Text wrapped to the rectangle's width (when wrap), each line aligned; `fontSize`
  // in reference pixels.
  void Text(const std::string& text, const UiRect& r, float fontSize, Color c, UiAlignment align, bool bold,
            bool wrap, bool shadow);
  // The width in screen pixels that `text` takes on one line.
  float TextWidth(const std::string& text, float fontSize, bool bold) const;

  void PushClip(const UiRect& r);
  void PopClip();

  ImU32 ToU32(Color c) const;

 private:
  ImDrawList* list_;
  const UiFonts& fonts_;
  const UiStyle& style_;
};

}  // namespace ry
