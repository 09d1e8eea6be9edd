// RectTransform: an element's rectangle relative to its parent's, in reference pixels.
//
// Anchors are fractions of the parent rectangle, (0, 0) its bottom-left and (1, 1) its
// top-right; y runs up as in the world. The element's size is the span between its
// anchors plus sizeDelta; anchoredPosition moves its pivot away from the anchor point
// (the point between the anchors given by the pivot). The UI system works the rectangle
// out in screen pixels every frame (UiSystem::Layout) from the parent's rectangle and the
// canvas's scale; screenRect() reads the last result.
//
// In a world-space canvas the element's Transform follows its pivot's world position
// (so world code can read where a button is); to place an element at a world point use
// SetWorldPosition, which changes anchoredPosition. Writing the Transform has no effect
// on the element.
#pragma once
#include "platform/core/component.h"
#include "platform/ui/ui_types.h"

namespace ry {

class Canvas;

class RectTransform : public Component {
  RY_COMPONENT(RectTransform)

 public:
  // --- data
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};
  // Layout groups leave this element where it is.
  bool ignoreLayout = false;
  // Draws the element and everything inside it this many times its size, offsets from its
  // anchor included (1: as laid out). Lets a panel shrink to fit a small canvas whole.
  float scaleFactor = 1;

  // --- interface
  // Both anchors at one point of the parent (a fixed-size element).
  void SetAnchor(Vec2 anchor) { anchorMin = anchorMax = anchor; }
  // Anchors at the parent's corners with the given insets (reference pixels): the
  // element stretches with its parent.
  void Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);

  // The rectangle in screen pixels from the last layout (empty before the first one or
  // while the element is hidden).
  const UiRect& screenRect() const { return screenRect_; }
  // Screen pixels per reference pixel at this element.
  float scale() const { return scale_; }
  // The rectangle's size in reference pixels.
  Vec2 size() const { return scale_ > 0 ? Vec2{screenRect_.w / scale_, screenRect_.h / scale_} : Vec2{}; }
  Canvas* canvas() const { return canvas_; }
  // The element was placed by the last layout (it is active under an enabled canvas).
  bool laidOut() const { return laidOut_; }

  // Moves the pivot to a world point (world-space canvases; z goes to the Transform).
  // Runs a layout first so the move is measured from where the element is now.
  void SetWorldPosition(Vec3 world);

  // The rectangle this element gets inside `parent` (screen pixels) at `scale`.
  UiRect ComputeRect(const UiRect& parent, float scale) const;

 private:
  friend class UiSystem;
  UiRect screenRect_{};
  float scale_ = 1;
  Canvas* canvas_ = nullptr;
  bool laidOut_ = false;
};

}  // namespace ry
