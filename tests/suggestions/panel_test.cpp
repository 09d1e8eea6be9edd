// The suggestion box panel as a player meets it, on the game's own interface, against the
// real server on loopback over TLS.
#include <httplib.h>

#include <algorithm>

#include "content/suggestions_ui.h"
#include "platform/net/reachability.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "suggestion_fixture.h"
#include "suggestions/internet_connection_checker.h"
#include "suggestions/suggest_panel.h"
#include "suggestions/suggestion.h"
#include "suggestions/suggestion_box.h"
#include "support/game_fixture.h"

using namespace ry;
using namespace suggestions_test;

namespace {

struct PanelTest : ry::testing::GameTest {
  TrustTestCa trust;
  LocalServer local;
  GameObject* canvas = nullptr;
  content::SuggestionBoxUi ui;
  SuggestPanel* panel = nullptr;

  PanelTest() {
    Prefs::DeleteAll();
    Network::SetReachabilityForTests([] { return NetworkReachability::ReachableViaLocalAreaNetwork; });
    canvas = ui::CreateCanvas(scene, "Interface");
    ui = content::BuildSuggestionBoxUi(canvas, 0);
    panel = ui.panel->GetComponent<SuggestPanel>();
    if (local.server) SuggestionBox::SetBaseUrl(local.BaseUrl());
  }
  ~PanelTest() override {
    SuggestionBox::SetBaseUrl("");
    Network::SetReachabilityForTests(nullptr);
    Prefs::DeleteAll();
  }

  // Steps frames until `done` holds. Between frames it waits for the requests in flight (a
  // little at a time), so answers arrive as soon as they can; the bound is only there to
  // end a test whose answer never comes, however loaded the machine.
  bool StepUntil(const std::function<bool()>& done, double seconds = kPatience) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Step();
      Http::WaitForPending(20);
    }
    return true;
  }
  bool Shown(const Ref<GameObject>& g) const { return g && g->activeInHierarchy(); }
  bool ListShown() const { return Shown(panel->_suggestionsGroup); }
  bool ErrorShown() const { return Shown(panel->_errorPanel); }
  bool Settled() const { return ListShown() || ErrorShown() || Shown(panel->_noServerMessage); }
  void Open() {
    ui.panel->SetActive(true);
    ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  }
  void AddIdeas(int n) {
    for (int i = 0; i < n; ++i) local.storage().Add("Idea " + std::to_string(i), "Text " + std::to_string(i));
  }
  std::vector<Suggestion*> ShownRows() const {
    std::vector<Suggestion*> out;
    for (auto& r : panel->suggestions())
      if (r && r->gameObject()->activeSelf()) out.push_back(r.get());
    return out;
  }
  Suggestion* Row(const std::string& title) const {
    for (auto& r : panel->suggestions())
      if (r && r->title() == title) return r.get();
    return nullptr;
  }
};

TEST_F(PanelTest, ShowsTheIdeasBestScoreFirstWithEqualScoresInServerOrder) {
  ASSERT_TRUE(local.server) << local.error;
  for (auto [title, votes] : {std::pair{"Low", -2}, std::pair{"Tie A", 1}, std::pair{"Top", 3}, std::pair{"Tie B", 1}}) {
    int id = local.storage().Add(title, "about " + std::string(title));
    for (int v = 0; v < std::abs(votes); ++v)
      local.storage().Vote(id, "voter " + std::to_string(v), votes > 0 ? 1 : -1);
  }
  ui.panel->SetActive(true);
  // Loading from the opening on (a frame later the local server may have answered already).
  EXPECT_TRUE(panel->isLoading());
  EXPECT_FALSE(ListShown());
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  EXPECT_FALSE(panel->isLoading());
  ASSERT_TRUE(ListShown());
  std::vector<std::string> order;
  for (Suggestion* s : ShownRows()) order.push_back(s->title());
  // The server lists equal scores newest first; the panel keeps that order.
  EXPECT_EQ(order, (std::vector<std::string>{"Top", "Tie B", "Tie A", "Low"}));
  EXPECT_EQ(Row("Low")->_score->text, "-2");
  EXPECT_EQ(Row("Top")->_description->text, "about Top");
  EXPECT_TRUE(SuggestPanel::IsOpen);
  ui.panel->SetActive(false);
  EXPECT_FALSE(SuggestPanel::IsOpen);
}

