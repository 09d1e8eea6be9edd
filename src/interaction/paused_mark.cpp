/*
 * Switches the mark only when its active state disagrees with the stopped clock.
 */
#include "interaction/paused_mark.h"

#include "platform/core/core.h"

using namespace ry;

void PausedMark::Update() {
  GameObject* mark = _mark.get();
  if (!mark) return;
  const bool stopped = Time::timeScale() == 0;
  if (mark->activeSelf() != stopped) mark->SetActive(stopped);
}
