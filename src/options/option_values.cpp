/*
 * Expands the option table into a list of rows that point at the static values, and does all
 * lookup, reset and range work through those rows. Reading or writing through a row therefore
 * touches the same variable that game code reads directly. Nothing here stores values to disk.
 */
#include "options/option_values.h"

#include <algorithm>
#include <cmath>

const std::vector<OptionValues::Option>& OptionValues::All() {
// A switch fills the value columns with placeholders (null pointer, range 0 to 1), so check the
// type before using either pointer.
#define RY_SWITCH_ROW(name, def, label) \
  Option{#name, Type::Bool, &name, nullptr, def, 0, 0, 1, true, Shown::AsIs, label, ""},
#define RY_VALUE_ROW(name, def, min, max, whole, shown, label, unit) \
  Option{#name, Type::Float, nullptr, &name, false, def, min, max, whole, Shown::shown, label, unit},
  // Built once, on the first call, so the Option pointers that Find hands out stay valid while the
  // program runs.
  static const std::vector<Option> all = {RY_OPTION_TABLE(RY_SWITCH_ROW, RY_VALUE_ROW)};
#undef RY_SWITCH_ROW
#undef RY_VALUE_ROW
  return all;
}

const OptionValues::Option* OptionValues::Find(const std::string& name) {
  for (const Option& o : All())
    if (name == o.name) return &o;
  return nullptr;
}

std::optional<bool> OptionValues::GetBoolByName(const std::string& name) {
  const Option* o = Find(name);
  if (!o || o->type != Type::Bool) return std::nullopt;
  return *o->boolValue;
}

std::optional<float> OptionValues::GetFloatByName(const std::string& name) {
  const Option* o = Find(name);
  if (!o || o->type != Type::Float) return std::nullopt;
  return *o->floatValue;
}

bool OptionValues::SetVariableByName(const std::string& name, bool value) {
  const Option* o = Find(name);
  if (!o || o->type != Type::Bool) return false;
  *o->boolValue = value;
  return true;
}

// The range is not checked here; IsAllowed is a separate step. An int or double argument is
// ambiguous between the two overloads, so pass a bool or a float.
bool OptionValues::SetVariableByName(const std::string& name, float value) {
  const Option* o = Find(name);
  if (!o || o->type != Type::Float) return false;
  *o->floatValue = value;
  return true;
}

void OptionValues::RestoreDefaultValues() {
  for (const Option& o : All()) {
    if (o.type == Type::Bool) *o.boolValue = o.boolDefault;
    else *o.floatValue = o.floatDefault;
  }
}

bool OptionValues::IsAllowed(const Option& o, float value) {
  // Needed for infinities and NaN alike, before any range arithmetic.
  if (!std::isfinite(value)) return false;
  // A hair of slack: the ends of a range shown as a reciprocal come back a rounding off.
  const float slack = 1e-5f * std::max(1.0f, std::max(std::fabs(o.min), std::fabs(o.max)));
  // For a range of 0 to 100 the slack is 0.001, so 100.0005 passes and 100.01 does not.
  return value >= o.min - slack && value <= o.max + slack;
}

// Only the interface size is converted, and zero is passed through to avoid dividing by it.
// Volumes and fractions stay in stored units here; their percentages are worked out when the label
// text is made.
float OptionValues::ToShown(const Option& o, float value) {
  return o.shown == Shown::InterfaceSizePercent && value != 0 ? 100 / value : value;
}

// The reciprocal undoes itself: a stored 2 shows as 50, and 50 comes back as 2.
float OptionValues::FromShown(const Option& o, float shown) {
  return o.shown == Shown::InterfaceSizePercent && shown != 0 ? 100 / shown : shown;
}

// A reciprocal turns the range around.
float OptionValues::ShownMin(const Option& o) {
  // The largest multiplier, 2, gives the smallest size shown, 50.
  return o.shown == Shown::InterfaceSizePercent ? ToShown(o, o.max) : o.min;
}
float OptionValues::ShownMax(const Option& o) {
  // The smallest multiplier, 100/130, gives the largest size shown, 130.
  return o.shown == Shown::InterfaceSizePercent ? ToShown(o, o.min) : o.max;
}
