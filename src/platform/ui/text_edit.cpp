/*
 * Edits one line of UTF-8 text held as bytes, with a caret and an anchor that are byte offsets;
 * the selection is the span between them. The helpers decode and clean text and find where
 * characters, as a reader sees them, and words begin and end. The editor moves and deletes by
 * those boundaries rather than by bytes. New text is sanitized before it is stored, then cut to a
 * limit counted in code points without splitting a character. Edits bring caret and anchor
 * together, while extending moves leave the anchor behind.
 */
#include "platform/ui/text_edit.h"

#include <algorithm>
#include <vector>

namespace ry {

namespace utf8 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kZeroWidthJoiner = 0x200D;

bool InRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// Code points that belong to the character before them.
bool Extends(char32_t c) {
  return InRange(c, 0x0300, 0x036F) ||    // combining diacritical marks
         InRange(c, 0x0483, 0x0489) ||    // Cyrillic combining marks
         InRange(c, 0x0591, 0x05BD) ||    // Hebrew points
         InRange(c, 0x064B, 0x065F) ||    // Arabic vowel marks
         InRange(c, 0x1AB0, 0x1AFF) || InRange(c, 0x1DC0, 0x1DFF) ||
         InRange(c, 0x20D0, 0x20FF) ||    // combining marks for symbols (the keycap U+20E3)
         InRange(c, 0x3099, 0x309A) ||    // kana voicing marks
         InRange(c, 0xFE00, 0xFE0F) ||    // variation selectors (text or emoji look)
         InRange(c, 0xFE20, 0xFE2F) ||    // combining half marks
         InRange(c, 0x1F3FB, 0x1F3FF) ||  // skin tones
         InRange(c, 0xE0020, 0xE007F) ||  // tags (subdivision flags)
         InRange(c, 0xE0100, 0xE01EF);    // more variation selectors
}

// Two of these in a row make one flag.
bool IsRegionalIndicator(char32_t c) { return InRange(c, 0x1F1E6, 0x1F1FF); }

bool IsWordCharacter(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  // Past ASCII everything else counts as part of a word, so accented letters, CJK and emoji do,
  // and a run of CJK text is one word.
  return c != 0x00A0 && c != 0x3000 && !InRange(c, 0x2000, 0x206F);  // spaces and general punctuation
}

// Every character boundary of `s`, from 0 to its size.
std::vector<size_t> Boundaries(std::string_view s) {
  // Starts with 0 even for empty text, so the list is never empty.
  std::vector<size_t> out{0};
  for (size_t i = 0; i < s.size();) out.push_back(i = NextCharacter(s, i));
  return out;
}

}  // namespace

// Every failure gives a length of 1, so a loop that steps by it moves on and a broken byte turns
// into one replacement character. `length` must not be null. The bytes C3 A9 give 3 from the lead
// and 0x29 from the next, together 0xE9.
char32_t Decode(std::string_view s, size_t i, size_t* length) {
  *length = 1;
  if (i >= s.size()) return 0;
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char lead = b(0);
  if (lead < 0x80) return lead;
  size_t n;
  // `min` is the smallest value that needs this many bytes: C0 AF would decode to 0x2F, which fits
  // in one byte, and is refused.
  char32_t cp, min;
  if ((lead & 0xE0) == 0xC0) n = 2, cp = lead & 0x1F, min = 0x80;
  else if ((lead & 0xF0) == 0xE0) n = 3, cp = lead & 0x0F, min = 0x800;
  else if ((lead & 0xF8) == 0xF0) n = 4, cp = lead & 0x07, min = 0x10000;
  else return kReplacement;
  if (i + n > s.size()) return kReplacement;
  for (size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  // Overlong forms, UTF-16 surrogates and values past Unicode are not characters.
  if (cp < min || cp > 0x10FFFF || InRange(cp, 0xD800, 0xDFFF)) return kReplacement;
  *length = n;
  return cp;
}

// The lead byte tells the length and each later byte carries six bits: 0x20AC becomes E2 82 AC.
// The range is not checked, so `cp` must be a value such as Decode returns.
void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

size_t CountCodePoints(std::string_view s) {
  size_t count = 0;
  // Counts the bytes that do not continue a sequence, which equals the number of code points in
  // valid text.
  for (unsigned char c : s) count += (c & 0xC0) != 0x80;
  return count;
}

std::string Sanitize(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0, n = 0; i < s.size(); i += n) {
    char32_t c = Decode(s, i, &n);
    // Skips only the CR; the LF after it then becomes the space, so a CR LF between two words
    // leaves one space.
    if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;  // CR LF is one break
    if (c == '\n' || c == '\r' || c == '\t' || c == 0x2028 || c == 0x2029) c = ' ';
    // Comes after the line above has turned tabs and breaks into spaces, so only the remaining
    // control characters are dropped.
    if (c < 0x20 || InRange(c, 0x7F, 0x9F)) continue;
    Append(out, c);
  }
  return out;
}

