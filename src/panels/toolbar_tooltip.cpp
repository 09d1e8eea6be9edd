#include "panels/toolbar_tooltip.h"

#include <algorithm>

#include "panels/left_panel.h"
#include "platform/core/core.h"
#include "platform/input/input_device.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"

using namespace ry;

std::string ToolbarTooltip::TextOf(const Button& button) {
  std::string text;
  if (const Tooltip* t = button.GetComponent<Tooltip>(); t && !t->text.empty()) {
    text = t->text;
  } else {
    text = button.name();
    constexpr const char* kSuffix = " Button";
    // " Button" is seven characters; a name that is nothing more keeps them, as the tooltip would
    // otherwise be blank.
    if (text.size() > 7 && text.ends_with(kSuffix)) text.resize(text.size() - 7);
  }
  if (const LeftPanelButton* b = button.GetComponent<LeftPanelButton>(); b && b->IsToggle)
    text += b->IsOutlineEnabled() ? ": on" : ": off";
  return text;
}

void ToolbarTooltip::Update() {
  GameObject* bar = _toolbar.get();
  RectTransform* tip = _tip.get();
  Button* over = nullptr;
  if (bar && bar->activeInHierarchy() && !InputDevice::IsMobile())
    for (Button* b : bar->GetComponentsInChildren<Button>())
      if (b->hovered() && b->interactable) over = b;
  if (over != hovered_.get()) {
    hovered_ = over;
    rested_ = 0;
    answered_.Reset();
  } else if (over) {
    rested_ += Time::unscaledDeltaTime();
  }
  // A press answers the question the tooltip would: it goes when the button is pressed and
  // stays away (off the panel the press may have opened) until the pointer leaves the button.
  // (A quick click may go down and up within one frame, never showing the button pressed.)
  if (over && (over->pressed() || InputDevice::GetMouseButtonDown(kPrimaryButton) ||
               InputDevice::GetMouseButtonUp(kPrimaryButton)))
    answered_ = over;
  const bool show = over && rested_ >= _delay && over != answered_.get();
  shownFor_ = show ? over : nullptr;
  if (!tip) return;
  if (tip->gameObject()->activeSelf() != show) tip->gameObject()->SetActive(show);
  if (!show) return;
  auto* at = over->GetComponent<RectTransform>();
  Canvas* canvas = GetComponentInParent<Canvas>();
  const float scale = canvas ? canvas->scaleFactor() : 1;
  if (!at || scale <= 0) return;
  const std::string text = TextOf(*over);
  if (Label* l = _text.get()) l->text = text;
  // Beside the button, centred on it, as wide as its words (about 0.55 of the font size a
  // letter).
  const UiRect& r = at->screenRect();
  const float fontSize = _text ? _text->fontSize : 30;
  tip->SetAnchor({0, 1});
  tip->pivot = {0, 0.5f};
  tip->sizeDelta = {40 + 0.56f * fontSize * static_cast<float>(text.size()), fontSize + 28};
  tip->anchoredPosition = {(r.x + r.w) / scale + 14, -(r.y + r.h * 0.5f) / scale};
  if (Label* l = _text.get()) {
    if (auto* lr = l->GetComponent<RectTransform>()) lr->sizeDelta = {tip->sizeDelta.x - 16, tip->sizeDelta.y - 8};
  }
}
