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

// The glyph drawn for a character the fonts lack: an outlined box (the UI system paints
// it into the atlas). Dear ImGui's 16-bit build reads code points past U+FFFF as this
// one too.
constexpr ImWchar kMissingGlyph = 0xFFFD;

// `text` as it is drawn with `font`: a character (a code point with its combining marks,
// selectors and joined emoji) whose first code point the font lacks becomes one
// kMissingGlyph box; selectors and joiners the font lacks after a shown character are
// left out (they are invisible). With `offsets`, also where each byte of `text` starts on
// one line at `px` pixels: (*offsets)[i] for i in 0..size, bytes inside a character
// sharing its start, the last entry the line's width.
std::string DisplayText(const ImFont* font, float px, std::string_view text, std::vector<float>* offsets);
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