// Expects `i` to be a character boundary; from the middle of a flag or an emoji sequence it would
// group the rest differently. A thumb with a skin tone, four bytes each, is one step of eight.
size_t NextCharacter(std::string_view s, size_t i) {
  if (i >= s.size()) return s.size();
  size_t n;
  char32_t c = Decode(s, i, &n);
  size_t j = i + n;
  // Takes at most one partner, so four indicators in a row are two flags.
  if (IsRegionalIndicator(c) && j < s.size() && IsRegionalIndicator(Decode(s, j, &n))) j += n;
  while (j < s.size()) {
    char32_t next = Decode(s, j, &n);
    if (Extends(next)) {
      j += n;
    } else if (next == kZeroWidthJoiner) {
      j += n;
      if (j < s.size()) {
        // Only the length is wanted: whatever follows a joiner belongs to this character.
        Decode(s, j, &n);  // the joined code point (an emoji sequence)
        j += n;
      }
    } else {
      break;
    }
  }
  return j;
}

// Walks from the start, because grouping can only be worked out forwards: whether an indicator
// opens or closes a flag depends on those before it. The cost grows with the length of the text.
size_t PreviousCharacter(std::string_view s, size_t i) {
  size_t last = 0;
  for (size_t b = 0; b < s.size() && b < i; b = NextCharacter(s, b)) last = b;
  return last;
}

// Skips any gap, then the word: in "ab, cd" it goes from 0 to 2, and from 2 to 6.
size_t NextWordEnd(std::string_view s, size_t i) {
  size_t n;
  while (i < s.size() && !IsWordCharacter(Decode(s, i, &n))) i = NextCharacter(s, i);
  while (i < s.size() && IsWordCharacter(Decode(s, i, &n))) i = NextCharacter(s, i);
  return i;
}

size_t PreviousWordStart(std::string_view s, size_t i) {
  std::vector<size_t> b = Boundaries(s);
  // The first boundary at or after `i`. From 6 in "ab, cd" the loops step back over "d" and "c"
  // and stop at 4. wordBefore reads the entry before `k`, so `k` must be tested against 0 first.
  auto k = static_cast<size_t>(std::lower_bound(b.begin(), b.end(), i) - b.begin());
  size_t n;
  const auto wordBefore = [&](size_t at) { return IsWordCharacter(Decode(s, b[at - 1], &n)); };
  while (k > 0 && !wordBefore(k)) --k;
  while (k > 0 && wordBefore(k)) --k;
  return b[k];
}

}  // namespace utf8

namespace {

// The longest run of whole characters of `s` within `room` code points.
std::string_view FitCharacters(std::string_view s, size_t room) {
  size_t end = 0, used = 0;
  while (end < s.size()) {
    size_t next = utf8::NextCharacter(s, end);
    used += utf8::CountCodePoints(s.substr(end, next - end));
    // A letter with a separate accent uses two code points; with room for one, both are left out
    // rather than the accent alone.
    if (used > room) break;
    end = next;
  }
  return s.substr(0, end);
}

}  // namespace

std::pair<size_t, size_t> TextEdit::selection() const { return {std::min(caret_, anchor_), std::max(caret_, anchor_)}; }

std::string TextEdit::selectedText() const {
  auto [b, e] = selection();
  return text_.substr(b, e - b);
}

