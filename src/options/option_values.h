// The game's tunable values: one table, one row per option, that everything reads.
//
// Game code that only reads a value includes this header and reads the static directly
// (`OptionValues::BloodLossOnHit`, also reachable as `OptionsPanel::BloodLossOnHit`). The
// options panel (options_panel.h) builds its toggles and sliders from the same rows,
// stores each option under "Options Panel " + its name, and refuses a stored value that
// its control could not show.
#pragma once
#include <optional>
#include <string>
#include <vector>

// One row per option: name, default, and for a value its control's range and whether the
// control moves in whole numbers; then what the options panel calls it, in plain words, and
// (values) the unit its value label shows. The names are part of the stored keys: keep them
// exactly (`AllRigidBodiesContinous` is spelled so on purpose); the labels may change freely.
//
//   RY_SWITCH(name, default, label)
//   RY_VALUE(name, default, min, max, whole numbers, how the control shows it, label, unit)
#define RY_OPTION_TABLE(RY_SWITCH, RY_VALUE)                                                          \
  RY_SWITCH(ShowFramesPerSecond, false, "Show frames per second")                                     \
  RY_SWITCH(AllRigidBodiesContinous, false, "Precise collisions for everything (slower)")             \
  RY_SWITCH(RemoveGarbageAutomatically, true, "Clear away debris by itself")                          \
  RY_SWITCH(RemoveStainsAutomatically, true, "Fade blood stains away by themselves")                  \
  RY_SWITCH(RandomFlipOnSpawn, false, "Mirror new objects and people at random")                      \
  RY_SWITCH(KeepUsageLog, true, "Keep a usage log on this computer")                                  \
  RY_VALUE(StainFromPerDropChance, 10, 0, 100, false, AsIs, "Chance that a blood drop leaves a stain", \
           "%")                                                                                        \
  RY_VALUE(RandomItemUseWhenItCollidesChance, 0, 0, 100, false, AsIs,                                 \
           "Chance that a loose gun fires when it hits scenery", "%")                                 \
  RY_VALUE(GarbageRemovingDelay, 5, 0, 60, false, AsIs, "Debris stays for", " s")                    \
  RY_VALUE(GarbageRemovingDuration, 1, 0.1f, 10, false, AsIs, "Debris shrinks away in", " s")        \
  RY_VALUE(StainRemovingDelay, 5, 0, 60, false, AsIs, "Blood stains stay for", " s")                 \
  RY_VALUE(StainRemovingDuration, 1, 0.1f, 10, false, AsIs, "Blood stains fade away in", " s")       \
  RY_VALUE(BodyPartMovementDurationAfterTearOff, 5, 0, 20, false, AsIs,                               \
           "A torn-off limb keeps moving for", " s")                                                  \
  RY_VALUE(HumanInitialBloodAmount, 5000, 500, 20000, true, AsIs, "Blood in a new person", " ml")    \
  RY_VALUE(BloodLossOnHit, 25, 0, 200, false, AsIs, "Blood lost per hard hit", " ml")                \
  RY_VALUE(BloodLossPerSecondFromOpenWound, 2.5f, 0, 50, false, AsIs,                                 \
           "Blood lost from an open wound each second", " ml")                                        \
  RY_VALUE(BodyPartsToughness, 100, 1, 1000, true, AsIs, "Toughness of skin against wounds", "")     \
  RY_VALUE(MinForceNeededToTearOffBodyPart, 250, 10, 5000, true, AsIs, "Force that tears off a limb", \
           " N")                                                                                       \
  RY_VALUE(MaxImpactStainsPerObject, 10, 0, 50, true, AsIs, "Most wounds shown on one body part", "") \
  RY_VALUE(BodyPartMovementWhenJointIsBroken, 0.1f, 0, 1, false, FractionAsPercent,                   \
           "Strength left in a broken limb", "%")                                                     \
  RY_VALUE(BodyPartMovementWhenGrabbed, 0.05f, 0, 1, false, FractionAsPercent,                        \
           "Strength left in a person being dragged", "%")                                            \
  RY_VALUE(HumanHandGrabForceLimitWhileInTheAir, 50, 0, 1000, true, AsIs,                             \
           "Grip of a falling person's hands", " N")                                                  \
  RY_VALUE(ExplosionCameraShake, 1, 0, 2, false, FractionAsPercent, "Camera shake from explosions",   \
           "%")                                                                                       \
  RY_VALUE(SoundsVolume, 0, -80, 20, false, VolumeLevel, "Sound effects volume", "%")                \
  RY_VALUE(AmbientVolume, 0, -80, 20, false, VolumeLevel, "Background sounds volume", "%")           \
  RY_VALUE(UISizeMultiplier, 1, OptionValues::kSmallestUISizeMultiplier,                              \
           OptionValues::kLargestUISizeMultiplier, true, InterfaceSizePercent, "Interface size", "%")

class OptionValues {
 public:
  // --- the values, each holding its default from program start
#define RY_DECLARE_SWITCH(name, def, label) static inline bool name = def;
#define RY_DECLARE_VALUE(name, def, min, max, whole, shown, label, unit) static inline float name = def;
  RY_OPTION_TABLE(RY_DECLARE_SWITCH, RY_DECLARE_VALUE)
#undef RY_DECLARE_SWITCH
#undef RY_DECLARE_VALUE

  // --- the table
  enum class Type { Bool, Float };
  // How a value's control shows it to the player.
  enum class Shown {
    AsIs,
    // The stored multiplier scales the interface's reference resolution, so a larger one
    // makes the interface smaller. The control shows the interface's size in percent
    // (100 ÷ multiplier) so that moving it right makes everything larger.
    InterfaceSizePercent,
    // A level from -80 (silent) to 20 (full) dB on the mixer, shown as the slider's travel
    // in percent: 0 to 100, 80 at the default.
    VolumeLevel,
    // A share from 0 to 1, shown in percent.
    FractionAsPercent,
  };
  struct Option {
    const char* name;
    Type type;
    bool* boolValue;    // switches
    float* floatValue;  // values
    bool boolDefault;
    float floatDefault;
    float min, max;  // the value's allowed range (stored units)
    bool wholeNumbers;
    Shown shown;
    const char* label;  // what the options panel calls it
    const char* unit;   // after its value on the panel ("%", " s", ...); "" for none
  };
  // The interface between half and 130% of its normal size.
  static constexpr float kSmallestUISizeMultiplier = 100.0f / 130.0f;
  static constexpr float kLargestUISizeMultiplier = 2.0f;

  static const std::vector<Option>& All();
  static const Option* Find(const std::string& name);

  // The option's value read as the type asked for; none for an unknown name or another type.
  static std::optional<bool> GetBoolByName(const std::string& name);
  static std::optional<float> GetFloatByName(const std::string& name);
  // False (nothing changes) for an unknown name or an option of the other type.
  static bool SetVariableByName(const std::string& name, bool value);
  static bool SetVariableByName(const std::string& name, float value);
  // Every option back to its default.
  static void RestoreDefaultValues();

  // A value its control can show: finite and within the option's range.
  static bool IsAllowed(const Option& o, float value);
  // Between the stored value and what the control shows.
  static float ToShown(const Option& o, float value);
  static float FromShown(const Option& o, float shown);
  static float ShownMin(const Option& o);
  static float ShownMax(const Option& o);

  static constexpr const char* kKeyPrefix = "Options Panel ";
  static std::string KeyOf(const std::string& optionName) { return kKeyPrefix + optionName; }
};
