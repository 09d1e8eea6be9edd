#include "options/options_panel.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "platform/core/core.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

using namespace ry;

// ---------------------------------------------------------------- binding and storage

void OptionsPanel::Initialize() {
  // Groups that name no option of their kind are scene mistakes: reported and left out.
  auto prune = [](auto& groups, Type type, const char* kind) {
    for (size_t i = 0; i < groups.size();) {
      const Option* o = Find(groups[i].VariableName);
      if (!o || o->type != type || !groups[i].UIElement) {
        Log::Error(std::string("Options panel: the ") + kind + " for \"" + groups[i].VariableName +
                   "\" names no " + (type == Type::Bool ? "switch" : "value") + " option; it is left out");
        groups.erase(groups.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  };
  if (!initialized_) {
    prune(_togglesGroup, Type::Bool, "toggle");
    prune(_slidersGroup, Type::Float, "slider");
    for (auto& g : _togglesGroup) {
      std::string name = g.VariableName;
      g.UIElement->onValueChanged.AddListener([name](bool v) { SetVariableByName(name, v); });
    }
    for (auto& g : _slidersGroup) {
      const Option* o = Find(g.VariableName);
      g.UIElement->onValueChanged.AddListener([o](float v) { *o->floatValue = FromShown(*o, v); });
    }
    initialized_ = true;
  }
  Load();
}

namespace {
std::string Number(float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}
}  // namespace

// A stored value that the option's control could not show (out of range, not a number, or
// stored as the other type) would strand the player, say with the interface off screen:
// it is reported and the default used instead. The file keeps it until the next save.
void OptionsPanel::Load() {
  for (auto& g : _togglesGroup) {
    const Option* o = Find(g.VariableName);
    std::string key = KeyOf(g.VariableName);
    if (Prefs::HasKey(key)) {
      constexpr int kNotAnInt = std::numeric_limits<int>::min();
      int stored = Prefs::GetInt(key, kNotAnInt);
      if (stored == kNotAnInt) {
        Log::Warning("Options: the stored \"" + key + "\" is not a switch value; using the default " +
                     (o->boolDefault ? "on" : "off"));
        *o->boolValue = o->boolDefault;
      } else {
        *o->boolValue = stored != 0;
      }
    }
    if (Toggle* t = g.UIElement.get()) t->SetIsOnWithoutNotify(*o->boolValue);
  }
  for (auto& g : _slidersGroup) {
    const Option* o = Find(g.VariableName);
    std::string key = KeyOf(g.VariableName);
    if (Prefs::HasKey(key)) {
      float stored = Prefs::GetFloat(key, std::numeric_limits<float>::quiet_NaN());
      // A key holding the other type reads as whichever default is asked for.
      const bool wrongType = std::isnan(stored) && Prefs::GetFloat(key, 0) == 0;
      if (IsAllowed(*o, stored)) {
        *o->floatValue = stored;
      } else {
        Log::Warning("Options: the stored \"" + key + "\" (" + (wrongType ? "a whole number" : Number(stored)) +
                     ") is not a value between " + Number(o->min) + " and " + Number(o->max) +
                     "; using the default " + Number(o->floatDefault));
        *o->floatValue = o->floatDefault;
      }
    }
    if (Slider* s = g.UIElement.get()) s->SetValueWithoutNotify(ToShown(*o, *o->floatValue));
  }
  ScaleUI();
}

void OptionsPanel::Save() {
  for (auto& g : _togglesGroup) Prefs::SetInt(KeyOf(g.VariableName), *Find(g.VariableName)->boolValue ? 1 : 0);
  for (auto& g : _slidersGroup) Prefs::SetFloat(KeyOf(g.VariableName), *Find(g.VariableName)->floatValue);
}

void OptionsPanel::ResetToDefaults() {
  RestoreDefaultValues();
  Save();
  Load();
}

void OptionsPanel::ScaleUI() {
  if (CanvasScaler* s = _canvasScaler.get())
    s->referenceResolution = {1920 * UISizeMultiplier, 1080 * UISizeMultiplier};
}

void OptionsPanel::ScrollToBottom() {
  if (ScrollRect* r = _scrollRect.get()) r->SetVerticalNormalizedPosition(0);
}

void OptionsPanel::OnDisable() {
  if (initialized_) Save();
}

// ---------------------------------------------------------------- value labels

// The value in the option's own unit: volumes as the slider's travel in percent (0 at
// silence, 80 at the default, 100 at full), shares in percent, the interface in percent of
// its normal size; whole-number sliders without decimals, the rest with two.
std::string OptionsPanel::ValueLabelText(const std::string& optionName, float v, bool wholeNumbers) {
  char buf[64];
  const Option* o = Find(optionName);
  const Shown shown = o ? o->shown : optionName.find("Volume") != std::string::npos ? Shown::VolumeLevel : Shown::AsIs;
  switch (shown) {
    case Shown::InterfaceSizePercent: std::snprintf(buf, sizeof buf, "%.0f", v); break;
    case Shown::VolumeLevel: std::snprintf(buf, sizeof buf, "%.0f", v + 80); break;
    case Shown::FractionAsPercent: std::snprintf(buf, sizeof buf, "%.0f", v * 100); break;
    // A chance in percent reads best whole ("10%"), as its slider's steps are too fine to
    // tell 10.00 from 10.25 by eye anyway.
    case Shown::AsIs:
      std::snprintf(buf, sizeof buf, wholeNumbers || (o && std::string_view(o->unit) == "%") ? "%.0f" : "%.2f", v);
      break;
  }
  std::string s = buf;
  if (s == "-0") s = "0";
  if (s == "-0.00") s = "0.00";
  return s + (o ? o->unit : "");
}

// Among the active labels under the slider's parent, the second one shows its value.
Label* OptionsPanel::ValueLabelOf(Slider* slider) const {
  Transform* parent = slider->transform()->parent();
  if (!parent) return nullptr;
  auto labels = parent->gameObject()->GetComponentsInChildren<Label>();
  return labels.size() >= 2 ? labels[1] : nullptr;
}

void OptionsPanel::Update() {
  for (auto& g : _slidersGroup) {
    Slider* s = g.UIElement.get();
    if (!s) continue;
    if (Label* l = ValueLabelOf(s)) l->text = ValueLabelText(g.VariableName, s->value(), s->wholeNumbers);
  }
}

// ---------------------------------------------------------------- start-up

void Settings::Awake() {
  if (OptionsPanel* p = _optionsPanel.get()) p->Initialize();
  Time::SetTargetFrameRate(60);
}
