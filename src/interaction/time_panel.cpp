/*
 * Connects the slider and the pause buttons to the global time scale. While paused, the slider
 * changes only the remembered speed, which unpausing then puts in force.
 */
#include "interaction/time_panel.h"

#include <cstdio>

#include "platform/core/core.h"
#include "platform/ui/slider.h"

using namespace ry;

void TimePanel::Awake() {
  _slider = GetComponentInChildren<Slider>();
  // Takes over the current speed without raising the slider's change event.
  if (Slider* s = _slider.get()) s->SetValueWithoutNotify(Time::timeScale());
}

std::string TimePanel::SpeedText(float timeScale) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f\u00d7", static_cast<double>(timeScale));
  return buf;
}

// The speed the slider sets, which is the one in force while running.
void TimePanel::Update() {
  Slider* s = _slider.get();
  if (Label* l = _speedLabel.get(); l && s) l->text = SpeedText(s->value());
}

void TimePanel::ChangeTimeScale() {
  Slider* s = _slider.get();
  if (!s) return;
  // Moving the slider to 0.5 during a pause leaves time at 0; unpausing then runs at 0.5.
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
    // Has to be read before the scale is set to 0, or unpausing would restore 0.
    _timeScaleBeforePause = Time::timeScale();
    Time::SetTimeScale(0);
  }
}
