/*
 * Fetches ideas from a server, turns them into rows and shows them page by page, and sends the
 * player's own ideas. Rebuild is the way into a list build: showing the panel, pressing a page
 * button and a successful submission go through it. It raises buildGeneration_, and a build that
 * waits for its answer compares the number it was started with and leaves once the two differ.
 * listRequest_ and submitRequest_ hold the requests in flight so that OnDisable can abandon them.
 * _currentPage outlives a build and is fitted to the new page count; Search only switches rows
 * that are already built.
 */
#include "suggestions/suggest_panel.h"

#include <algorithm>

#include "platform/core/core.h"
#include "platform/net/http.h"
#include "platform/ui/text_edit.h"
#include "platform/ui/ui.h"
#include "suggestions/suggestion.h"
#include "suggestions/suggestion_box.h"

using namespace ry;

namespace {

constexpr Color kCurrentPageColor{1, 1, 1, 1};
constexpr Color kOtherPageColor{0.3f, 0.3f, 0.3f, 1};

// Decodes one UTF-8 character at `i` (advancing it); a broken byte reads as itself.
// `raw` tells a byte that is not part of a whole character (kept as it is).
char32_t NextCodePoint(const std::string& s, size_t& i, bool& raw) {
  raw = false;
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // The first byte tells how many bytes follow, and the mask keeps its payload bits. For 0xC3
  // 0x89, extra is 1 and the mask 0x1F, so cp goes from 3 to (3 << 6) | 9 = 0xC9.
  const size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  char32_t cp = c & (0x3F >> extra);
  // The last byte must lie inside the string, so a character cut off at the end counts as broken
  // and the loop reads nothing past it.
  bool whole = extra > 0 && i + extra < s.size();
  for (size_t k = 1; whole && k <= extra; ++k) {
    unsigned char b = static_cast<unsigned char>(s[i + k]);
    whole = (b & 0xC0) == 0x80;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (!whole) {
    // Stepping over one byte only lets decoding start afresh at the next one, which may begin a
    // good character.
    ++i;
    raw = c >= 0x80;
    return c;
  }
  i += extra + 1;
  return cp;
}

char32_t LowerCodePoint(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;                    // Latin-1 capitals
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149) {  // Latin Extended-A pairs
    // In these two runs the capital has the odd number, as 0x141 becoming 0x142; elsewhere the
    // even number is taken as the capital, as 0x104 becoming 0x105.
    bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddPairs ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
    return c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek capitals
  if (c >= 0x410 && c <= 0x42F) return c + 32;                 // Cyrillic capitals
  if (c >= 0x400 && c <= 0x40F) return c + 80;                 // Cyrillic Ѐ to Џ
  return c;
}

}  // namespace

std::string SuggestPanel::ToLower(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool raw = false;
    char32_t c = NextCodePoint(text, i, raw);
    // A stray byte is copied as a byte; utf8::Append would encode its value as a character of two
    // bytes and change the text.
    if (raw) out += static_cast<char>(c);
    else utf8::Append(out, LowerCodePoint(c));
  }
  return out;
}

// ---------------------------------------------------------------- showing and hiding

void SuggestPanel::OnEnable() {
  IsOpen = true;
  if (InputField* search = _searchInput.get()) search->SetTextWithoutNotify("");
  Rebuild();
}

void SuggestPanel::OnDisable() {
  IsOpen = false;
  ++buildGeneration_;  // whatever was waiting is abandoned
  for (auto* r : {&listRequest_, &submitRequest_}) {
    if (*r) (*r)->Abandon();
    r->reset();
  }
}

// The loading state has no flag of its own: it is read from the message object, so a panel without
// one never reports loading.
bool SuggestPanel::isLoading() const {
  GameObject* loading = _loadingMessage.get();
  return loading && loading->activeSelf();
}

// ---------------------------------------------------------------- the form

void SuggestPanel::OpenSuggestionPanel() {
  // The fields below are set without notifying their listeners, so the button has to be switched
  // here. Suggest locks both fields, and this method is where the panel unlocks them.
  if (Button* send = _sendButton.get()) send->interactable = false;
  for (InputField* f : {_playerSuggestion.get(), _playerDescription.get()}) {
    if (!f) continue;
    f->SetTextWithoutNotify("");
    f->interactable = true;
  }
  if (GameObject* form = _suggestionPanel.get()) form->SetActive(true);
}

void SuggestPanel::CloseSuggestionPanel() {
  if (GameObject* form = _suggestionPanel.get()) form->SetActive(false);
}

