// The game's tunable values, kept between runs, and the screen that edits them.
// The values are process-wide statics that every part of the game reads directly;
// the panel's toggles and sliders are bound to them by name.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace ry {
class CanvasScaler;
class ScrollRect;
class Slider;
class Toggle;
class Label;
}  // namespace ry

class OptionsPanel : public ry::Component {
  RY_COMPONENT(OptionsPanel)
 public:
  // --- the options (names are part of the stored keys: keep them exactly)
  static inline bool ShowFramesPerSecond = false;
  static inline bool AllRigidBodiesContinous = false;
  static inline bool RemoveGarbageAutomatically = true;
  static inline bool RemoveStainsAutomatically = true;
  static inline bool RandomFlipOnSpawn = false;
  static inline float StainFromPerDropChance = 10;
  static inline float RandomItemUseWhenItCollidesChance = 0;
  static inline float GarbageRemovingDelay = 5;
  static inline float GarbageRemovingDuration = 1;
  static inline float StainRemovingDelay = 5;
  static inline float StainRemovingDuration = 1;
  static inline float BodyPartMovementDurationAfterTearOff = 5;
  static inline float HumanInitialBloodAmount = 5000;
  static inline float BloodLossOnHit = 25;
  static inline float BloodLossPerSecondFromOpenWound = 2.5f;
  static inline float BodyPartsToughness = 100;
  static inline float MinForceNeededToTearOffBodyPart = 250;
  static inline float MaxImpactStainsPerObject = 10;
  static inline float BodyPartMovementWhenJointIsBroken = 0.1f;
  static inline float BodyPartMovementWhenGrabbed = 0.05f;
  static inline float HumanHandGrabForceLimitWhileInTheAir = 50;
  static inline float SoundsVolume = 0;
  static inline float AmbientVolume = 0;
  static inline float UISizeMultiplier = 1;

  static constexpr const char* kKeyPrefix = "Options Panel ";
  static std::string KeyOf(const std::string& optionName) { return kKeyPrefix + optionName; }

  // --- access by name
  enum class Type { Bool, Float };
  struct Option {
    const char* name;
    Type type;
    bool* boolValue;
    float* floatValue;
    bool boolDefault;
    float floatDefault;
  };
  static const std::vector<Option>& All();
  static const Option* Find(const std::string& name);
  // The option's value read as the type asked for; none for an unknown name or another type.
  static std::optional<bool> GetBoolByName(const std::string& name);
  static std::optional<float> GetFloatByName(const std::string& name);
  // False (nothing changes) for an unknown name or an option of the other type.
  static bool SetVariableByName(const std::string& name, bool value);
  static bool SetVariableByName(const std::string& name, float value);
  // Every option back to its default (tests; the reset button uses ResetToDefaults).
  static void RestoreDefaultValues();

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
