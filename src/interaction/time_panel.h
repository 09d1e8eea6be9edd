// Slows down, speeds up and pauses the game through the global time scale.
#pragma once
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/slider.h"

class TimePanel : public ry::Component {
  RY_COMPONENT(TimePanel)
 public:
  ry::Ref<ry::GameObject> _pauseButton;    // shown while running
  ry::Ref<ry::GameObject> _unpauseButton;  // shown while paused

  void ChangeTimeScale();
  void PauseOrUnpause();
  bool isPaused() const { return _isPaused; }
  ry::Slider* slider() const { return _slider.get(); }

  void Awake() override;

 private:
  float _timeScaleBeforePause = 1;
  bool _isPaused = false;
  ry::Ref<ry::Slider> _slider;
};
