/*
 * Stacks an element's children in a column or row by writing their anchors, sizes and positions,
 * from which RectTransform::ComputeRect gets their rectangles. Measuring and placing use the same
 * filtered list of children, so they agree on which ones take up room. When the group fits its
 * content, FitToContent has to run before the group's rectangle is computed and handed to Arrange.
 */
#include "platform/ui/layout_group.h"

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace ry {

std::vector<RectTransform*> LayoutGroup::LaidOutChildren() const {
  std::vector<RectTransform*> out;
  for (Transform* t : transform()->children()) {
    GameObject* g = t->gameObject();
    if (!g->activeSelf()) continue;
    RectTransform* r = g->GetComponent<RectTransform>();
    if (r && !r->ignoreLayout) out.push_back(r);
  }
  return out;
}

void LayoutGroup::FitToContent() const {
  RectTransform* self = GetComponent<RectTransform>();
  if (!self) return;
  auto children = LaidOutChildren();
  bool v = vertical();
  float total = v ? padding.top + padding.bottom : padding.left + padding.right;
  for (RectTransform* c : children) total += v ? c->sizeDelta.y : c->sizeDelta.x;
  // The check also keeps size() - 1 from wrapping round on an empty list. Three children of 50
  // with spacing 10 and padding 5 at both ends give 150 + 20 + 10 = 180.
  if (children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);
  if (v) self->sizeDelta.y = total;
  else self->sizeDelta.x = total;
}

void LayoutGroup::Arrange(const UiRect& rect, float scale) const {
  if (scale <= 0) return;
  auto children = LaidOutChildren();
  if (children.empty()) return;
  bool v = vertical();
  // Work in reference pixels from the group's top-left corner, y running down.
  float innerW = rect.w / scale - padding.left - padding.right;
  float innerH = rect.h / scale - padding.top - padding.bottom;
  float mainInner = v ? innerH : innerW;
  float crossInner = v ? innerW : innerH;
  // A group that takes its length from its children cannot also share that length out to them, so
  // fitContent wins.
  bool controlMain = (v ? controlChildHeight : controlChildWidth) && !fitContent;
  bool controlCross = v ? controlChildWidth : controlChildHeight;
  float gaps = spacing * static_cast<float>(children.size() - 1);
  // An inner length of 320 with three children and spacing 10 gives (320 - 20) / 3 = 100 each.
  float shared = controlMain ? std::max(0.0f, (mainInner - gaps) / static_cast<float>(children.size())) : 0;

  float content = gaps;
  for (RectTransform* c : children) content += controlMain ? shared : (v ? c->sizeDelta.y : c->sizeDelta.x);
  float mainAlign = v ? AlignmentY(childAlignment) : AlignmentX(childAlignment);
  float crossAlign = v ? AlignmentX(childAlignment) : AlignmentY(childAlignment);
  // Children that overflow leave no spare room to align, so they start at the padding whatever the
  // alignment.
  float cursor = (v ? padding.top : padding.left) + std::max(0.0f, mainInner - content) * mainAlign;

  for (RectTransform* c : children) {
    float mainSize = controlMain ? shared : (v ? c->sizeDelta.y : c->sizeDelta.x);
    float crossSize = controlCross ? crossInner : (v ? c->sizeDelta.x : c->sizeDelta.y);
    float crossPos = (v ? padding.left : padding.top) + (crossInner - crossSize) * crossAlign;
    float w = v ? crossSize : mainSize, h = v ? mainSize : crossSize;
    float left = v ? crossPos : cursor, top = v ? cursor : crossPos;
    c->anchorMin = c->anchorMax = {0, 1};
    c->sizeDelta = {w, h};
    // Offsets run up from the top-left anchor to the pivot, hence the minus. With a centred pivot,
    // a 100 by 40 child at left 10, top 20 gets (60, -40).
    c->anchoredPosition = {left + w * c->pivot.x, -(top + h * (1 - c->pivot.y))};
    cursor += mainSize + spacing;
  }
}

}  // namespace ry
