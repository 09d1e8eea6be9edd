// The controls: button, toggle and its group, slider, text field, scroll view.
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"
#include "platform/ui/ui_painter.h"

namespace ry {

// ------------------------------------------------------------------ selectable, button

Color Selectable::Tint(Color c) const {
  const UiStyle& s = UiStyle::Current();
  // The first case that holds wins: a disabled control stays faded even under the pointer, and a
  // held one shows the pressed tint although it is usually hovered too.
  if (!interactable) return WithAlpha(c, s.disabledAlpha);
  if (pressed()) return Tinted(c, s.pressedTint);
  if (hovered_) return Tinted(c, s.hoverTint);
  return c;
}

// Raises onClick directly, without passing through the pressed state, so no pressed tint shows. A
// disabled or inactive button ignores the call.
void Button::Press() {
  if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

// ------------------------------------------------------------------ toggle

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

// The flag and the graphic change before anyone is told, so a listener that reads the toggle sees
// its new state. The others in the group go off first, so their events come before this one's. The
// early return ends a chain in which a listener sets the same value again.
void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  ShowGraphic();
  if (on && group_) group_->TurnOthersOff(this, notify);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::ShowGraphic() {
  if (GameObject* g = graphic.get()) g->SetActive(isOn_);
}

void Toggle::OnClicked() {
  if (!interactable) return;
  // In a group without allowSwitchOff, a click on the toggle that is on does nothing, so clicking
  // cannot leave the group empty. Code that calls SetIsOn(false) is not held to this.
  if (isOn_ && group_ && !group_->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

ToggleGroup* Toggle::group() const { return group_.get(); }

void Toggle::SetGroup(ToggleGroup* g) {
  if (group_.get() == g) return;
  if (group_) group_->Unregister(this);
  group_ = g;
  if (g) {
    g->Register(this);
    // A toggle that joins while on wins over those already there; they go off without raising
    // onValueChanged.
    if (isOn_) g->TurnOthersOff(this, false);
  }
}

// A copy made by instantiating joins the group its original belonged to.
void Toggle::OnEnable() {
  // Register skips a toggle it already lists, so enabling one again adds no second entry.
  if (ToggleGroup* g = group_.get()) g->Register(this);
}

// Set returns early when the value does not change, so the graphic needs this first match with
// isOn_.
void Toggle::Start() { ShowGraphic(); }

void Toggle::OnDestroy() {
  if (group_) group_->Unregister(this);
}

void Toggle::Draw(UiPainter& p, const UiRect& rect) {
  if (!drawSwitch) return;
  const UiStyle& s = p.style();
  float h = std::min(rect.h, s.switchHeight * p.scale);
  float w = h * 1.8f;
  UiRect track{rect.x, rect.y + (rect.h - h) * 0.5f, w, h};
  // The height is in screen pixels, and the division turns the corner radius back into reference
  // pixels. The lower bound keeps a zero scale from dividing by zero.
  float radius = h * 0.5f / std::max(p.scale, 1e-3f);
  p.FillRect(track, Tint(isOn_ ? s.accent : s.track), radius);
  float knobR = h * 0.5f - 3 * p.scale;
  // The knob's centre stops half a track height from either end. With a height of 40 the track is
  // 72 wide, and the centre sits 20 from the left when off and 52 when on.
  float cx = isOn_ ? track.right() - h * 0.5f : track.x + h * 0.5f;
  Vec2 c{cx, track.y + h * 0.5f + (pressed() ? 1.5f * p.scale : 0)};
  p.FillCircle({c.x, c.y + 2 * p.scale}, knobR, s.shadow);
  p.FillCircle(c, knobR, Tint(s.knob));
}

void ToggleGroup::Register(Toggle* t) {
  for (auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  // Entries whose toggle is gone are dropped in the same pass.
  std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::TurnOthersOff(Toggle* on, bool notify) {
  // Runs over a copy, because a listener called from Set may add or remove toggles, which would
  // invalidate a loop over toggles_ itself.
  auto list = toggles_;
  for (auto& r : list)
    if (Toggle* t = r.get(); t && t != on && t->isOn()) t->Set(false, notify);
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

// Active here means switched on; whether the toggle's object is active is not looked at.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (Toggle* t = r.get(); t && t->isOn()) out.push_back(t);
  return out;
}

// Goes straight to Set, so allowSwitchOff does not stop it and the group can end with none on.
void ToggleGroup::SetAllTogglesOff(bool notify) {
  auto list = toggles_;
  for (auto& r : list)
    if (Toggle* t = r.get()) t->Set(false, notify);
}

// ------------------------------------------------------------------ slider

float Slider::Clean(float v) const {
  // The limits may be given either way round, but std::clamp needs them in order. NaN has to be
  // replaced first, since it compares false with both limits and would pass through the clamp.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetValue(float v) {
  // Cleaned before the comparison: with whole numbers and a value of 3, setting 3.2 gives 3 again
  // and raises nothing.
  v = Clean(v);
  if (v == value_) return;
  value_ = v;
  onValueChanged.Invoke(v);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clean(v); }

float Slider::normalizedValue() const {
  // An empty range would divide by zero. A reversed one works: from 10 down to 0, the value 2.5
  // gives 0.75.
  if (maxValue == minValue) return 0;
  return mathf::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * mathf::Clamp01(t)); }

// Inverts the placing of the knob in Draw. In a rectangle at x 0, 200 wide and 40 high, the inset
// is 20 and the span 160, so a press at x 60 gives a quarter of the range. Points past the ends
// clamp to them. The result is not rounded for wholeNumbers; SetValue does that.
float Slider::ValueAt(Vec2 screen, const UiRect& rect) const {
  // The knob's centre runs from one knob radius inside each end of the rectangle.
  float knob = std::min(rect.h * 0.5f, rect.w * 0.25f);
  float span = rect.w - 2 * knob;
  float t = span > 0 ? (screen.x - rect.x - knob) / span : 0;
  return minValue + (maxValue - minValue) * mathf::Clamp01(t);
}

void Slider::Draw(UiPainter& p, const UiRect& rect) {
  const UiStyle& s = p.style();
  float knobR = std::min({rect.h * 0.5f, rect.w * 0.25f, s.sliderKnobRadius * p.scale});
  // This inset must stay the same as in ValueAt, or the knob would be drawn away from the pointer
  // that drags it. The drawn radius may be smaller.
  float knobSpan = std::min(rect.h * 0.5f, rect.w * 0.25f);
  float th = std::min(rect.h, s.sliderTrackHeight * p.scale);
  float left = rect.x + knobSpan, right = rect.right() - knobSpan;
  float cy = rect.y + rect.h * 0.5f;
  // Half a thickness is added at each end, so the rounded ends are centred on the knob's outermost
  // positions.
  UiRect track{left - th * 0.5f, cy - th * 0.5f, right - left + th, th};
  float radius = th * 0.5f / std::max(p.scale, 1e-3f);
  p.FillRect(track, Tint(s.track), radius);
  float kx = left + (right - left) * normalizedValue();
  p.FillRect({track.x, track.y, kx - track.x + th * 0.5f, th}, Tint(s.accent), radius);
  p.FillCircle({kx, cy + 2.5f * p.scale}, knobR, s.shadow);
  p.FillCircle({kx, cy}, pressed() ? knobR * 1.08f : knobR, Tint(s.knob));
}

// ------------------------------------------------------------------ text field

InputField::InputField() : fontSize(UiStyle::Current().fontSize * 0.85f) {}

// Counts code points and cuts just before the one that exceeds the limit, so a valid sequence is
// not split: with a limit of 2, an "a", a two-byte letter and a "b" keep three bytes. An accent
// stored as its own code point can still be cut from its letter.
std::string InputField::Truncate(const std::string& text, int limit) {
  if (limit <= 0) return text;
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A byte that does not continue a UTF-8 sequence starts a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == limit) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

void InputField::SetText(const std::string& t) {
  // A copy, since text() refers to the string about to change. The comparison is with what the
  // editor kept after cleaning and cutting.
  std::string before = text();
  SetTextWithoutNotify(t);
  NotifyIfChanged(before);
}

void InputField::SetTextWithoutNotify(const std::string& t) {
  edit_.SetText(t, characterLimit);
  scrollX_ = 0;
}

void InputField::NotifyIfChanged(const std::string& before) {
  if (text() != before) onValueChanged.Invoke(text());
}

// Drops the focus and any unfinished composition; the text stays, and onEndEdit is not raised from
// here.
void InputField::OnDisable() {
  focused_ = false;
  composition_.clear();
}

std::string InputField::DisplayText(size_t* caret) const {
  std::string shown = text();
  size_t at = edit_.caret();
  if (!composition_.empty()) {
    // Only this copy receives the composition, so text() and its listeners do not see it before it
    // is committed.
    shown.insert(at, composition_);
    size_t inside = 0;
    for (int k = 0; k < compositionCaret_ && inside < composition_.size(); ++k)
      inside = utf8::NextCharacter(composition_, inside);
    at += inside;
  }
  if (caret) *caret = at;
  return shown;
}

void InputField::Draw(UiPainter& p, const UiRect& rect) {
  const UiStyle& s = p.style();
  p.FillRect(rect, Tint(focused_ ? s.fieldFocused : s.field), s.fieldRadius);
  p.StrokeRect(rect, WithAlpha(focused_ ? s.accent : s.panelEdge, interactable ? 1.0f : s.disabledAlpha),
               s.fieldRadius, focused_ ? 2.5f : 1.5f);
  float pad = s.fieldPadding * p.scale;
  UiRect inner{rect.x + pad, rect.y, std::max(0.0f, rect.w - 2 * pad), rect.h};
  p.PushClip(inner);
  size_t caret = 0;
  const std::string shown = DisplayText(&caret);
  float px = std::max(1.0f, fontSize * p.scale);
  ImFont* font = p.fonts().Pick(px, false);
  std::vector<float> at;
  // The ry:: is needed, because the plain name means the member function here. `at` maps byte
  // offsets in `shown` to pixels from x0, and is read up to the offset just past the last byte
  // when the caret is at the end.
  const std::string drawn = ry::DisplayText(font, px, shown, &at);
  // Scrolling counts only while editing; otherwise the field shows the start of its text. Rounding
  // down puts the glyphs on whole pixels.
  const float x0 = std::floor(inner.x - (focused_ ? scrollX_ : 0));
  const float y = std::floor(inner.y + (inner.h - px) * 0.5f);
  if (shown.empty()) {
    p.Text(placeholder, inner, fontSize, s.placeholder, UiAlignment::MiddleLeft, false, false, false);
  } else if (font) {
    // The selection's offsets are into text(), and match `shown` only while no composition is
    // inserted.
    if (focused_ && edit_.hasSelection() && composition_.empty()) {
      auto [b, e] = edit_.selection();
      p.FillRect({x0 + at[b], y, at[e] - at[b], px}, WithAlpha(s.accent, 0.45f));
    }
    p.list()->AddText(font, px, {x0, y}, p.ToU32(WithAlpha(color, interactable ? 1.0f : s.disabledAlpha)),
                      drawn.c_str(), drawn.c_str() + drawn.size());
    if (focused_ && !composition_.empty()) {
      size_t b = edit_.caret(), e = b + composition_.size();
      p.FillRect({x0 + at[b], y + px * 0.98f, at[e] - at[b], std::max(1.0f, 1.5f * p.scale)}, color);
    }
  }
  // The caret blinks, half a second on and half off, from the last edit or move.
  if (focused_ && std::fmod(Time::unscaledTime() - caretShownAt_, 1.0) < 0.5)
    p.FillRect({x0 + at[caret], y, std::max(1.0f, 2 * p.scale), px}, color);
  // Pairs with PushClip above; a return added in between would leave the clip in force.
  p.PopClip();
}

// ------------------------------------------------------------------ scroll view

void ScrollRect::SetVerticalNormalizedPosition(float v) { pending_ = mathf::Clamp01(v); }

void ScrollRect::Draw(UiPainter& p, const UiRect& rect) {
  RectTransform* c = content.get();
  if (!showScrollbar || !c || rect.h <= 0) return;
  const float contentHeight = c->screenRect().h;
  // Content up to half a pixel taller than the view counts as fitting.
  if (contentHeight <= rect.h + 0.5f) return;
  const UiStyle& s = p.style();
  const float w = scrollbarWidth * p.scale, inset = w * 0.5f;
  UiRect track{rect.x + rect.w - w - inset, rect.y + inset, w, rect.h - 2 * inset};
  p.FillRect(track, WithAlpha(s.track, 0.8f), w * 0.5f);
  // The thumb takes the share of the track that the view takes of the content, but at least twice
  // the bar's width. With a track of 288, a view of 300 and content of 1200 it is 72 long; at
  // position 0.5 it starts 108 down.
  const float thumbH = std::max(w * 2, track.h * rect.h / contentHeight);
  const float at = (1 - mathf::Clamp01(normalized_)) * (track.h - thumbH);
  p.FillRect({track.x, track.y + at, w, thumbH}, s.knob, w * 0.5f);
}

void ScrollRect::ScrollBy(float referencePixels) {
  if (!content) return;
  // Zero is a real position, the bottom, so a negative value stands for none waiting.
  if (pending_ >= 0) return;  // a position set this frame wins
  content->anchoredPosition.y += referencePixels;
}

}  // namespace ry