void SuggestPanel::CheckIfInputFieldsAreEmptyAndDisableOrEnableSendButton() {
  InputField* title = _playerSuggestion.get();
  InputField* description = _playerDescription.get();
  if (Button* send = _sendButton.get())
    send->interactable = title && description && !title->text().empty() && !description->text().empty();
}

void SuggestPanel::Suggest() {
  InputField* title = _playerSuggestion.get();
  InputField* description = _playerDescription.get();
  if (!title || !description) return;
  if (Button* send = _sendButton.get()) {
    // The button doubles as the guard: it goes off with the first submission, and a second call
    // stops here until the button is switched on again.
    if (!send->interactable) return;  // one submission per filled form
    send->interactable = false;
  }
  title->interactable = false;
  description->interactable = false;
  StartSequence(SubmitSequence(title->text(), description->text()));
}

Sequence SuggestPanel::SubmitSequence(std::string title, std::string description) {
  // The local pointer keeps the request alive for this sequence, while the member lets OnDisable
  // reach it.
  std::shared_ptr<HttpRequest> r = SuggestionBox::Send(SuggestionBox::SubmitUrl(title, description));
  submitRequest_ = r;
  // A named awaiter: g++ 12 destroys a capturing lambda made inside a co_await expression twice.
  Awaiter answered = WaitUntil([r] { return r->done(); });
  co_await answered;
  submitRequest_.reset();
  SuggestionBox::LogResult(*r);
  if (r->failed()) {
    // After a failure the form stays open with its texts, and the list is left as it was.
    ShowErrorPanel(r->error());
    co_return;
  }
  CloseSuggestionPanel();
  Rebuild();
}

// ---------------------------------------------------------------- errors

void SuggestPanel::ShowErrorPanel(const std::string& errorText) {
  if (Label* text = _errorPanelText.get()) text->text = errorText;
  if (GameObject* panel = _errorPanel.get()) panel->SetActive(true);
}

void SuggestPanel::CloseErrorPanel() {
  if (GameObject* panel = _errorPanel.get()) panel->SetActive(false);
}

// ---------------------------------------------------------------- search

void SuggestPanel::Search() {
  // Both sides go through ToLower, so a plain byte search finds matches in any case. Matching rows
  // of all pages are shown together, not just those of the current page.
  const std::string wanted = _searchInput ? ToLower(_searchInput->text()) : "";
  for (auto& r : _suggestions) {
    Suggestion* s = r.get();
    if (!s) continue;
    bool found = wanted.empty() || ToLower(s->title()).find(wanted) != std::string::npos ||
                 ToLower(s->description()).find(wanted) != std::string::npos;
    s->gameObject()->SetActive(found);
  }
}

// ---------------------------------------------------------------- the list

void SuggestPanel::Rebuild() {
  // Raised before anything else, so an older build still waiting sees a foreign number and ends. A
  // hidden panel stops after the clean-up; OnEnable starts a build when it is shown again.
  ++buildGeneration_;
  if (listRequest_) listRequest_->Abandon();
  listRequest_.reset();
  if (!isActiveAndEnabled()) return;
  StartSequence(BuildSequence(buildGeneration_));
}

void SuggestPanel::ClearList() {
  for (auto& b : _pagesButtons)
    if (Button* button = b.get()) {
      // Hidden before it is destroyed, so the button is out of sight however late the removal
      // takes place.
      button->gameObject()->SetActive(false);
      scene().Destroy(button->gameObject());
    }
  _pagesButtons.clear();
  for (auto& r : _suggestions)
    if (Suggestion* s = r.get()) {
      s->gameObject()->SetActive(false);
      scene().Destroy(s->gameObject());
    }
  _suggestions.clear();
}

