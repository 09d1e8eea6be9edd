// The single-line editor under every text field: what one step of the caret, Backspace
// and Delete takes, what typing and pasting let in, and the character limit.
#include <gtest/gtest.h>

#include "platform/ui/text_edit.h"

using namespace ry;

namespace {

struct Character {
  const char* name;
  std::string text;  // one character as a player sees it
};

const Character kCharacters[] = {
    {"ASCII letter", "a"},
    {"Latin-1 letter", "é"},
    {"base and combining acute", "e\u0301"},
    {"base and two combining marks", "a\u0323\u0302"},
    {"CJK ideograph", "漢"},
    {"emoji past U+FFFF", "😀"},
    {"musical symbol past U+FFFF", "𝄞"},
    {"emoji with skin tone", "👍🏽"},
    {"emoji with variation selector", "❤️"},
    {"keycap", "1\uFE0F\u20E3"},
    {"family joined by ZWJ", "👨\u200D👩\u200D👧"},
    {"flag", "🇫🇷"},
};

TEST(TextEdit, CaretBackspaceAndDeleteStepOverWholeCharacters) {
  for (const Character& c : kCharacters) {
    SCOPED_TRACE(c.name);
    TextEdit e;
    const std::string text = "x" + c.text + "y";
    e.SetText(text, 0);
    e.Move(TextEdit::Motion::Left, false);  // before y
    e.Move(TextEdit::Motion::Left, false);  // before the character
    EXPECT_EQ(e.caret(), 1u);
    e.Move(TextEdit::Motion::Right, true);  // Shift+Right selects it whole
    EXPECT_EQ(e.selectedText(), c.text);
    e.Move(TextEdit::Motion::Right, false);  // collapses to the selection's end
    EXPECT_EQ(e.caret(), 1 + c.text.size());
    EXPECT_FALSE(e.hasSelection());

    EXPECT_TRUE(e.Backspace(false));
    EXPECT_EQ(e.text(), "xy");
    e.SetText(text, 0);
    e.SetCaret(1, false);
    EXPECT_TRUE(e.Delete(false));
    EXPECT_EQ(e.text(), "xy");
    // A click inside the character's bytes lands on its start.
    e.SetText(text, 0);
    e.SetCaret(1 + c.text.size() / 2, false);
    EXPECT_EQ(e.caret(), 1u);
  }
}

TEST(TextEdit, WordsHomeEndAndSelection) {
  TextEdit e;
  e.SetText("Spear, saw 🎉 hammer", 0);
  e.Move(TextEdit::Motion::WordLeft, false);
  EXPECT_EQ(e.text().substr(e.caret()), "hammer");
  e.Move(TextEdit::Motion::WordLeft, true);
  EXPECT_EQ(e.selectedText(), "🎉 ");  // an emoji counts as a word of its own
  EXPECT_TRUE(e.Backspace(false));     // a selection goes whole
  EXPECT_EQ(e.text(), "Spear, saw hammer");
  EXPECT_TRUE(e.Backspace(true));  // Ctrl+Backspace: the space and the word before the caret
  EXPECT_EQ(e.text(), "Spear, hammer");
  e.Move(TextEdit::Motion::Home, false);
  e.Move(TextEdit::Motion::WordRight, true);
  EXPECT_EQ(e.selectedText(), "Spear");
  e.Move(TextEdit::Motion::End, true);
  EXPECT_EQ(e.selectedText(), "Spear, hammer");
  e.SelectWordAt(2);
  EXPECT_EQ(e.selectedText(), "Spear");
  e.SelectAll();
  EXPECT_TRUE(e.Insert("🙂", 0));  // typing replaces the selection
  EXPECT_EQ(e.text(), "🙂");
  EXPECT_TRUE(e.Backspace(false));
  EXPECT_FALSE(e.Backspace(false));  // nothing left to delete
  EXPECT_FALSE(e.Delete(false));
}

TEST(TextEdit, TypedAndPastedTextIsWellFormedAndOnOneLine) {
  struct Case {
    const char* name;
    std::string typed, kept;
  } cases[] = {
      {"plain", "Boats", "Boats"},
      {"every plane", "é漢😀𝄞", "é漢😀𝄞"},
      {"line breaks and tabs become spaces", "one\r\ntwo\nthree\tfour\u2028five", "one two three four five"},
      {"other control characters go", std::string("a\x01\x7f") + "\u0085b" + std::string(1, '\0') + "c", "abc"},
      {"stray bytes become U+FFFD", "a\xff\xc3(b\xed\xa0\x80", "a\uFFFD\uFFFD(b\uFFFD\uFFFD\uFFFD"},
      {"overlong and cut-short sequences", "\xc0\xaf!\xf0\x9f\x98", "\uFFFD\uFFFD!\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextEdit e;
    EXPECT_EQ(e.Insert(c.typed, 0), !c.kept.empty());
    EXPECT_EQ(e.text(), c.kept);
    EXPECT_EQ(e.caret(), c.kept.size());
  }
}

TEST(TextEdit, TheLimitCountsCodePointsAndKeepsWholeCharacters) {
  TextEdit e;
  e.SetText("abcdefgh", 5);
  EXPECT_EQ(e.text(), "abcde");
  e.SetCaret(2, false);
  EXPECT_FALSE(e.Insert("X", 5));  // full: typing in the middle changes nothing
  EXPECT_EQ(e.text(), "abcde");
  e.Move(TextEdit::Motion::Right, true);  // "c" selected: room for one
  EXPECT_TRUE(e.Insert("😀😀", 5));
  EXPECT_EQ(e.text(), "ab😀de");
  e.SetText("abc", 5);
  EXPECT_TRUE(e.Insert("e\u0301f", 5));  // e + combining mark is two code points, and fits
  EXPECT_EQ(e.text(), "abce\u0301");
  e.SetText("abcd", 5);
  EXPECT_FALSE(e.Insert("👍🏽", 5));  // two code points, one free: the skin tone is not split off
  EXPECT_EQ(e.text(), "abcd");
}

}  // namespace
