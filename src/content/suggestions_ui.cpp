/*
 * Builds the suggestion panel as a tree of hidden objects around one SuggestPanel, which receives
 * pointers to the parts it works with and is called back by their listeners. Typing in the search
 * field or pressing its button runs Search, edits in the form recheck the Send button, and Send
 * runs Suggest. The suggestion row and the page button are made once, as inactive templates. The
 * form and the error panel are children of the main panel and vanish with it, while the network
 * warning and its checker hang from the canvas, apart from the panel's own visibility.
 */
#include "content/suggestions_ui.h"

#include "panels/fit_to_canvas.h"
#include "platform/core/core.h"
#include "platform/ui/ui.h"
#include "suggestions/internet_connection_checker.h"
#include "suggestions/suggest_panel.h"
#include "suggestions/suggestion.h"
#include "suggestions/suggestion_box.h"

using namespace ry;

namespace content {

namespace {

constexpr Vec2 kPanelSize{1560, 1000};
// Rows fit the list exactly: the scroll view is 1460 + 20 = 1480 wide and its layout pads 10 on
// each side, which leaves 1460. Change the padding and the 20 together.
constexpr float kRowWidth = 1460;

GameObject* Overlay(GameObject* parent, const std::string& name, Vec2 size) {
  GameObject* o = ui::CreatePanel(parent, name, {0, 0}, size);
  if (UiImage* face = o->GetComponent<UiImage>()) face->color = {0.08f, 0.09f, 0.11f, 0.97f};
  o->SetActive(false);
  return o;
}

// A row: title and description on the left (they wrap; the row grows to hold them), the
// score and the two vote buttons on the right.
GameObject* BuildRowTemplate(GameObject* panel, SuggestPanel* owner) {
  RectTransform* row = ui::CreateElement(panel, "Suggestion Row", {0, 0}, {kRowWidth, 140});
  GameObject* go = row->gameObject();
  // The parent panel is inactive by now, but the row needs its own switch off as well: showing the
  // panel would otherwise show this blank template with it.
  go->SetActive(false);
  UiImage* face = go->AddComponent<UiImage>();
  face->SetPanelLook();
  face->color = {1, 1, 1, 0.08f};
  // The face takes no pointer hits, so a press on the bare row passes to what lies behind it.
  face->raycastTarget = false;
  auto* s = go->AddComponent<Suggestion>();
  s->_textWidth = Suggestion::kTextWidth;
  Label* title = ui::CreateLabel(go, "Title", "", {0, 0}, {Suggestion::kTextWidth, 44}, {0, 1});
  title->alignment = UiAlignment::UpperLeft;
  title->fontSize = Suggestion::kTitleSize;
  Label* description = ui::CreateLabel(go, "Description", "", {0, 0}, {Suggestion::kTextWidth, 40}, {0, 1});
  description->alignment = UiAlignment::UpperLeft;
  description->fontSize = Suggestion::kDescriptionSize;
  description->bold = false;
  description->color = {0.85f, 0.87f, 0.9f, 1};
  Label* score = ui::CreateLabel(go, "Score", "0", {-230, 0}, {140, 60}, {1, 0.5f});
  score->fontSize = 38;
  // The two votes are stacked about the row's middle: 54 high with centres at 30 and -30, they
  // leave a gap of 6 and span 114 of the row's starting height of 140.
  Button* up = ui::CreateButton(go, "Upvote Button", "+1", {-85, 30}, {110, 54}, {1, 0.5f});
  Button* down = ui::CreateButton(go, "Downvote Button", "-1", {-85, -30}, {110, 54}, {1, 0.5f});
  s->_title = title;
  s->_description = description;
  s->_score = score;
  s->_upvoteButton = up;
  s->_downvoteButton = down;
  s->_suggestPanel = owner;
  return go;
}

// Builds the hidden form over the panel. Both fields report to the same check, since whether Send
// may be pressed depends on the two texts together.
void BuildForm(GameObject* panel, SuggestPanel* s) {
  GameObject* form = Overlay(panel, "Suggestion Form", {1240, 640});
  ui::CreateLabel(form, "Title", "A new idea", {0, 250}, {900, 70})->fontSize = 44;
  InputField* title = ui::CreateInputField(form, "Idea Title Field", "Title", {0, 130}, {1120, 86});
  title->characterLimit = SuggestionBox::kMaxTitleCharacters;
  InputField* description =
      ui::CreateInputField(form, "Idea Description Field", "Description", {0, 10}, {1120, 86});
  description->characterLimit = SuggestionBox::kMaxDescriptionCharacters;
  // The caption is made from the constants that cap the fields, so the numbers on screen follow
  // any change of the limits.
  Label* limits = ui::CreateLabel(form, "Limits",
                                  "Up to " + std::to_string(SuggestionBox::kMaxTitleCharacters) +
                                      " characters for the title and " +
                                      std::to_string(SuggestionBox::kMaxDescriptionCharacters) + " for the description",
                                  {0, -90}, {1120, 50});
  limits->fontSize = 26;
  limits->bold = false;
  Button* send = ui::CreateButton(form, "Send Idea Button", "Send", {-200, -220}, {300, 90});
  Button* cancel = ui::CreateButton(form, "Cancel Idea Button", "Cancel", {200, -220}, {300, 90});
  s->_suggestionPanel = form;
  s->_playerSuggestion = title;
  s->_playerDescription = description;
  s->_sendButton = send;
  title->onValueChanged.AddListener([s](const std::string&) { s->CheckIfInputFieldsAreEmptyAndDisableOrEnableSendButton(); });
  description->onValueChanged.AddListener(
      [s](const std::string&) { s->CheckIfInputFieldsAreEmptyAndDisableOrEnableSendButton(); });
  send->onClick.AddListener([s] { s->Suggest(); });
  cancel->onClick.AddListener([s] { s->CloseSuggestionPanel(); });
}

// The text starts empty and is handed to SuggestPanel with its panel, so one panel serves for
// different errors. OK goes through CloseErrorPanel, which leaves the closing to SuggestPanel.
void BuildErrorPanel(GameObject* panel, SuggestPanel* s) {
  GameObject* error = Overlay(panel, "Suggestion Error Panel", {1100, 420});
  ui::CreateLabel(error, "Heading", "Something went wrong", {0, 150}, {1000, 60})->fontSize = 40;
  Label* text = ui::CreateLabel(error, "Error Text", "", {0, 20}, {1000, 170});
  text->fontSize = 30;
  text->bold = false;
  Button* close = ui::CreateButton(error, "Close Error Button", "OK", {0, -140}, {260, 86});
  close->onClick.AddListener([s] { s->CloseErrorPanel(); });
  s->_errorPanel = error;
  s->_errorPanelText = text;
}

// A strip hung from the middle of the canvas's top edge. It needs no SuggestPanel: its OK button
// simply switches it off.
GameObject* BuildWarning(GameObject* canvas) {
  GameObject* warning = ui::CreatePanel(canvas, "Connection Warning", {0, -90}, {1100, 150}, {0.5f, 1});
  warning->SetActive(false);
  Label* text = ui::CreateLabel(warning, "Text", "No network connection: the suggestion box needs one.",
                                {-120, 0}, {800, 110});
  text->fontSize = 32;
  Button* ok = ui::CreateButton(warning, "Dismiss Warning Button", "OK", {430, 0}, {180, 90});
  ok->onClick.AddListener([warning] { warning->SetActive(false); });
  // The checker is an object of its own because the warning starts inactive: a component placed on
  // the warning would not run until something else had shown it.
  GameObject* checker = canvas->scene().CreateObject("Connection Checker", canvas->transform());
  checker->AddComponent<InternetConnectionChecker>()->_warning = warning;
  return warning;
}

}  // namespace

SuggestionBoxUi BuildSuggestionBoxUi(GameObject* canvas, float clearLeft) {
  // The free space runs from clearLeft to the right edge, so its middle lies half of clearLeft to
  // the right of the canvas's centre: 200 kept clear moves the panel by 100.
  GameObject* panel = ui::CreatePanel(canvas, "Suggest Panel", {clearLeft * 0.5f, 0}, kPanelSize);
  panel->SetActive(false);  // wired up before it wakes; the toolbar shows it
  panel->AddComponent<FitToCanvas>()->clearLeft = clearLeft;
  auto* s = panel->AddComponent<SuggestPanel>();
  // The line shared by the heading and the search row, 60 below the panel's top edge: 1000 / 2 -
  // 60 = 440 above its centre.
  const float top = kPanelSize.y * 0.5f - 60;

  Label* heading = ui::CreateLabel(panel, "Title", "Suggestions", {-560, top}, {400, 70});
  heading->fontSize = 46;
  // Across the panel the field spans -240 to 380, Search 385 to 555 and New idea 565 to 755, short
  // of the right edge at 780. Widening one means moving its neighbours.
  InputField* search = ui::CreateInputField(panel, "Suggestion Search Field", "Search", {70, top}, {620, 76});
  Button* searchButton = ui::CreateButton(panel, "Search Button", "Search", {470, top}, {170, 76});
  Button* newIdea = ui::CreateButton(panel, "New Idea Button", "New idea", {660, top}, {190, 76});
  s->_searchInput = search;
  // Runs at each change of the text, half-typed words included; the button repeats the search for
  // text already there.
  search->onValueChanged.AddListener([s](const std::string&) { s->Search(); });
  searchButton->onClick.AddListener([s] { s->Search(); });
  newIdea->onClick.AddListener([s] { s->OpenSuggestionPanel(); });

  ScrollRect* list = ui::CreateScrollView(panel, "Suggestions List", {0, -10}, {kRowWidth + 20, 760});
  GameObject* rows = list->content.get()->gameObject();
  if (auto* layout = rows->GetComponent<VerticalLayoutGroup>()) {
    layout->spacing = 10;
    layout->padding = {10, 10, 6, 6};
  }
  s->_scrollRect = list;
  s->_suggestionsGroup = rows;
  s->_suggestionTemplate = BuildRowTemplate(panel, s);

  // Centred at -1000 / 2 + 50 = -450 and 70 high, the strip tops out at -415, which is 25 below
  // the list's lower edge at -390.
  RectTransform* pages = ui::CreateElement(panel, "Pages", {0, -kPanelSize.y * 0.5f + 50}, {kRowWidth, 70});
  auto* pagesLayout = pages->gameObject()->AddComponent<HorizontalLayoutGroup>();
  pagesLayout->spacing = 10;
  pagesLayout->childAlignment = UiAlignment::MiddleCenter;
  Button* pageTemplate = ui::CreateButton(pages->gameObject(), "Page Button", "1", {0, 0}, {80, 66});
  // An inactive child takes no room in the layout group, so the template does not push the real
  // page buttons off centre.
  pageTemplate->gameObject()->SetActive(false);
  s->_buttonTemplate = pageTemplate;

  Label* loading = ui::CreateLabel(panel, "Loading Message", "Loading ideas…", {0, 0}, {800, 80});
  loading->fontSize = 40;
  loading->gameObject()->SetActive(false);
  s->_loadingMessage = loading->gameObject();
  // Stands at the same spot as the loading message, so the two would overlap if both were shown at
  // once.
  Label* none = ui::CreateLabel(panel, "No Server Message", SuggestionBox::kNoServerText, {0, 0}, {1300, 160});
  none->fontSize = 32;
  none->gameObject()->SetActive(false);
  s->_noServerMessage = none->gameObject();

  BuildForm(panel, s);
  BuildErrorPanel(panel, s);
  return {panel, BuildWarning(canvas)};
}

}  // namespace content
