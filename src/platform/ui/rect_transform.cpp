/*
 * Converts between an element's layout fields and the screen. ComputeRect goes from anchors,
 * offsets and pivot to a pixel rectangle and changes nothing; SetWorldPosition goes back from a
 * world point to anchoredPosition, using the rectangle and scale left by the last layout.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/ortho_camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace ry {

void RectTransform::Stretch(float left, float top, float right, float bottom) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {-(left + right), -(top + bottom)};
  // The half differences fit a centred pivot, the default. Insets of 10 left and 30 right shrink
  // the width by 40 and move the centre by -10.
  anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

UiRect RectTransform::ComputeRect(const UiRect& p, float s) const {
  // Horizontal: as usual. Vertical: anchors and offsets run up, screen rows run down.
  float axMin = p.x + p.w * anchorMin.x, axMax = p.x + p.w * anchorMax.x;
  float ayMin = p.bottom() - p.h * anchorMin.y, ayMax = p.bottom() - p.h * anchorMax.y;
  float w = (axMax - axMin) + sizeDelta.x * s;
  float h = (ayMin - ayMax) + sizeDelta.y * s;
  float px = axMin + (axMax - axMin) * pivot.x + anchoredPosition.x * s;
  float py = ayMin - (ayMin - ayMax) * pivot.y - anchoredPosition.y * s;
  float left = px - w * pivot.x;
  float bottom = py + h * pivot.y;
  return {left, bottom - h, w, h};
}

void RectTransform::SetWorldPosition(Vec3 world) {
  if (UiSystem* ui = scene().FindService<UiSystem>()) ui->Layout();
  if (laidOut_ && canvas_ && canvas_->renderMode == CanvasRenderMode::WorldSpace && scale_ > 0) {
    if (OrthoCamera* cam = OrthoCamera::Main()) {
      Vec3 target = cam->WorldToScreenPoint(world);
      Vec2 pivotNow{screenRect_.x + screenRect_.w * pivot.x, screenRect_.bottom() - screenRect_.h * pivot.y};
      // Corrects by the distance still to go: 30 pixels at scale 1.5 add 20 reference pixels.
      anchoredPosition.x += (target.x - pivotNow.x) / scale_;
      anchoredPosition.y -= (target.y - pivotNow.y) / scale_;
    }
  }
  transform()->SetPosition(world);
}

}  // namespace ry
