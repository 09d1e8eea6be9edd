// Slows down, speeds up and pauses the game through the global time scale.
#pragma once
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"

#include <string>

class TimePanel : public ry::Component {
  RY_COMPONENT(TimePanel)
 public:
  ry::Ref<ry::GameObject> _pauseButton;    // shown while running
  ry::Ref<ry::GameObject> _unpauseButton;  // shown while paused
  ry::Ref<ry::Label> _speedLabel;          // the slider's value, "0.25×"; optional

  void ChangeTimeScale();
  void PauseOrUnpause();
  bool isPaused() const { return _isPaused; }
  ry::Slider* slider() const { return _slider.get(); }

  // What the speed label says for a slider value.
  static std::string SpeedText(float timeScale);

  void Awake() override;
  void Update() override;

 private:
  float _timeScaleBeforePause = 1;
  bool _isPaused = false;
  ry::Ref<ry::Slider> _slider;
};