Sequence SuggestPanel::BuildSequence(int generation) {
  ClearList();
  GameObject* group = _suggestionsGroup.get();
  if (group) group->SetActive(false);
  if (GameObject* none = _noServerMessage.get()) none->SetActive(false);
  if (!SuggestionBox::HasServer()) {
    // An abandoned build leaves without switching the loading message off, so it may still be on
    // here.
    if (GameObject* loading = _loadingMessage.get()) loading->SetActive(false);
    if (GameObject* none = _noServerMessage.get()) none->SetActive(true);
    co_return;
  }
  if (GameObject* loading = _loadingMessage.get()) loading->SetActive(true);

  std::shared_ptr<HttpRequest> r = SuggestionBox::Send(SuggestionBox::ListUrl());
  listRequest_ = r;
  // The generation test ends the wait even if an abandoned request never reports that it is done.
  Awaiter answered = WaitUntil([this, r, generation] { return r->done() || generation != buildGeneration_; });
  co_await answered;  // named: see SubmitSequence
  // listRequest_ is not touched on this way out, as it may already hold the newer build's request.
  if (generation != buildGeneration_) co_return;  // a newer build owns the list now
  listRequest_.reset();
  SuggestionBox::LogResult(*r);

  if (GameObject* loading = _loadingMessage.get()) loading->SetActive(false);
  if (r->failed()) {
    ShowErrorPanel(r->error());
    co_return;
  }
  GameObject* rowTemplate = _suggestionTemplate.get();
  if (!group || !rowTemplate) {
    Log::Error("The suggestion panel has no rows group or row template to build its list with");
    co_return;
  }

  for (const SuggestionData& idea : SuggestionBox::ParseListing(r->body())) {
    GameObject* row = scene().Instantiate(rowTemplate, group->transform());
    row->SetActive(true);
    Suggestion* s = row->GetComponent<Suggestion>();
    if (!s) {
      scene().Destroy(row);
      continue;
    }
    s->_suggestPanel = this;
    s->SetData(idea.id, idea.suggestion, idea.description, idea.score);
    _suggestions.emplace_back(s);
  }
  // Stable, so ideas with equal scores keep the order of the listing: scores 3, 7, 3 become 7,
  // then the first 3, then the second.
  std::stable_sort(_suggestions.begin(), _suggestions.end(),
                   [](const Ref<Suggestion>& a, const Ref<Suggestion>& b) { return a->Score > b->Score; });
  const int rows = static_cast<int>(_suggestions.size());
  const int perPage = std::max(1, _suggestionsPerPage);
  // Rounds up: 26 rows at 25 a page give (26 + 24) / 25 = 2 pages. An empty list still has one
  // page, and perPage of at least 1 rules out a division by zero.
  const int pages = std::max(1, (rows + perPage - 1) / perPage);
  // The list may have shrunk since the page was chosen: index 3 with two pages left becomes 1.
  // This comes before the rows and buttons, which both read it.
  _currentPage = std::clamp(_currentPage, 0, pages - 1);
  for (int k = 0; k < rows; ++k) {
    Suggestion* s = _suggestions[static_cast<size_t>(k)].get();
    s->transform()->SetSiblingIndex(k);
    // Rows of other pages are built but hidden; with 25 a page, index 1 shows rows 25 to 49.
    s->gameObject()->SetActive(k >= perPage * _currentPage && k < perPage * (_currentPage + 1));
  }
  ShowPageButtons(pages);
  group->SetActive(true);
  // Runs after the paging because its result replaces it. With an empty search it is skipped,
  // since Search would then switch on the rows of every page.
  if (_searchInput && !_searchInput->text().empty()) Search();
  if (ScrollRect* scroll = _scrollRect.get()) scroll->SetVerticalNormalizedPosition(1);
}

void SuggestPanel::ShowPageButtons(int pages) {
  Button* tmpl = _buttonTemplate.get();
  if (!tmpl) return;
  GameObject* t = tmpl->gameObject();
  Transform* parent = t->transform()->parent();
  for (int i = 1; i <= pages; ++i) {
    GameObject* go = scene().Instantiate(t, parent);
    go->SetName("Page " + std::to_string(i) + " Button");
    go->SetActive(true);
    Button* b = go->GetComponent<Button>();
    if (Label* label = go->GetComponentInChildren<Label>(true)) {
      label->text = std::to_string(i);
      label->color = i - 1 == _currentPage ? kCurrentPageColor : kOtherPageColor;
    }
    b->onClick.RemoveAllListeners();
    // The listener holds a Ref and not a bare pointer, so a button that is gone by then is noticed
    // and skipped.
    Ref<Button> self = b;
    b->onClick.AddListener([this, self] {
      if (Button* me = self.get()) {
        // The position is read at the click: the button labelled 3 stands at index 3 behind the
        // template and gives page index 2. Any child put between them would shift the pages.
        _currentPage = me->transform()->GetSiblingIndex() - 1;  // the template comes first
        Rebuild();
      }
    });
    _pagesButtons.emplace_back(b);
  }
  // The template stays hidden between builds, which is why each copy above is switched on
  // explicitly.
  t->SetActive(false);
}
