#include "options/options_panel.h"

#include <cmath>
#include <cstdio>

#include "platform/core/core.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

using namespace ry;

namespace {
using O = OptionsPanel;
#define RY_BOOL_OPTION(n, d) O::Option{#n, O::Type::Bool, &O::n, nullptr, d, 0}
#define RY_FLOAT_OPTION(n, d) O::Option{#n, O::Type::Float, nullptr, &O::n, false, d}
}  // namespace

const std::vector<OptionsPanel::Option>& OptionsPanel::All() {
  static const std::vector<Option> all = {
      RY_BOOL_OPTION(ShowFramesPerSecond, false),
      RY_BOOL_OPTION(AllRigidBodiesContinous, false),
      RY_BOOL_OPTION(RemoveGarbageAutomatically, true),
      RY_BOOL_OPTION(RemoveStainsAutomatically, true),
      RY_BOOL_OPTION(RandomFlipOnSpawn, false),
      RY_FLOAT_OPTION(StainFromPerDropChance, 10),
      RY_FLOAT_OPTION(RandomItemUseWhenItCollidesChance, 0),
      RY_FLOAT_OPTION(GarbageRemovingDelay, 5),
      RY_FLOAT_OPTION(GarbageRemovingDuration, 1),
      RY_FLOAT_OPTION(StainRemovingDelay, 5),
      RY_FLOAT_OPTION(StainRemovingDuration, 1),
      RY_FLOAT_OPTION(BodyPartMovementDurationAfterTearOff, 5),
      RY_FLOAT_OPTION(HumanInitialBloodAmount, 5000),
      RY_FLOAT_OPTION(BloodLossOnHit, 25),
      RY_FLOAT_OPTION(BloodLossPerSecondFromOpenWound, 2.5f),
      RY_FLOAT_OPTION(BodyPartsToughness, 100),
      RY_FLOAT_OPTION(MinForceNeededToTearOffBodyPart, 250),
      RY_FLOAT_OPTION(MaxImpactStainsPerObject, 10),
      RY_FLOAT_OPTION(BodyPartMovementWhenJointIsBroken, 0.1f),
      RY_FLOAT_OPTION(BodyPartMovementWhenGrabbed, 0.05f),
      RY_FLOAT_OPTION(HumanHandGrabForceLimitWhileInTheAir, 50),
      RY_FLOAT_OPTION(SoundsVolume, 0),
      RY_FLOAT_OPTION(AmbientVolume, 0),
      RY_FLOAT_OPTION(UISizeMultiplier, 1),
  };
  return all;
}
#undef RY_BOOL_OPTION
#undef RY_FLOAT_OPTION

const OptionsPanel::Option* OptionsPanel::Find(const std::string& name) {
  for (const Option& o : All())
    if (name == o.name) return &o;
  return nullptr;
}

std::optional<bool> OptionsPanel::GetBoolByName(const std::string& name) {
  const Option* o = Find(name);
  if (!o || o->type != Type::Bool) return std::nullopt;
  return *o->boolValue;
}
std::optional<float> OptionsPanel::GetFloatByName(const std::string& name) {
  const Option* o = Find(name);
  if (!o || o->type != Type::Float) return std::nullopt;
  return *o->floatValue;
}
bool OptionsPanel::SetVariableByName(const std::string& name, bool value) {
  const Option* o = Find(name);
  if (!o || o->type != Type::Bool) return false;
  *o->boolValue = value;
  return true;
}
bool OptionsPanel::SetVariableByName(const std::string& name, float value) {
  const Option* o = Find(name);
  if (!o || o->type != Type::Float) return false;
  *o->floatValue = value;
  return true;
}

void OptionsPanel::RestoreDefaultValues() {
  for (const Option& o : All()) {
    if (o.type == Type::Bool) *o.boolValue = o.boolDefault;
    else *o.floatValue = o.floatDefault;
  }
}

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
      std::string name = g.VariableName;
      g.UIElement->onValueChanged.AddListener([name](float v) { SetVariableByName(name, v); });
    }
    initialized_ = true;
  }
  Load();
}

void OptionsPanel::Load() {
  for (auto& g : _togglesGroup) {
    std::string key = KeyOf(g.VariableName);
    if (Prefs::HasKey(key)) SetVariableByName(g.VariableName, Prefs::GetInt(key) != 0);
    if (Toggle* t = g.UIElement.get()) t->SetIsOnWithoutNotify(GetBoolByName(g.VariableName).value_or(false));
  }
  for (auto& g : _slidersGroup) {
    std::string key = KeyOf(g.VariableName);
    if (Prefs::HasKey(key)) SetVariableByName(g.VariableName, Prefs::GetFloat(key));
    if (Slider* s = g.UIElement.get()) s->SetValueWithoutNotify(GetFloatByName(g.VariableName).value_or(0));
  }
  ScaleUI();
}

void OptionsPanel::Save() {
  for (auto& g : _togglesGroup) Prefs::SetInt(KeyOf(g.VariableName), GetBoolByName(g.VariableName).value_or(false) ? 1 : 0);
  for (auto& g : _slidersGroup) Prefs::SetFloat(KeyOf(g.VariableName), GetFloatByName(g.VariableName).value_or(0));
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

std::string OptionsPanel::ValueLabelText(const std::string& optionName, float v, bool wholeNumbers) {
  char buf[64];
  if (optionName.find("Volume") != std::string::npos) std::snprintf(buf, sizeof buf, "%.2f", (v + 80) / 100);
  else if (wholeNumbers) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  return s == "-0" ? "0" : s == "-0.00" ? "0.00" : s;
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
