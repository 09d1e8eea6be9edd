/*
 * Draws text and shapes into a Dear ImGui draw list. Text and TextWidth pick a font for the scaled
 * size, then pass the string through DisplayText, so measuring and drawing see the same
 * substituted glyphs. TextOffsets runs the same walk to map source bytes to x positions.
 * Rectangles arrive in screen pixels, while corner radii and font sizes are multiplied by `scale`
 * here. Colours go through ToU32, which applies the shared `alpha`, so both fields must be set
 * before an element draws.
 */
#include "platform/ui/ui_painter.h"

#include <cfloat>

#include "platform/render/renderer.h"
#include "platform/ui/text_edit.h"

namespace ry {

// Returning the first match relies on `sizes` ascending: with 20 and 40 loaded, 30 picks 40 and 50
// falls through to the last. Bold text uses the regular fonts when no bold ones are loaded.
ImFont* UiFonts::Pick(float px, bool isBold) const {
  const auto& list = isBold && !bold.empty() ? bold : regular;
  if (list.empty()) return nullptr;
  for (size_t i = 0; i < sizes.size() && i < list.size(); ++i)
    if (sizes[i] >= px) return list[i];
  return list.back();
}

namespace {

bool HasGlyph(const ImFont* font, char32_t c) {
  // Control codes count as present so that newlines survive DisplayText for Text to split at. Code
  // points above U+FFFF count as lacking, before the cast could truncate them.
  return c < 0x20 || (c <= 0xFFFF && font->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr);
}

}  // namespace

std::string DisplayText(const ImFont* font, float px, std::string_view text, std::vector<float>* offsets) {
  std::string shown;
  shown.reserve(text.size());
  if (offsets) offsets->assign(text.size() + 1, 0);
  float x = 0, scale = font ? px / font->FontSize : 0;
  for (size_t b = 0, e; b < text.size(); b = e) {
    e = utf8::NextCharacter(text, b);
    // Every byte of a character gets its start: "aé" with advances 10 and 12 gives 0, 10, 10, 22.
    if (offsets)
      for (size_t k = b; k < e; ++k) (*offsets)[k] = x;
    size_t n;
    if (!font || !HasGlyph(font, utf8::Decode(text, b, &n))) {
      shown += "\uFFFD";  // one box for the whole character
      if (font) x += font->GetCharAdvance(kMissingGlyph) * scale;
      continue;
    }
    for (size_t i = b; i < e; i += n) {
      char32_t c = utf8::Decode(text, i, &n);
      if (!HasGlyph(font, c)) continue;  // a selector or joiner the font lacks is invisible
      shown.append(text.substr(i, n));
      x += font->GetCharAdvance(static_cast<ImWchar>(c)) * scale;
    }
  }
  if (offsets) offsets->back() = x;
  return shown;
}

std::vector<float> TextOffsets(const ImFont* font, float px, std::string_view text) {
  std::vector<float> out;
  DisplayText(font, px, text, &out);
  return out;
}

ImU32 UiPainter::ToU32(Color c) const {
  // Adding 0.5 rounds to nearest: 0.5 becomes 128.
  auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

void UiPainter::FillRect(const UiRect& r, Color c, float radius) {
  if (r.empty() || c.a * alpha <= 0) return;
  // Capped at half the shorter side: a 100 by 20 rectangle gets at most 10.
  float rad = std::min(radius * scale, std::min(r.w, r.h) * 0.5f);
  list_->AddRectFilled({r.x, r.y}, {r.right(), r.bottom()}, ToU32(c), rad);
}

void UiPainter::StrokeRect(const UiRect& r, Color c, float radius, float thickness) {
  if (r.empty() || c.a * alpha <= 0) return;
  float rad = std::min(radius * scale, std::min(r.w, r.h) * 0.5f);
  list_->AddRect({r.x, r.y}, {r.right(), r.bottom()}, ToU32(c), rad, 0, std::max(1.0f, thickness * scale));
}

void UiPainter::Shadow(const UiRect& r, float radius, float size, Color c) {
  // A few widening rings that fade out read as a soft edge.
  constexpr int kRings = 4;
  float s = size * scale;
  for (int i = kRings; i >= 1; --i) {
    float grow = s * static_cast<float>(i) / kRings;
    UiRect g{r.x - grow * 0.5f, r.y - grow * 0.25f, r.w + grow, r.h + grow};
    // The rings overlap, so the tint builds up towards the element. FillRect multiplies the radius
    // by `scale`, so `grow`, already in screen pixels, is divided by it first.
    FillRect(g, WithAlpha(c, 1.0f / kRings), radius + grow / std::max(scale, 1e-3f) * 0.5f);
  }
}

// Unlike the corner radii, `radius` is not multiplied by `scale`: it is in screen pixels.
void UiPainter::FillCircle(Vec2 center, float radius, Color c) {
  if (radius <= 0 || c.a * alpha <= 0) return;
  list_->AddCircleFilled({center.x, center.y}, radius, ToU32(c), 0);
}

void UiPainter::Image(ImTextureID texture, const UiRect& r, Vec2 uv0, Vec2 uv1, Color tint, float radius,
                      const Material* material) {
  if (!texture || r.empty()) return;
  // The draw list keeps this pointer and runs the callback at render time, so the material must
  // live until then.
  if (material) list_->AddCallback(&Renderer::ImGuiUseMaterial, const_cast<Material*>(material));
  float rad = std::min(radius * scale, std::min(r.w, r.h) * 0.5f);
  if (rad > 0)
    list_->AddImageRounded(texture, {r.x, r.y}, {r.right(), r.bottom()}, {uv0.x, uv0.y}, {uv1.x, uv1.y}, ToU32(tint),
                           rad);
  else
    list_->AddImage(texture, {r.x, r.y}, {r.right(), r.bottom()}, {uv0.x, uv0.y}, {uv1.x, uv1.y}, ToU32(tint));
  // Without this reset, later primitives in the list would still draw with the material.
  if (material) list_->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

float UiPainter::TextWidth(const std::string& text, float fontSize, bool bold) const {
  ImFont* font = fonts_.Pick(fontSize * scale, bold);
  if (!font) return 0;
  const std::string shown = DisplayText(font, fontSize * scale, text, nullptr);
  return font->CalcTextSizeA(fontSize * scale, FLT_MAX, 0, shown.c_str(), shown.c_str() + shown.size()).x;
}

void UiPainter::Text(const std::string& original, const UiRect& r, float fontSize, Color c, UiAlignment align,
                     bool bold, bool wrap, bool shadow) {
  float px = fontSize * scale;
  ImFont* font = fonts_.Pick(px, bold);
  if (!font || original.empty() || px < 1 || c.a * alpha <= 0) return;
  const std::string text = DisplayText(font, px, original, nullptr);
  // Break into lines: at newlines, and at word boundaries where the width runs out.
  struct Line {
    const char* begin;
    const char* end;
  };
  // Lines point into `text`, which must stay unchanged until they are drawn.
  std::vector<Line> lines;
  const char* s = text.c_str();
  const char* end = s + text.size();
  float wrapWidth = wrap ? std::max(r.w, 1.0f) : 0;
  while (s < end) {
    const char* nl = s;
    while (nl < end && *nl != '\n') ++nl;
    const char* p = s;
    while (p < nl) {
      const char* brk = wrap ? font->CalcWordWrapPositionA(px / font->FontSize, p, nl, wrapWidth) : nl;
      // A single glyph wider than the box still advances, by a whole code point.
      if (brk <= p) brk = p + std::max<size_t>(1, utf8::NextCharacter({p, static_cast<size_t>(nl - p)}, 0));
      lines.push_back({p, brk});
      p = brk;
      while (p < nl && (*p == ' ' || *p == '\t')) ++p;
    }
    if (p == s) lines.push_back({s, s});  // an empty line
    // Skips the newline itself, so "a\n\nb" gives three lines, but a trailing newline adds none.
    s = nl < end ? nl + 1 : end;
  }
  float lineH = px * 1.15f;
  float blockH = lineH * static_cast<float>(lines.size());
  // At px 20 a line is 23 high; three lines in a 100 high box with a factor of 0.5 start at 15.5 +
  // 1.5 = 17.
  float y = r.y + (r.h - blockH) * AlignmentY(align) + (lineH - px) * 0.5f;
  float ax = AlignmentX(align);
  ImU32 col = ToU32(c), shadowCol = ToU32(WithAlpha(style_.textShadow, c.a));
  float so = style_.textShadowOffset * scale;
  for (const Line& l : lines) {
    float w = font->CalcTextSizeA(px, FLT_MAX, 0, l.begin, l.end).x;
    float x = r.x + (r.w - w) * ax;
    if (shadow && so > 0) {
      list_->AddText(font, px, {x + so * 0.5f, y + so * 0.5f}, shadowCol, l.begin, l.end);
      list_->AddText(font, px, {x + so, y + so}, ToU32(WithAlpha(style_.textShadow, c.a * 0.5f)), l.begin, l.end);
    }
    list_->AddText(font, px, {x, y}, col, l.begin, l.end);
    y += lineH;
  }
}

// `true` intersects with the current clip, so nested clips only shrink. Pair each call with
// PopClip.
void UiPainter::PushClip(const UiRect& r) { list_->PushClipRect({r.x, r.y}, {r.right(), r.bottom()}, true); }
void UiPainter::PopClip() { list_->PopClipRect(); }

}  // namespace ry
