// InputField: a one-line text field with its own editor. Pressing it starts editing and
// puts the caret where it was pressed (a drag selects, a double press selects a word,
// Shift extends); pressing elsewhere, Enter, Escape or Tab ends it (Tab goes on to the
// next field). While editing: arrows, Home and End move the caret (Shift selects, Ctrl
// by words), Backspace and Delete remove a character as a player sees one (Ctrl: a
// word), Ctrl+A/C/X/V select all, copy, cut and paste through the UI system's clipboard,
// and an input method's composition shows underlined at the caret until it is committed.
// Each field keeps its own text, caret and selection. Each change raises onValueChanged
// with the text, the end of editing raises onEndEdit. characterLimit (0 = none) caps the
// number of characters (code points, not bytes).
//
// The text is drawn with the UI's fonts; a character they lack (emoji, CJK, anything
// past U+FFFF, which Dear ImGui's 16-bit glyph tables cannot hold) shows as an outlined
// box one character wide, and stays in the text as typed.
#pragma once
#include <string>

#include "platform/ui/selectable.h"
#include "platform/ui/text_edit.h"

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

  const std::string& text() const { return edit_.text(); }
  // Sets the text (cut to the limit; the caret goes to its end) and raises onValueChanged
  // when it changes.
  void SetText(const std::string& text);
  void SetTextWithoutNotify(const std::string& text);

  bool isFocused() const { return focused_; }
  // The caret and the selection (byte offsets into text()).
  const TextEdit& edit() const { return edit_; }
  // What an input method is composing into this field (not yet part of its text).
  const std::string& composition() const { return composition_; }

  void Draw(UiPainter& painter, const UiRect& rect) override;
  void OnDisable() override;

  // The text cut to at most `limit` UTF-8 characters (0 = no limit).
  static std::string Truncate(const std::string& text, int limit);

 private:
  friend class UiSystem;
  // What is drawn: the text with the composition at the caret, and where the caret is in it.
  std::string DisplayText(size_t* caret) const;
  // Raises onValueChanged when the text differs from `before`.
  void NotifyIfChanged(const std::string& before);

  TextEdit edit_;
  bool focused_ = false;
  std::string composition_;
  int compositionCaret_ = 0;  // in code points
  float scrollX_ = 0;         // screen pixels of text scrolled out on the left
  double caretShownAt_ = 0;   // the caret blinks from here (real time of the last edit)
};

}  // namespace ry
