// The options: defaults, access by name, the stored form, and the panel that edits them.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "options/options_panel.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "support/game_fixture.h"

using namespace ry;
using ry::testing::GameTest;

namespace {
// Checks option values as they pass between static fields, panel controls and the preference
// store. The fixture opens a store in a fresh temporary directory, and Build makes a hidden panel
// whose toggles and sliders are tied to options by name, then starts Settings, which binds the
// controls and loads. Values meant to be found in the store must therefore be set before Build. A
// later SetActive(true) and SetActive(false) on the panel is what saves. Because option values are
// static and outlive a test, defaults are restored on both sides of it.
struct OptionsTest : GameTest {
  std::filesystem::path dir;
  OptionsPanel* panel = nullptr;
  CanvasScaler* scaler = nullptr;
  std::map<std::string, Toggle*> toggles;
  std::map<std::string, Slider*> sliders;
  std::map<std::string, Label*> valueLabels;

  OptionsTest() {
    OptionsPanel::RestoreDefaultValues();
    // mkdtemp overwrites the trailing X's in place, so the path has to sit in a named, writable
    // string and not in a temporary.
    std::string tmpl = (std::filesystem::temp_directory_path() / "ragyard-options-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    Prefs::Open(dir.string());
  }
  ~OptionsTest() override {
    // The store is closed before the directory it was opened on is deleted. Defaults go back last,
    // so values changed by one test do not leak into the next.
    Prefs::Close();
    std::filesystem::remove_all(dir);
    OptionsPanel::RestoreDefaultValues();
  }
  std::filesystem::path File() const { return dir / "prefs.json"; }
  std::string FileText() const {
    std::ifstream f(File());
    // Stream buffer iterators keep whitespace, so two calls can be compared for an unchanged file.
    // A file that does not exist reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  // The panel as the scene holds it: hidden, its controls bound by name.
  void Build(std::vector<std::string> toggleNames, std::vector<std::pair<std::string, bool>> sliderNames) {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    scaler = canvas->AddComponent<CanvasScaler>();
    GameObject* p = scene.CreateObject("Options Panel", canvas->transform());
    // Hidden before the component is added, so that opening and closing stay explicit steps in
    // each test; the closing is what saves.
    p->SetActive(false);
    panel = p->AddComponent<OptionsPanel>();
    panel->_canvasScaler = scaler;
    for (auto& n : toggleNames) {
      auto* t = scene.CreateObject(n + " Toggle", p->transform())->AddComponent<Toggle>();
      toggles[n] = t;
      panel->_togglesGroup.push_back({t, n});
    }
    // The flag in each pair becomes the slider's wholeNumbers setting.
    for (auto& [n, whole] : sliderNames) {
      GameObject* row = scene.CreateObject(n + " Row", p->transform());
      scene.CreateObject("Name", row->transform())->AddComponent<Label>()->text = n;
      valueLabels[n] = scene.CreateObject("Value", row->transform())->AddComponent<Label>();
      auto* s = scene.CreateObject(n + " Slider", row->transform())->AddComponent<Slider>();
      // A range wide enough for values as far apart as a volume of -80 and a blood amount of 5000.
      s->minValue = -100;
      s->maxValue = 10000;
      s->wholeNumbers = whole;
      sliders[n] = s;
      panel->_slidersGroup.push_back({s, n});
    }
    GameObject* settings = scene.CreateObject("Settings");
    // Kept inactive until _optionsPanel is assigned, because activation runs the start-up that
    // needs the panel.
    settings->SetActive(false);
    settings->AddComponent<Settings>()->_optionsPanel = panel;
    settings->SetActive(true);  // start-up: binds and loads
  }
};
}  // namespace

// Runs without the fixture and so opens no store: it reads and writes the static values only, and
// restores them itself at both ends.
TEST(OptionRegistry, TheOptionsWithTheirDefaultsByName) {
  OptionsPanel::RestoreDefaultValues();
  EXPECT_EQ(OptionsPanel::All().size(), 26u) << "24 for the game's tuning, the usage log switch and the camera shake";
  for (const OptionsPanel::Option& o : OptionsPanel::All()) {
    EXPECT_GT(std::string(o.label).size(), 5u) << o.name << " has a label in words";
    // Wrapped in std::string so that the text is compared and not the pointers.
    EXPECT_NE(std::string(o.label), o.name);
  }
  EXPECT_EQ(OptionsPanel::GetBoolByName("KeepUsageLog"), true) << "the usage log is on until the player turns it off";
  struct Case { const char* name; float value; };
  for (Case c : {Case{"StainFromPerDropChance", 10}, Case{"HumanInitialBloodAmount", 5000},
                 Case{"BloodLossPerSecondFromOpenWound", 2.5f}, Case{"MinForceNeededToTearOffBodyPart", 250},
                 Case{"BodyPartMovementWhenGrabbed", 0.05f}, Case{"SoundsVolume", 0}, Case{"UISizeMultiplier", 1}})
    EXPECT_EQ(OptionsPanel::GetFloatByName(c.name), c.value) << c.name;
  // The name also forms the stored key, so correcting the spelling would cut off values already
  // saved under it.
  EXPECT_EQ(OptionsPanel::GetBoolByName("AllRigidBodiesContinous"), false) << "spelled Continous";
  EXPECT_EQ(OptionsPanel::GetBoolByName("RemoveStainsAutomatically"), true);
  EXPECT_FALSE(OptionsPanel::GetBoolByName("StainFromPerDropChance")) << "a float is not read as a switch";
  // The result tells whether the name was found: an unknown one gives false, while a known one
  // gives true and changes the static field directly.
  EXPECT_FALSE(OptionsPanel::SetVariableByName("NoSuchOption", 1.0f));
  EXPECT_TRUE(OptionsPanel::SetVariableByName("BloodLossOnHit", 40.0f));
  EXPECT_EQ(OptionsPanel::BloodLossOnHit, 40);
  OptionsPanel::RestoreDefaultValues();
  EXPECT_EQ(OptionsPanel::KeyOf("HumanInitialBloodAmount"), "Options Panel HumanInitialBloodAmount");
}

TEST_F(OptionsTest, FirstRunWritesNothingAndClosingThePanelWritesEveryBoundOption) {
  Build({"ShowFramesPerSecond"}, {{"HumanInitialBloodAmount", true}, {"SoundsVolume", false}});
  Step();
  // Flushing forces out any pending write, so a missing file proves that start-up changed nothing
  // in the store, not merely that a write was still waiting.
  Prefs::FlushIfDirty();
  EXPECT_FALSE(std::filesystem::exists(File())) << "nothing is written on the first run";
  EXPECT_FLOAT_EQ(sliders["HumanInitialBloodAmount"]->value(), 5000) << "controls show the defaults";

  panel->gameObject()->SetActive(true);
  sliders["SoundsVolume"]->SetValue(-80);
  EXPECT_EQ(OptionsPanel::SoundsVolume, -80) << "a change acts at once";
  toggles["ShowFramesPerSecond"]->SetIsOn(true);
  EXPECT_TRUE(OptionsPanel::ShowFramesPerSecond);
  // The value labels are read only after a frame has run, while the option itself has already
  // changed inside SetValue.
  Step();
  // Volumes run from -80 to 20 and are shown shifted by 80, so -80 reads as 0%.
  EXPECT_EQ(valueLabels["SoundsVolume"]->text, "0%");
  EXPECT_EQ(valueLabels["HumanInitialBloodAmount"]->text, "5000 ml");
  panel->gameObject()->SetActive(false);
  Prefs::FlushIfDirty();
  ASSERT_TRUE(std::filesystem::exists(File()));
  EXPECT_EQ(Prefs::GetInt("Options Panel ShowFramesPerSecond"), 1);
  EXPECT_EQ(Prefs::GetFloat("Options Panel SoundsVolume"), -80);
  // This slider was never touched, yet closing stores it: saving covers every bound control, not
  // just the changed ones.
  EXPECT_EQ(Prefs::GetFloat("Options Panel HumanInitialBloodAmount"), 5000);
  EXPECT_FALSE(Prefs::HasKey("Options Panel BloodLossOnHit")) << "an option without a control is never written";
}

// A stored boolean of 2 loads as true, and the next save writes it as 1. An option without a
// control is neither loaded nor saved, so its stored 99 survives while the field keeps its default
// of 25.
TEST_F(OptionsTest, StoredValuesLoadAndABooleanTwoIsWrittenBackAsOne) {
  Prefs::SetInt("Options Panel RemoveStainsAutomatically", 0);
  Prefs::SetInt("Options Panel ShowFramesPerSecond", 2);
  Prefs::SetFloat("Options Panel StainRemovingDelay", 12.5f);
  Prefs::SetFloat("Options Panel BloodLossOnHit", 99);  // no control names it
  Build({"ShowFramesPerSecond", "RemoveStainsAutomatically"}, {{"StainRemovingDelay", false}});
  EXPECT_TRUE(OptionsPanel::ShowFramesPerSecond);
  EXPECT_FALSE(OptionsPanel::RemoveStainsAutomatically);
  EXPECT_EQ(OptionsPanel::StainRemovingDelay, 12.5f);
  EXPECT_TRUE(toggles["ShowFramesPerSecond"]->isOn());
  EXPECT_EQ(OptionsPanel::BloodLossOnHit, 25) << "not read without a control";
  // Opening and closing without an edit is enough to trigger a save.
  panel->gameObject()->SetActive(true);
  panel->gameObject()->SetActive(false);
  EXPECT_EQ(Prefs::GetInt("Options Panel ShowFramesPerSecond"), 1);
  EXPECT_EQ(Prefs::GetFloat("Options Panel BloodLossOnHit"), 99) << "and not changed";
}

TEST_F(OptionsTest, ResetStoresDefaultsAndRestoresTheInterfaceSize) {
  Prefs::SetFloat("Options Panel UISizeMultiplier", 1.5f);
  Build({"ShowFramesPerSecond"}, {{"UISizeMultiplier", false}, {"StainFromPerDropChance", false}});
  // The multiplier scales the reference resolution: 1920 x 1.5 = 2880 and 1080 x 1.5 = 1620.
  EXPECT_FLOAT_EQ(scaler->referenceResolution.x, 2880);
  EXPECT_FLOAT_EQ(scaler->referenceResolution.y, 1620);
  int changes = 0;
  sliders["StainFromPerDropChance"]->onValueChanged.AddListener([&](float) { ++changes; });
  // Moves the slider off its default of 10, so the reset has a real change to make. The counter is
  // then cleared, leaving only calls caused by the reset.
  sliders["StainFromPerDropChance"]->SetValue(50);
  changes = 0;
  panel->gameObject()->SetActive(true);
  panel->ResetToDefaults();
  EXPECT_EQ(changes, 0) << "controls show the defaults without their handlers running";
  EXPECT_FLOAT_EQ(sliders["StainFromPerDropChance"]->value(), 10);
  // Read while the panel is still open, so the reset must store the defaults itself and not wait
  // for closing.
  EXPECT_EQ(Prefs::GetFloat("Options Panel UISizeMultiplier"), 1);
  EXPECT_EQ(Prefs::GetFloat("Options Panel StainFromPerDropChance"), 10);
  EXPECT_EQ(Prefs::GetInt("Options Panel ShowFramesPerSecond"), 0);
  EXPECT_FLOAT_EQ(scaler->referenceResolution.x, 1920);
  EXPECT_FLOAT_EQ(scaler->referenceResolution.y, 1080);
}

TEST_F(OptionsTest, AControlNamingNoOptionOfItsKindIsReportedAndLeftOut) {
  // Capture starts before Build, since the bad names are reported during start-up.
  LogCapture log;
  // Covers three mismatches: a toggle naming a float option, a toggle naming no option, and a
  // slider naming a boolean one. Each is logged and removed from its group.
  Build({"StainFromPerDropChance", "Nonsense"}, {{"ShowFramesPerSecond", false}});
  EXPECT_TRUE(log.Contains("StainFromPerDropChance"));
  EXPECT_TRUE(log.Contains("Nonsense"));
  EXPECT_TRUE(log.Contains("ShowFramesPerSecond"));
  EXPECT_TRUE(panel->_togglesGroup.empty());
  EXPECT_TRUE(panel->_slidersGroup.empty());
}

TEST(OptionLabels, ValuesShowInTheirUnits) {
  struct Case { const char* name; float v; bool whole; const char* text; };
  // The text depends on both the option and the whole flag. A fraction of 0.05 becomes 5%, while a
  // whole 100 is already a percentage and stays 100%. StainFromPerDropChance holds a percentage
  // even when not whole, so 12.5 gives 12% and not 1250%. Volumes add 80 in either case.
  for (Case c : {Case{"SoundsVolume", -80, false, "0%"}, Case{"AmbientVolume", 0, false, "80%"},
                 Case{"SoundsVolume", 20, true, "100%"}, Case{"HumanInitialBloodAmount", 5000, true, "5000 ml"},
                 Case{"BloodLossPerSecondFromOpenWound", 2.5f, false, "2.50 ml"},
                 Case{"StainRemovingDelay", 0, false, "0.00 s"}, Case{"BodyPartMovementWhenGrabbed", 0.05f, false, "5%"},
                 Case{"UISizeMultiplier", 100, true, "100%"}, Case{"BodyPartsToughness", 100, true, "100"},
                 Case{"StainFromPerDropChance", 12.5f, false, "12%"}})
    EXPECT_EQ(OptionsPanel::ValueLabelText(c.name, c.v, c.whole), c.text) << c.name << " " << c.v;
}

// Walks the option table itself, so a newly added option is covered without editing this test.
TEST_F(OptionsTest, EveryOptionRoundTripsThroughTheStoreByItsKey) {
  std::vector<std::string> switches;
  std::vector<std::pair<std::string, bool>> values;
  for (const OptionsPanel::Option& o : OptionsPanel::All()) {
    if (o.type == OptionsPanel::Type::Bool) switches.push_back(o.name);
    else values.push_back({o.name, o.wholeNumbers});
  }
  Build(switches, values);
  // Each option away from its default, to a value its control allows.
  std::map<std::string, float> set;
  for (const OptionsPanel::Option& o : OptionsPanel::All()) {
    if (o.type == OptionsPanel::Type::Bool) {
      *o.boolValue = !o.boolDefault;
      continue;
    }
    EXPECT_TRUE(OptionsPanel::IsAllowed(o, o.floatDefault)) << o.name << ": the default lies in its own range";
    // Takes a point three eighths of the way up the range: 0 to 100 would give 37.5, rounded to 38
    // for a whole-number option shown as is. Whole-number options shown in another form keep the
    // fraction.
    float v = o.min + (o.max - o.min) * 0.375f;
    if (o.wholeNumbers && o.shown == OptionsPanel::Shown::AsIs) v = std::round(v);
    // If the chosen value equalled the default, the final comparison would pass even with nothing
    // stored.
    ASSERT_NE(v, o.floatDefault) << o.name;
    *o.floatValue = set[o.name] = v;
  }
  // The values were written straight to the fields, bypassing the controls, so opening and closing
  // the panel must carry them to the store unaltered.
  panel->gameObject()->SetActive(true);
  panel->gameObject()->SetActive(false);  // closing saves
  // With the fields back at their defaults, the values checked below can only have come from the
  // store.
  OptionsPanel::RestoreDefaultValues();
  panel->Load();
  for (const OptionsPanel::Option& o : OptionsPanel::All()) {
    ASSERT_TRUE(Prefs::HasKey("Options Panel " + std::string(o.name))) << o.name;
    if (o.type == OptionsPanel::Type::Bool) EXPECT_EQ(*o.boolValue, !o.boolDefault) << o.name;
    else EXPECT_EQ(*o.floatValue, set[o.name]) << o.name;
  }
}

TEST_F(OptionsTest, AStoredValueItsControlCannotShowIsReportedAndReplacedByTheDefault) {
  struct Case { const char* name; float stored; };
  const float inf = std::numeric_limits<float>::infinity();
  // Covers a value too small, NaN, both infinities, a negative amount and one far too large.
  const Case cases[] = {{"UISizeMultiplier", 0.001f},
                        {"StainFromPerDropChance", std::numeric_limits<float>::quiet_NaN()},
                        {"StainRemovingDelay", inf},
                        {"GarbageRemovingDelay", -inf},
                        {"BloodLossOnHit", -5},
                        {"HumanInitialBloodAmount", 1e9f}};
  std::vector<std::pair<std::string, bool>> values;
  for (const Case& c : cases) {
    Prefs::SetFloat("Options Panel " + std::string(c.name), c.stored);
    values.push_back({c.name, false});
  }
  Prefs::SetInt("Options Panel BodyPartsToughness", 7);  // the wrong type for a value
  Prefs::SetFloat("Options Panel SoundsVolume", -12.5f);  // fine: kept
  values.push_back({"BodyPartsToughness", true});
  values.push_back({"SoundsVolume", false});
  // The bad values are saved to disk first, so the text taken next contains them and can show
  // whether loading rewrites the file.
  Prefs::Save();
  const std::string before = FileText();

  LogCapture log;
  Build({}, values);
  for (const Case& c : cases) {
    EXPECT_EQ(OptionsPanel::GetFloatByName(c.name), OptionsPanel::Find(c.name)->floatDefault) << c.name;
    EXPECT_TRUE(log.Contains("Options Panel " + std::string(c.name))) << c.name << " is reported";
  }
  EXPECT_EQ(OptionsPanel::BodyPartsToughness, 100);
  EXPECT_TRUE(log.Contains("Options Panel BodyPartsToughness"));
  EXPECT_EQ(OptionsPanel::SoundsVolume, -12.5f) << "a good value next to bad ones still loads";
  // Had 0.001 been accepted, the reference height would have become 1080 x 0.001 = 1.08.
  EXPECT_FLOAT_EQ(scaler->referenceResolution.y, 1080) << "the interface keeps its normal size";
  Step();
  // Any write caused by replacing the bad values would reach the file here, so equal text shows
  // that loading leaves the store alone.
  Prefs::FlushIfDirty();
  EXPECT_EQ(FileText(), before) << "the file is left as it is until the next save";
}
