// ScrollRect: a vertical scroll view. Its content (a direct child, usually anchored at
// the top with a VerticalLayoutGroup that fits its content) moves up and down inside
// the view, dragged by the pointer or by the mouse wheel, and is clipped to the view.
// verticalNormalizedPosition is 1 at the top and 0 at the bottom. The view catches the
// pointer over its whole rectangle.
#pragma once
#include "platform/ui/graphic.h"

namespace ry {

class RectTransform;

class ScrollRect : public Graphic {
  RY_COMPONENT(ScrollRect)

 public:
  Ref<RectTransform> content;
  float scrollSensitivity = 1;  // multiplies the wheel step
  // A thin bar along the right edge shows where in the list the view is and how much of
  // it shows, whenever the content is taller than the view.
  bool showScrollbar = false;
  float scrollbarWidth = 12;  // reference pixels

  // From the last layout, or the value set since.
  float verticalNormalizedPosition() const { return pending_ >= 0 ? pending_ : normalized_; }
  // Applied at the next layout, when the content's size is known.
  void SetVerticalNormalizedPosition(float v);
  // Moves the content by reference pixels (positive = up, towards the end of the list).
  void ScrollBy(float referencePixels);

  void Draw(UiPainter& painter, const UiRect& rect) override;

 private:
  friend class UiSystem;
  float normalized_ = 1;
  float pending_ = -1;
};

}  // namespace ry