void TextEdit::SetText(std::string_view text, int limit) {
  std::string clean = utf8::Sanitize(text);
  // `clean` is a separate string, so `text` may be a view into text_ itself.
  text_ = limit > 0 ? std::string(FitCharacters(clean, static_cast<size_t>(limit))) : clean;
  caret_ = anchor_ = text_.size();
}

bool TextEdit::Insert(std::string_view typed, int limit) {
  std::string clean = utf8::Sanitize(typed);
  std::string_view add = clean;
  auto [b, e] = selection();
  if (limit > 0) {
    // The selection is about to go, so its code points do not count: with a limit of 5 and 2 of 5
    // selected, there is room for 2. The test below keeps the unsigned subtraction from wrapping
    // when the text is already over the limit.
    size_t kept = utf8::CountCodePoints(text_) - utf8::CountCodePoints(std::string_view(text_).substr(b, e - b));
    size_t room = kept < static_cast<size_t>(limit) ? static_cast<size_t>(limit) - kept : 0;
    add = FitCharacters(add, room);
  }
  // With a selection, even an empty insertion goes on, removes the selection and reports a change.
  if (add.empty() && b == e) return false;
  text_.replace(b, e - b, add);
  caret_ = anchor_ = b + add.size();
  return true;
}

bool TextEdit::DeleteSelection() {
  if (!hasSelection()) return false;
  auto [b, e] = selection();
  text_.erase(b, e - b);
  caret_ = anchor_ = b;
  return true;
}

bool TextEdit::Backspace(bool word) {
  // A selection is removed alone, whether or not a whole word was asked for.
  if (DeleteSelection()) return true;
  if (caret_ == 0) return false;
  size_t from = word ? utf8::PreviousWordStart(text_, caret_) : utf8::PreviousCharacter(text_, caret_);
  text_.erase(from, caret_ - from);
  caret_ = anchor_ = from;
  return true;
}

bool TextEdit::Delete(bool word) {
  if (DeleteSelection()) return true;
  if (caret_ >= text_.size()) return false;
  size_t to = word ? utf8::NextWordEnd(text_, caret_) : utf8::NextCharacter(text_, caret_);
  text_.erase(caret_, to - caret_);
  anchor_ = caret_;
  return true;
}

void TextEdit::Move(Motion m, bool extend) {
  // A plain left or right step only collapses the selection to that edge; the other motions start
  // from the caret.
  if (!extend && hasSelection() && (m == Motion::Left || m == Motion::Right)) {
    auto [b, e] = selection();
    caret_ = anchor_ = m == Motion::Left ? b : e;
    return;
  }
  switch (m) {
    case Motion::Left: caret_ = utf8::PreviousCharacter(text_, caret_); break;
    case Motion::Right: caret_ = utf8::NextCharacter(text_, caret_); break;
    case Motion::WordLeft: caret_ = utf8::PreviousWordStart(text_, caret_); break;
    case Motion::WordRight: caret_ = utf8::NextWordEnd(text_, caret_); break;
    case Motion::Home: caret_ = 0; break;
    case Motion::End: caret_ = text_.size(); break;
  }
  if (!extend) anchor_ = caret_;
}

// Rounds down to a character boundary, so an offset inside a two-byte letter gives its first byte.
// Offsets past the end give the end.
size_t TextEdit::Snap(size_t byte) const {
  if (byte >= text_.size()) return text_.size();
  size_t b = 0;
  for (size_t next; (next = utf8::NextCharacter(text_, b)) <= byte && next < text_.size();) b = next;
  return b;
}

void TextEdit::SetCaret(size_t byte, bool extend) {
  caret_ = Snap(byte);
  if (!extend) anchor_ = caret_;
}

void TextEdit::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
}

void TextEdit::SelectWordAt(size_t byte) {
  size_t at = Snap(byte);
  // Finding the end first makes a press on a gap select the word after it: byte 2 in "ab, cd"
  // selects "cd". With no word after it, the selection runs from the start of the last word to the
  // end of the text.
  size_t end = utf8::NextWordEnd(text_, at);
  anchor_ = utf8::PreviousWordStart(text_, end);
  caret_ = end;
}

}  // namespace ry
