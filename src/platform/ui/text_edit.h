// TextEdit: the editing state of one single-line text field (its text, caret and
// selection), and the UTF-8 steps it is built on. Positions are byte offsets into the
// UTF-8 text and always lie on a character boundary.
//
// A "character" here is what a player sees as one: a code point with the combining
// marks, variation selectors and emoji modifiers that follow it, an emoji joined by
// zero-width joiners, or a pair of regional indicators (a flag). The caret, Backspace and
// Delete step by those; the character limit counts code points, as the server does.
// Scripts whose clusters need the full Unicode tables (Indic vowel signs, Hangul jamo)
// step by code point, which never splits one.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace ry {

namespace utf8 {

// The code point at `i` and the length of its sequence; an invalid byte reads as
// U+FFFD of length 1.
char32_t Decode(std::string_view s, size_t i, size_t* length);
void Append(std::string& out, char32_t cp);
size_t CountCodePoints(std::string_view s);
// Well-formed UTF-8 for what a player typed or pasted: invalid bytes become U+FFFD;
// control characters go, except that line breaks and tabs become spaces (a field holds
// one line).
std::string Sanitize(std::string_view s);
// The boundaries of user-perceived characters around `i` (see above).
size_t NextCharacter(std::string_view s, size_t i);
size_t PreviousCharacter(std::string_view s, size_t i);
// Word boundaries for Ctrl+arrows and double clicks: a word is a run of letters and
// digits (anything that is not a space or ASCII punctuation).
size_t NextWordEnd(std::string_view s, size_t i);
size_t PreviousWordStart(std::string_view s, size_t i);

}  // namespace utf8

class TextEdit {
 public:
  const std::string& text() const { return text_; }
  size_t caret() const { return caret_; }
  size_t anchor() const { return anchor_; }
  bool hasSelection() const { return caret_ != anchor_; }
  // [begin, end) of the selection in bytes.
  std::pair<size_t, size_t> selection() const;
  std::string selectedText() const;

  // Replaces the text (made well formed, cut to `limit` code points, 0 = none); the caret
  // goes to the end.
  void SetText(std::string_view text, int limit);
  // Types or pastes at the caret over the selection; only as many code points as the
  // limit leaves room for go in. Returns whether the text changed.
  bool Insert(std::string_view utf8, int limit);
  // Deletes the selection, else the character (or with `word`, the word) before / after
  // the caret. Return whether the text changed.
  bool Backspace(bool word);
  bool Delete(bool word);
  bool DeleteSelection();

  enum class Motion { Left, Right, WordLeft, WordRight, Home, End };
  // Moves the caret; `extend` keeps the anchor (Shift). Left and Right without `extend`
  // collapse a selection to its edge.
  void Move(Motion m, bool extend);
  // Puts the caret at `byte` (snapped to the character boundary at or before it).
  void SetCaret(size_t byte, bool extend);
  void SelectAll();
  void SelectWordAt(size_t byte);

 private:
  size_t Snap(size_t byte) const;

  std::string text_;
  size_t caret_ = 0, anchor_ = 0;
};

}  // namespace ry
