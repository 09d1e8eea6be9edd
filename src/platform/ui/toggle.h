// Toggle: an on/off control. A click flips it (while interactable) and raises
// onValueChanged with the new value. It draws a switch at the left of its rectangle
// (a track that lights up in the accent colour with the knob to the right when on)
// unless drawSwitch is off; `graphic`, when set, is shown only while the toggle is on.
#pragma once
#include "platform/ui/selectable.h"

namespace ry {

class ToggleGroup;

class Toggle : public Selectable {
  RY_COMPONENT(Toggle)

 public:
  UiEvent<bool> onValueChanged;
  bool drawSwitch = true;
  Ref<GameObject> graphic;

  bool isOn() const { return isOn_; }
  // Sets the value and raises onValueChanged when it changes; in a group, turning on
  // turns the others off (each raising its own event).
  void SetIsOn(bool on);
  // The same without raising any event (showing a stored value).
  void SetIsOnWithoutNotify(bool on);

  ToggleGroup* group() const;
  void SetGroup(ToggleGroup* group);

  // A click by the player: flips, except the last toggle on in a group that does not
  // allow switching off.
  void OnClicked();

  void Draw(UiPainter& painter, const UiRect& rect) override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

}  // namespace ry
