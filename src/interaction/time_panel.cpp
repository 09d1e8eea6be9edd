#include "interaction/time_panel.h"

#include "platform/core/core.h"
#include "platform/ui/slider.h"

using namespace ry;

void TimePanel::Awake() {
  _slider = GetComponentInChildren<Slider>();
  if (Slider* s = _slider.get()) s->SetValueWithoutNotify(Time::timeScale());
}

void TimePanel::ChangeTimeScale() {
  Slider* s = _slider.get();
  if (!s) return;
  if (_isPaused) _timeScaleBeforePause = s->value();
  else Time::SetTimeScale(s->value());
}

void TimePanel::PauseOrUnpause() {
  GameObject* pause = _pauseButton.get();
  GameObject* unpause = _unpauseButton.get();
  if (_isPaused) {
    if (pause) pause->SetActive(true);
    if (unpause) unpause->SetActive(false);
    _isPaused = false;
    Time::SetTimeScale(_timeScaleBeforePause);
  } else {
    if (pause) pause->SetActive(false);
    if (unpause) unpause->SetActive(true);
    _isPaused = true;
    _timeScaleBeforePause = Time::timeScale();
    Time::SetTimeScale(0);
  }
}
