// InputField: a one-line text field. Pressing it starts editing (a caret, typing from
// the keyboard through Dear ImGui's text input); pressing elsewhere, Enter or Escape ends
// it. Each change raises onValueChanged with the text, the end of editing raises
// onEndEdit. characterLimit (0 = none) caps the number of characters (not bytes).
#pragma once
#include <string>

#include "platform/ui/selectable.h"

namespace ry {

class InputField : public Selectable {
  RY_COMPONENT(InputField)

 public:
  InputField();

  std::string placeholder;
  int characterLimit = 0;
  float fontSize;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Sets the text (cut to the limit) and raises onValueChanged when it changes.
  void SetText(const std::string& text);
  void SetTextWithoutNotify(const std::string& text);

  bool isFocused() const { return focused_; }

  void Draw(UiPainter& painter, const UiRect& rect) override;
  void OnDisable() override;

  // The text cut to at most `limit` UTF-8 characters (0 = no limit).
  static std::string Truncate(const std::string& text, int limit);

 private:
  friend class UiSystem;
  std::string text_;
  bool focused_ = false;
};

}  // namespace ry
