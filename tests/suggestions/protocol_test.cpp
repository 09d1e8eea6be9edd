// The suggestion box protocol on the game's side: the listing reader, the three request
// addresses, the server address setting and the vote memory.
#include <gtest/gtest.h>

#include "platform/prefs/prefs.h"
#include "suggestions/suggest_panel.h"
#include "suggestions/suggestion_box.h"

namespace {

using Ideas = std::vector<SuggestionData>;

// Everything before the first "<br><br>" is header. Each later piece is split at "<br>" into id,
// title, description and score, and a piece that does not parse is dropped without losing the ones
// after it.
TEST(SuggestionListing, ReadsIdeasInServerOrderAndSkipsWhatDoesNotParse) {
  struct Case {
    const char* what;
    std::string body;
    Ideas expected;
  };
  // Numbers are read strictly: "4 " with its trailing space and "+5" with its sign both drop their
  // idea. 2147483648 is one past the largest 32-bit int and is dropped, while -2147483648 is the
  // smallest and is kept.
  const Case cases[] = {
      {"no separator", "Only a header", {}},
      {"empty body", "", {}},
      {"header and one row", "Header<br><br>7<br>Title<br>Text<br>12", {{7, "Title", "Text", 12}}},
      {"two rows, negative score", "H<br><br>1<br>A<br>a<br>-3<br><br>2<br>B<br>b<br>5",
       {{1, "A", "a", -3}, {2, "B", "b", 5}}},
      {"trailing separator", "H<br><br>1<br>A<br>a<br>4<br><br>", {{1, "A", "a", 4}}},
      {"too few fields", "H<br><br>1<br>A<br>a<br><br>2<br>B<br>b<br>5", {{2, "B", "b", 5}}},
      {"id not a number", "H<br><br>x1<br>A<br>a<br>4<br><br>2<br>B<br>b<br>5", {{2, "B", "b", 5}}},
      {"score with junk", "H<br><br>1<br>A<br>a<br>4 <br><br>2<br>B<br>b<br>+5", {}},
      {"past 32 bits", "H<br><br>2147483648<br>A<br>a<br>4<br><br>3<br>B<br>b<br>-2147483648",
       {{3, "B", "b", -2147483648}}},
      {"further fields ignored", "H<br><br>1<br>A<br>a<br>4<br>extra<br>more", {{1, "A", "a", 4}}},
      {"empty title and description", "H<br><br>1<br><br>", {}},
      // An empty field in the middle reads as an idea separator: the idea cannot be told.
      {"empty description", "H<br><br>9<br>T<br><br>0", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SuggestionBox::ParseListing(c.body), c.expected) << c.what;
}

TEST(SuggestionListing, AHostileServerCannotFloodTheGame) {
  // A title of a megabyte is cut at a character boundary (é is two bytes).
  std::string huge(1 << 20, 'x');
  std::string accented;
  // Two bytes per letter make this field twice the cap, so it has to be cut.
  for (size_t i = 0; i < SuggestionBox::kMaxFieldBytes; ++i) accented += "é";
  Ideas ideas = SuggestionBox::ParseListing("H<br><br>1<br>" + huge + "<br>" + accented + "<br>2");
  ASSERT_EQ(ideas.size(), 1u);
  EXPECT_EQ(ideas[0].suggestion.size(), SuggestionBox::kMaxFieldBytes);
  // At most, not exactly, the cap: if the cap were odd, the cut would have to fall one byte short
  // to keep the last é whole. The title of plain x can be cut at any byte.
  EXPECT_LE(ideas[0].description.size(), SuggestionBox::kMaxFieldBytes);
  EXPECT_EQ(ideas[0].description.size() % 2, 0u) << "no character is split";

  // Millions of rows: only the first kMaxIdeas are read.
  std::string many = "H";
  // Each row takes 24 to 28 bytes. The count below is reached only while kMaxIdeas such rows fit
  // within kMaxListingBytes, so the two caps have to be changed with each other in mind.
  for (int i = 0; i < 100000; ++i) many += "<br><br>" + std::to_string(i) + "<br>t<br>d<br>1";
  EXPECT_EQ(SuggestionBox::ParseListing(many).size(), SuggestionBox::kMaxIdeas);
  // A body past the cap is read only up to it.
  std::string past(SuggestionBox::kMaxListingBytes, ' ');
  // The padding fills the cap exactly, so the first separator starts at the first byte that is not
  // read, and without a separator there are no ideas.
  EXPECT_TRUE(SuggestionBox::ParseListing(past + "<br><br>1<br>A<br>a<br>1").empty());
}

TEST(SuggestionRequests, ValuesArePercentEncodedAsUtf8) {
  // The address is given without a final slash, and the expected URLs show one added before the
  // script name.
  ASSERT_TRUE(SuggestionBox::SetBaseUrl("https://ideas.example/box"));
  EXPECT_EQ(SuggestionBox::ListUrl(), "https://ideas.example/box/suggestion_box.php");
  // The quotes around each value are sent as they are, while an apostrophe inside becomes %27, so
  // the two stay distinct. é is the bytes C3 A9 and becomes %C3%A9; the marks ~ - _ . pass
  // unchanged.
  EXPECT_EQ(SuggestionBox::SubmitUrl("Fish & chips #1", "It's <br> café ~ok-_."),
            "https://ideas.example/box/suggestion_box.php?suggestion='Fish%20%26%20chips%20%231'"
            "&description='It%27s%20%3Cbr%3E%20caf%C3%A9%20~ok-_.'");
  EXPECT_EQ(SuggestionBox::VoteUrl(42, 1), "https://ideas.example/box/suggestion_box.php?id=42&vote=1");
  EXPECT_EQ(SuggestionBox::VoteUrl(-5, -1), "https://ideas.example/box/suggestion_box.php?id=-5&vote=-1");
  // The base address is shared by the whole process, so each test that sets it clears it again for
  // the next.
  SuggestionBox::SetBaseUrl("");
}

TEST(SuggestionRequests, OnlySecureOrLocalAddressesAreTaken) {
  for (const char* good : {"https://ideas.example/", "https://ideas.example:8443/a/", "http://127.0.0.1:8080/",
                           "http://localhost/", "http://[::1]:9/"})
    EXPECT_TRUE(SuggestionBox::SetBaseUrl(good)) << good;
  for (const char* bad : {"http://ideas.example/", "ftp://ideas.example/", "https://", "https://a/?x=1",
                          "http://127.0.0.1@evil.example/", "https://ideas example/", "file:///etc/passwd"}) {
    std::string why;
    EXPECT_FALSE(SuggestionBox::SetBaseUrl(bad, &why)) << bad;
    EXPECT_FALSE(why.empty());
  }
  SuggestionBox::SetBaseUrl("");
  EXPECT_FALSE(SuggestionBox::HasServer());
}

TEST(SuggestionRequests, TheFlagWinsOverTheVariableAndNothingIsTheDefault) {
  // The variable may be set in the shell that runs the tests, so it is removed before the default
  // is checked.
  unsetenv(SuggestionBox::kUrlVariable);
  ASSERT_TRUE(SuggestionBox::ConfigureFrom(std::nullopt));
  EXPECT_FALSE(SuggestionBox::HasServer());
  setenv(SuggestionBox::kUrlVariable, "https://from.variable/", 1);
  ASSERT_TRUE(SuggestionBox::ConfigureFrom(std::nullopt));
  EXPECT_EQ(SuggestionBox::BaseUrl(), "https://from.variable/");
  ASSERT_TRUE(SuggestionBox::ConfigureFrom(std::string("https://from.flag/")));
  EXPECT_EQ(SuggestionBox::BaseUrl(), "https://from.flag/");
  // The variable passes through the same address check as the flag: plain http to a host that is
  // not local makes the configuration fail.
  setenv(SuggestionBox::kUrlVariable, "http://not.secure/", 1);
  EXPECT_FALSE(SuggestionBox::ConfigureFrom(std::nullopt));
  unsetenv(SuggestionBox::kUrlVariable);
  SuggestionBox::SetBaseUrl("");
}

TEST(SuggestionVoteMemory, IsKeptUnderTheIdeasKeyAsOne) {
  // Preferences outlive a single test, so they are emptied before and after; a vote left over for
  // 42 would break the first check.
  ry::Prefs::DeleteAll();
  EXPECT_EQ(SuggestionBox::VoteKey(42), "Has Voted For Suggestion ID 42");
  EXPECT_FALSE(SuggestionBox::HasVotedFor(42));
  SuggestionBox::RememberVote(42);
  EXPECT_EQ(ry::Prefs::GetInt("Has Voted For Suggestion ID 42"), 1);
  EXPECT_TRUE(SuggestionBox::HasVotedFor(42));
  ry::Prefs::SetInt(SuggestionBox::VoteKey(43), 2);  // only exactly 1 counts
  EXPECT_FALSE(SuggestionBox::HasVotedFor(43));
  ry::Prefs::DeleteAll();
}

TEST(SuggestionSearch, LowerCasesLettersOfTheScriptsDejaVuCovers) {
  EXPECT_EQ(SuggestPanel::ToLower("MORE GUNS"), "more guns");
  EXPECT_EQ(SuggestPanel::ToLower("ÉLAN ÜBER ŁÓDŹ"), "élan über łódź");
  EXPECT_EQ(SuggestPanel::ToLower("ΣΠΑΘΙ ЗОМБИ ЁЖ"), "σπαθι зомби ёж");
  EXPECT_EQ(SuggestPanel::ToLower("日本語 ok"), "日本語 ok");
  // C3 opens a two-byte character, but "A" cannot continue one, so the lone byte is kept and the
  // letter is lowered by itself. The string is joined from two parts because "\xC3A" would be read
  // as one longer hex escape.
  EXPECT_EQ(SuggestPanel::ToLower(std::string("\xC3") + "A"), std::string("\xC3") + "a") << "broken bytes stay";
}

}  // namespace
