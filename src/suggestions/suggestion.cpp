/*
 * Fills one row of the list, sizes it to its wrapped text and carries a vote from the press to the
 * server's answer. SetData writes the labels first, because the layout reads the text back from
 * them. A vote changes the row at once and starts a sequence that waits for the request, then
 * either shows the error in the panel or records the vote. That sequence and OnDisable share
 * voteRequest_.
 */
#include "suggestions/suggestion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "platform/core/core.h"
#include "platform/net/http.h"
#include "platform/ui/ui.h"
#include "suggestions/suggest_panel.h"
#include "suggestions/suggestion_box.h"

using namespace ry;

namespace {
// title() and description() return references, so a missing label needs a string that outlives the
// call.
const std::string kEmpty;

// Characters in UTF-8 text (continuation bytes do not count).
size_t Characters(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Lines a label of `fontSize` needs for `text` at `width`, measured generously (a DejaVu
// glyph is on average a little over half as wide as the font is high; wide scripts more).
int LinesFor(const std::string& text, float fontSize, float width) {
  // At the default width a title line holds 1080 / (32 * 0.62), about 54 characters, so 100
  // characters take two lines. The floor of 1 keeps a tiny width from inflating the count without
  // bound.
  float perLine = std::max(1.0f, width / (fontSize * 0.62f));
  int lines = 0;
  size_t start = 0;
  // The <= makes empty text, and the empty rest after a final line break, count as a line: "a\n"
  // gives 2.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    lines += std::max(1, static_cast<int>(std::ceil(static_cast<float>(Characters(line)) / perLine)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}
}  // namespace

namespace {
constexpr float kLineHeight = 1.3f, kPadding = 16, kMinRowHeight = 130;
float TitleHeight(const std::string& t, float width) {
  return LinesFor(t, Suggestion::kTitleSize, width) * Suggestion::kTitleSize * kLineHeight;
}
float DescriptionHeight(const std::string& d, float width) {
  return LinesFor(d, Suggestion::kDescriptionSize, width) * Suggestion::kDescriptionSize * kLineHeight;
}
}  // namespace

// The three paddings lie above, between and below the texts. One line of each gives 41.6 + 33.8 +
// 48 = 123.4, so the minimum of 130 applies; a second description line makes it 157.2.
float Suggestion::RowHeightFor(const std::string& title, const std::string& description, float width) {
  return std::max(kMinRowHeight, TitleHeight(title, width) + DescriptionHeight(description, width) + 3 * kPadding);
}

void Suggestion::FitToText() {
  auto place = [](Label* l, float y, float h, float w) {
    if (!l) return;
    if (auto* r = l->GetComponent<RectTransform>()) {
      r->SetAnchor({0, 1});
      r->pivot = {0, 1};
      r->anchoredPosition = {kPadding * 1.5f, -y};
      r->sizeDelta = {w, h};
    }
  };
  const std::string& t = title();
  const std::string& d = description();
  float titleH = TitleHeight(t, _textWidth);
  place(_title.get(), kPadding, titleH, _textWidth);
  place(_description.get(), kPadding * 2 + titleH, DescriptionHeight(d, _textWidth), _textWidth);
  if (auto* r = GetComponent<RectTransform>()) r->sizeDelta.y = RowHeightFor(t, d, _textWidth);
}

void Suggestion::Awake() {
  if (Button* up = _upvoteButton.get()) {
    up->onClick.RemoveAllListeners();
    up->onClick.AddListener([this] { Upvote(); });
  }
  if (Button* down = _downvoteButton.get()) {
    down->onClick.RemoveAllListeners();
    down->onClick.AddListener([this] { Downvote(); });
  }
}

void Suggestion::SetData(int id, const std::string& suggestion, const std::string& description, int score) {
  ID = id;
  Score = score;
  if (Label* l = _title.get()) l->text = suggestion;
  if (Label* l = _description.get()) l->text = description;
  if (Label* l = _score.get()) l->text = std::to_string(score);
  FitToText();
  // This only turns buttons off, so a row must arrive with both interactable if it is to take a
  // vote.
  if (SuggestionBox::HasVotedFor(id))
    for (Button* b : {_upvoteButton.get(), _downvoteButton.get()})
      if (b) b->interactable = false;
}

const std::string& Suggestion::title() const { return _title ? _title->text : kEmpty; }
const std::string& Suggestion::description() const { return _description ? _description->text : kEmpty; }

bool Suggestion::canVote() const {
  Button* up = _upvoteButton.get();
  Button* down = _downvoteButton.get();
  return up && down && up->interactable && down->interactable;
}

void Suggestion::OnDisable() {
  if (voteRequest_) voteRequest_->Abandon();  // its result is never applied
  voteRequest_.reset();
}

void Suggestion::Upvote() { Vote(+1); }
void Suggestion::Downvote() { Vote(-1); }

void Suggestion::Vote(int vote) {
  if (!canVote()) return;  // one vote per row and build
  if (Label* l = _score.get()) {
    // from_chars leaves shown untouched when the label holds no number, so Score is the fallback.
    // The wider type lets 2147483647 go up by one without overflow.
    long long shown = Score;
    std::from_chars(l->text.data(), l->text.data() + l->text.size(), shown);
    l->text = std::to_string(shown + vote);
  }
  // canVote() has already shown that both buttons exist. Turning them off before the request
  // starts blocks a second press during the wait.
  _upvoteButton->interactable = false;
  _downvoteButton->interactable = false;
  StartSequence(VoteSequence(vote));
}

Sequence Suggestion::VoteSequence(int vote) {
  // The local r keeps the request alive for the lines after the wait, when voteRequest_ has
  // already been reset.
  std::shared_ptr<HttpRequest> r = SuggestionBox::Send(SuggestionBox::VoteUrl(ID, vote));
  voteRequest_ = r;
  // A named awaiter: g++ 12 destroys a capturing lambda made inside a co_await expression twice.
  Awaiter answered = WaitUntil([r] { return r->done(); });
  co_await answered;
  voteRequest_.reset();
  SuggestionBox::LogResult(*r);
  if (r->failed()) {
    if (SuggestPanel* panel = _suggestPanel.get()) panel->ShowErrorPanel(r->error());
    co_return;
  }
  SuggestionBox::RememberVote(ID);
}