TEST_F(PanelTest, PagesHoldTwentyFiveRows) {
  ASSERT_TRUE(local.server) << local.error;
  struct Case {
    int ideas, pages;
  };
  int added = 0;
  for (Case c : {Case{0, 1}, Case{24, 1}, Case{25, 1}, Case{26, 2}, Case{30, 2}}) {
    AddIdeas(c.ideas - added);
    added = c.ideas;
    ui.panel->SetActive(false);
    Open();
    ASSERT_EQ(panel->pagesButtons().size(), static_cast<size_t>(c.pages)) << c.ideas << " ideas";
    EXPECT_EQ(static_cast<int>(ShownRows().size()), std::min(c.ideas, 25));
    Label* first = panel->pagesButtons()[0]->GetComponentInChildren<Label>();
    EXPECT_EQ(first->text, "1");
    EXPECT_EQ(first->color.r, 1.0f) << "the page shown is white";
  }
  // Page 2 of 30: fetched again, rows 25 to 29.
  Label* second = panel->pagesButtons()[1]->GetComponentInChildren<Label>();
  EXPECT_NEAR(second->color.r, 0.3f, 1e-6);
  panel->pagesButtons()[1]->Press();
  // Loading from the press on: a frame later the local server may have answered already.
  EXPECT_TRUE(panel->isLoading());
  ASSERT_TRUE(StepUntil([&] { return ListShown(); }));
  EXPECT_EQ(ShownRows().size(), 5u);
  EXPECT_EQ(panel->_currentPage, 1);
  EXPECT_NEAR(panel->pagesButtons()[0]->GetComponentInChildren<Label>()->color.r, 0.3f, 1e-6);
  // Closing and opening keeps the page and fetches again.
  local.storage().Add("Newest", "x");
  ui.panel->SetActive(false);
  Open();
  EXPECT_EQ(panel->_currentPage, 1);
  EXPECT_EQ(ShownRows().size(), 6u);
}

TEST_F(PanelTest, SearchFindsCapitalsInSmallLettersAcrossPages) {
  ASSERT_TRUE(local.server) << local.error;
  AddIdeas(40);
  local.storage().Add("A sword", "made of steel");
  local.storage().Add("Bigger guns", "a SWORDFISH launcher");
  Open();
  panel->_searchInput->SetText("SWORD");
  std::vector<std::string> found;
  for (Suggestion* s : ShownRows()) found.push_back(s->title());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"A sword", "Bigger guns"}));
  panel->_searchInput->SetText("");
  EXPECT_EQ(ShownRows().size(), 42u) << "an empty search shows every row of every page";
}

TEST_F(PanelTest, AVoteIsRememberedOnceAcceptedAndCountedOnce) {
  ASSERT_TRUE(local.server) << local.error;
  AddIdeas(2);
  Open();
  Suggestion* row = Row("Idea 1");
  ASSERT_TRUE(row);
  row->_upvoteButton->Press();
  EXPECT_EQ(row->_score->text, "1");
  EXPECT_FALSE(row->_upvoteButton->interactable);
  EXPECT_FALSE(row->_downvoteButton->interactable);
  const std::string key = "Has Voted For Suggestion ID " + std::to_string(row->ID);
  EXPECT_FALSE(Prefs::HasKey(key)) << "nothing is stored before the server accepts";
  ASSERT_TRUE(StepUntil([&] { return Prefs::GetInt(key) == 1; }));
  row->_upvoteButton->Press();  // disabled: nothing happens
  EXPECT_EQ(row->_score->text, "1");

  // The next build shows the server's score, and the buttons stay off (the memory).
  ui.panel->SetActive(false);
  Open();
  row = Row("Idea 1");
  EXPECT_EQ(row->_score->text, "1");
  EXPECT_FALSE(row->canVote());
  EXPECT_TRUE(Row("Idea 0")->canVote());
  // Voting again from the same address (memory lost) is taken and not counted.
  Prefs::DeleteAll();
  ui.panel->SetActive(false);
  Open();
  Row("Idea 1")->_upvoteButton->Press();
  ASSERT_TRUE(StepUntil([&] { return Prefs::GetInt(key) == 1; }));
  EXPECT_EQ(local.storage().Get({2}).at(0).score, 1);
}

