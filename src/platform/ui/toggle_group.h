// ToggleGroup: makes its toggles a radio group: turning one on turns the others off.
// Without allowSwitchOff, the toggle that is on cannot be turned off by the player
// (code still can).
#pragma once
#include <vector>

#include "platform/core/component.h"

namespace ry {

class Toggle;

class ToggleGroup : public Component {
  RY_COMPONENT(ToggleGroup)

 public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;  // the toggles that are on
  void SetAllTogglesOff(bool notify = true);
  const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void TurnOthersOff(Toggle* on, bool notify);
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace ry
