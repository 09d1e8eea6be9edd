// A small message at the bottom of the screen that says what happened when nothing visible
// would (a web page that could not be opened), and fades after a few seconds.
#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace ry {
class Label;
}

class MessageToast : public ry::Component {
  RY_COMPONENT(MessageToast)
 public:
  ry::Ref<ry::GameObject> _pill;  // shown while a message is up
  ry::Ref<ry::Label> _text;
  float _seconds = 5;             // real seconds a message stays

  // Shows `text` on the scene's toast (and logs it); only logs when there is none.
  static void Show(const std::string& text);
  static MessageToast* Instance() { return _instance.get(); }
  const std::string& shownText() const { return shown_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Put(const std::string& text);
  std::string shown_;
  float left_ = 0;
  static inline ry::Ref<MessageToast> _instance;
};
