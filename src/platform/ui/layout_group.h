// Layout groups: place the active children of an element one after another, down
// (vertical) or across (horizontal), with spacing and padding in reference pixels.
//
// Each child keeps its own size along the group's axis unless the group controls it
// (then the space is shared out equally); across the axis a controlled child fills the
// group's inner width (or height). fitContent resizes the group itself along its axis
// to hold its children: the content of a scroll view. The group's anchors along that
// axis should then meet at one point, as a scroll view's content anchored at the top.
#pragma once
#include "platform/core/component.h"
#include "platform/ui/ui_types.h"

namespace ry {

class RectTransform;

struct UiPadding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
 public:
  // --- data
  float spacing = 0;
  UiPadding padding{};
  UiAlignment childAlignment = UiAlignment::UpperLeft;
  bool controlChildWidth = false;
  bool controlChildHeight = false;
  bool fitContent = false;

  // --- used by the layout
  virtual bool vertical() const = 0;
  // Sets this element's size along the axis to hold its children (fitContent).
  void FitToContent() const;
  // Places the children inside `rect` (screen pixels) at `scale`.
  void Arrange(const UiRect& rect, float scale) const;

 protected:
  std::vector<RectTransform*> LaidOutChildren() const;
};

class VerticalLayoutGroup : public LayoutGroup {
  RY_COMPONENT(VerticalLayoutGroup)

 public:
  bool vertical() const override { return true; }
};

class HorizontalLayoutGroup : public LayoutGroup {
  RY_COMPONENT(HorizontalLayoutGroup)

 public:
  bool vertical() const override { return false; }
};

}  // namespace ry
