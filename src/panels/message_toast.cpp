/*
 * Show passes its text to the toast that woke last; Put restarts the countdown, and Update hides
 * the pill when it runs out.
 */
#include "panels/message_toast.h"

#include "platform/core/core.h"
#include "platform/ui/label.h"

using namespace ry;

void MessageToast::Show(const std::string& text) {
  Log::Info(text);
  if (MessageToast* t = _instance.get()) t->Put(text);
}

void MessageToast::Awake() { _instance = this; }

void MessageToast::OnDestroy() {
  // A toast that woke later may hold the slot by now.
  if (_instance.get() == this) _instance.Reset();
}

void MessageToast::Put(const std::string& text) {
  shown_ = text;
  left_ = _seconds;
  if (Label* l = _text.get()) l->text = text;
  if (GameObject* p = _pill.get()) p->SetActive(true);
}

void MessageToast::Update() {
  if (left_ <= 0) return;
  // Unscaled, so a message still expires while game time is stopped.
  left_ -= Time::unscaledDeltaTime();
  if (left_ > 0) return;
  shown_.clear();
  if (GameObject* p = _pill.get()) p->SetActive(false);
}
