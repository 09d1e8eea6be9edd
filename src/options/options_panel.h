// The screen that edits the game's tunable values (option_values.h) and keeps them
// between runs: its toggles and sliders are bound to the options by name.
#pragma once
#include <string>
#include <vector>

#include "options/option_values.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace ry {
class CanvasScaler;
class ScrollRect;
class Slider;
class Toggle;
class Label;
}  // namespace ry

class OptionsPanel : public ry::Component, public OptionValues {
  RY_COMPONENT(OptionsPanel)
 public:
  // --- the screen: scene data
  template <class Control> struct Group {
    ry::Ref<Control> UIElement;
    std::string VariableName;
  };
  ry::Ref<ry::CanvasScaler> _canvasScaler;
  ry::Ref<ry::ScrollRect> _scrollRect;
  std::vector<Group<ry::Toggle>> _togglesGroup;
  std::vector<Group<ry::Slider>> _slidersGroup;

  void Initialize();
  void Load();
  void Save();
  void ResetToDefaults();
  void ScaleUI();
  void ScrollToBottom();

  void Update() override;
  void OnDisable() override;

  // The text a slider's value label shows.
  static std::string ValueLabelText(const std::string& optionName, float value, bool wholeNumbers);

 private:
  ry::Label* ValueLabelOf(ry::Slider* slider) const;
  bool initialized_ = false;
};

// Starts the options at scene start and holds two fixed sound constants.
class Settings : public ry::Component {
  RY_COMPONENT(Settings)
 public:
  struct MinMax {
    float x, y;
  };
  static constexpr MinMax MinMaxAudioPitch{0.9f, 1.1f};
  static constexpr float VelocitySqrMagnitudeCapForTheLoudestVolume = 15;

  ry::Ref<OptionsPanel> _optionsPanel;
  void Awake() override;
};