TEST_F(PanelTest, ANewIdeaWithAwkwardCharactersArrivesIntactAndShows) {
  ASSERT_TRUE(local.server) << local.error;
  Open();
  panel->OpenSuggestionPanel();
  EXPECT_FALSE(panel->_sendButton->interactable);
  panel->_playerSuggestion->SetText(" ");
  EXPECT_FALSE(panel->_sendButton->interactable);
  panel->_playerDescription->SetText(" ");
  EXPECT_TRUE(panel->_sendButton->interactable) << "a single space in each field enables sending";
  const std::string title = "Rock & roll #1: it's 'great'", description = "Über naïve café — Ελλάδα, Москва, 東京 🎸";
  panel->_playerSuggestion->SetText(title);
  panel->_playerDescription->SetText(description);
  panel->_sendButton->Press();
  EXPECT_FALSE(panel->_sendButton->interactable);
  EXPECT_FALSE(panel->_playerSuggestion->interactable);
  ASSERT_TRUE(StepUntil([&] { return Row(title) != nullptr && ListShown(); }));
  EXPECT_FALSE(Shown(panel->_suggestionPanel)) << "the form closes on success";
  EXPECT_EQ(Row(title)->description(), description);
  EXPECT_EQ(local.storage().List().at(0).title, title);

  // "<br>" is refused: the error panel says why and the form stays as it was.
  panel->OpenSuggestionPanel();
  panel->_playerSuggestion->SetText("Line<br>break");
  panel->_playerDescription->SetText("x");
  panel->Suggest();
  ASSERT_TRUE(StepUntil([&] { return ErrorShown(); }));
  EXPECT_EQ(panel->_errorPanelText->text, "The requested URL returned error: 400 (The title may not contain <br>)");
  EXPECT_TRUE(Shown(panel->_suggestionPanel));
  EXPECT_FALSE(panel->_sendButton->interactable);
  EXPECT_EQ(local.storage().List().size(), 1u);
}

