// Drawing of the plain graphics: images, raw images and labels.
#include "platform/core/game_object.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/ui/label.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_painter.h"

namespace ry {

// Copies the style's values at the time of the call, so a later change of style does not reach
// this image.
void UiImage::SetPanelLook() {
  const UiStyle& s = UiStyle::Current();
  color = s.panel;
  cornerRadius = s.panelRadius;
  panel = true;
}

void UiImage::SetButtonLook() {
  const UiStyle& s = UiStyle::Current();
  color = s.button;
  cornerRadius = s.buttonRadius;
  panel = false;
}

void UiImage::Draw(UiPainter& p, const UiRect& rect) {
  UiRect r = rect;
  Color c = color;
  // The face of a button (or any control) follows its state.
  const Selectable* sel = GetComponent<Selectable>();
  bool pressed = sel && sel->pressed();
  if (sel) c = sel->Tint(c);
  // The face moves by the same distance as its raised shadow is offset, so a pressed face lands
  // exactly where the shadow was. Only the copy r moves; the layout rectangle stays.
  if (pressed) r.y += p.style().pressedSink * p.scale;
  const UiStyle& s = p.style();
  if (!sprite) {
    if (panel) p.Shadow(r, cornerRadius, s.shadowSize, s.shadow);
    // A raised face: its shadow shows below it until it is pressed down onto it.
    else if (sel && !pressed && cornerRadius > 0)
      p.FillRect({r.x, r.y + s.pressedSink * p.scale, r.w, r.h}, WithAlpha(s.shadow, c.a), cornerRadius);
    p.FillRect(r, c, cornerRadius);
    if (panel) p.StrokeRect(r, s.panelEdge, cornerRadius, 1.5f);
    if (sel && sel->hovered() && !pressed && sel->interactable) p.StrokeRect(r, s.hoverRing, cornerRadius, 3);
    return;
  }
  // Sizes of zero are excluded because both the sprite's aspect and the rectangle's are divisions.
  if (preserveAspect && sprite->width() > 0 && sprite->height() > 0 && r.w > 0 && r.h > 0) {
    float aspect = static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
    // A rectangle wider than the sprite limits by height, otherwise by width. A square sprite in
    // 200 by 100 becomes 100 by 100, moved 50 to the right to stay centred.
    if (r.w / r.h > aspect) {
      float w = r.h * aspect;
      r = {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
    } else {
      float h = r.w / aspect;
      r = {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
    }
  }
  p.Image(Renderer::SpriteTexture(sprite), r, {0, 0}, {1, 1}, c, cornerRadius, material.get());
}

void RawImage::Draw(UiPainter& p, const UiRect& rect) {
  if (!texture) return;
  // The integer handle is widened to pointer size before it is cast to the texture id type.
  auto id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture->texture()));
  // Turns origin and size into two corners: {0.5, 0, 0.5, 1} shows the right half.
  p.Image(id, rect, {uvRect.x, uvRect.y}, {uvRect.x + uvRect.w, uvRect.y + uvRect.h}, color, cornerRadius);
}

Label::Label() : fontSize(UiStyle::Current().fontSize) {
  color = UiStyle::Current().text;
  raycastTarget = false;
}

void Label::Draw(UiPainter& p, const UiRect& rect) {
  // The painter's alpha is shared by whatever is drawn next, so the fade of a disabled control's
  // label must be undone afterwards.
  float saved = p.alpha;
  if (const Selectable* sel = GetComponentInParent<Selectable>(); sel && !sel->interactable)
    p.alpha *= p.style().disabledAlpha;
  p.Text(text, rect, fontSize, color, alignment, bold, wrap, shadow);
  p.alpha = saved;
}

}  // namespace ry