TEST_F(PanelTest, FailedRequestsShowTheirErrorAndStoreNothing) {
  ASSERT_TRUE(local.server) << local.error;
  AddIdeas(1);
  Open();
  Suggestion* row = Row("Idea 0");
  // The server goes away: the vote fails, the label keeps its number, nothing is stored.
  Http::Shutdown();  // the kept-alive connection goes too
  local.server->Stop();
  row->_downvoteButton->Press();
  ASSERT_TRUE(StepUntil([&] { return ErrorShown(); }));
  EXPECT_FALSE(panel->_errorPanelText->text.empty());
  EXPECT_EQ(row->_score->text, "-1");
  EXPECT_FALSE(row->canVote());
  EXPECT_FALSE(Prefs::HasKey(SuggestionBox::VoteKey(row->ID)));
  panel->CloseErrorPanel();

  // A build against a server that answers 500: the error panel, the list stays hidden.
  StandInServer failing([](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  SuggestionBox::SetBaseUrl(failing.BaseUrl());
  ui.panel->SetActive(false);
  Open();
  EXPECT_TRUE(ErrorShown());
  EXPECT_FALSE(ListShown());
  EXPECT_NE(panel->_errorPanelText->text.find("500"), std::string::npos) << panel->_errorPanelText->text;
  EXPECT_TRUE(panel->suggestions().empty());
}

TEST_F(PanelTest, ANewerBuildAbandonsTheOneStillWaiting) {
  ASSERT_TRUE(local.server) << local.error;
  // A slow server: the first listing takes a second, the later ones answer at once.
  std::atomic<int> calls{0};
  StandInServer slow([&](const httplib::Request&, httplib::Response& res) {
    if (calls++ == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      res.set_content("H<br><br>1<br>Old<br>x<br>0", "text/plain");
    } else {
      res.set_content("H<br><br>2<br>New<br>y<br>0", "text/plain");
    }
  });
  SuggestionBox::SetBaseUrl(slow.BaseUrl());
  ui.panel->SetActive(true);
  ASSERT_TRUE(StepUntil([&] { return calls.load() == 1; }));
  panel->Rebuild();  // as a page button pressed during loading
  ASSERT_TRUE(StepUntil([&] { return ListShown(); }));
  // The old answer comes too, a second late; once nothing is in flight, it has been handled.
  ASSERT_TRUE(StepUntil([&] { return calls.load() == 2 && Http::Pending() == 0; }));
  Steps(2);
  ASSERT_EQ(panel->suggestions().size(), 1u);
  EXPECT_EQ(panel->suggestions()[0]->title(), "New");
  EXPECT_EQ(ShownRows().size(), 1u);
}

// Without a server the panel tells the player, in a player's words, that there is no
// suggestion box here (how to run one is the README's business); an idea sent anyway is
// answered the same way.
TEST_F(PanelTest, WithoutAServerItSaysSoInAPlayersWordsAndSendsNothing) {
  SuggestionBox::SetBaseUrl("");
  Open();
  EXPECT_TRUE(Shown(panel->_noServerMessage));
  EXPECT_FALSE(ListShown());
  EXPECT_FALSE(ErrorShown());
  auto isPlayersWords = [](const std::string& text) {
    for (const char* developers : {"scripts/", "--", "server", "url", "URL"})
      if (text.find(developers) != std::string::npos) return ::testing::AssertionFailure() << "'" << developers << "' in: " << text;
    if (text.find("suggestion box") == std::string::npos) return ::testing::AssertionFailure() << "no 'suggestion box' in: " << text;
    return ::testing::AssertionSuccess();
  };
  EXPECT_TRUE(isPlayersWords(panel->_noServerMessage->GetComponent<Label>()->text));

  panel->OpenSuggestionPanel();
  panel->_playerSuggestion->SetText("Boats");
  panel->_playerDescription->SetText("Water to float them on");
  panel->Suggest();
  ASSERT_TRUE(StepUntil([&] { return ErrorShown(); }));
  EXPECT_TRUE(isPlayersWords(panel->_errorPanelText->text));
  EXPECT_EQ(Http::Pending(), 0);
}

TEST_F(PanelTest, LongTextGrowsItsRow) {
  const std::string shortText = "Short", longText(900, 'w');
  EXPECT_GT(Suggestion::RowHeightFor(shortText, longText, Suggestion::kTextWidth),
            2 * Suggestion::RowHeightFor(shortText, shortText, Suggestion::kTextWidth));
}

TEST_F(PanelTest, TheConnectionWarningShowsOncePerRun) {
  InternetConnectionChecker::WarningHasBeenShownDuringThisSession = false;
  NetworkReachability now = NetworkReachability::ReachableViaCarrierDataNetwork;
  Network::SetReachabilityForTests([&] { return now; });
  EXPECT_TRUE(InternetConnectionChecker::IsPotentiallyConnectedToInternet());
  Steps(3);
  EXPECT_FALSE(ui.warning->activeSelf());
  now = NetworkReachability::NotReachable;
  Step();
  EXPECT_TRUE(ui.warning->activeSelf());
  scene.Find("Dismiss Warning Button")->GetComponent<Button>()->Press();
  EXPECT_FALSE(ui.warning->activeSelf());
  now = NetworkReachability::ReachableViaLocalAreaNetwork;
  Steps(2);
  now = NetworkReachability::NotReachable;
  Steps(2);
  EXPECT_FALSE(ui.warning->activeSelf()) << "never twice in a run";
  InternetConnectionChecker::WarningHasBeenShownDuringThisSession = false;
}

TEST(Reachability, TheDesktopCheckLooksAtRealInterfaces) {
  // Whatever this machine has, the answer is one of the two a desktop can give, and the
  // cached answer agrees with a fresh check.
  NetworkReachability r = Network::CheckInterfaces();
  EXPECT_NE(r, NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(Network::Reachability(), r);
}

}  // namespace

namespace {

TEST_F(PanelTest, TheToolbarOffersTheSuggestionBoxOnlyWithANetwork) {
  auto (*before)() = LeftPanel::IsNetworkReachable;
  LeftPanel::IsNetworkReachable = nullptr;  // the platform's own check
  for (auto [reachability, shown] : {std::pair{NetworkReachability::NotReachable, false},
                                     std::pair{NetworkReachability::ReachableViaCarrierDataNetwork, true},
                                     std::pair{NetworkReachability::ReachableViaLocalAreaNetwork, true}}) {
    Network::SetReachabilityForTests([r = reachability] { return r; });
    GameObject* bar = scene.CreateObject("Left Panel", canvas->transform());
    bar->SetActive(false);
    GameObject* button = ui::CreateButton(bar, "Suggest Button", "", {0, 0}, {100, 100})->gameObject();
    bar->AddComponent<LeftPanel>()->SuggestButton = button;
    bar->SetActive(true);
    EXPECT_EQ(button->activeSelf(), shown) << static_cast<int>(reachability);
    scene.DestroyImmediate(bar);
  }
  LeftPanel::IsNetworkReachable = before;
}

}  // namespace
