// The whole game against the real server: started with --suggestions-url and the test CA,
// a player opens the suggestion box from the toolbar and votes on the best idea.
#include <gtest/gtest.h>

#include "../app/run_game.h"
#include "suggestion_fixture.h"

using namespace suggestions_test;

namespace {

// Runs the game headless from a script of clicks, keys and text tied to frame numbers, then judges
// it from outside. Three of the tests start a local server, write play.jsonl, run the game to its
// end and read what it left behind: the JSON dumps, the saved prefs and the server's own storage.
// The storage must be filled before the run, since the game lists whatever is there when the box
// opens. The last test needs no server, because the game must turn down the address at startup.
TEST(SuggestionBoxInTheGame, OpensFromTheToolbarListsTheIdeasAndRemembersAVote) {
  LocalServer local;
  ASSERT_TRUE(local.server) << local.error;
  // Ids count up from 1 in a new storage, so "Idea 6" gets id 7, the one voted up below and looked
  // for at the end.
  for (int i = 0; i < 30; ++i) local.storage().Add("Idea " + std::to_string(i), "Text");
  local.storage().Vote(7, "someone", 1);  // the best idea, first in the list
  ry::testing::TempDir dir;
  {
    // The inner scope closes the stream, which flushes the script to disk before the game is
    // started to read it.
    std::ofstream script(dir / "play.jsonl");
    // The long gaps between frames leave time for the listing to arrive before the vote is
    // clicked, and for the vote to be answered before the game quits.
    script << R"({"frame": 5, "do": "click", "ui": "Suggest Button"})" "\n"
           << R"({"frame": 400, "do": "click", "ui": "Upvote Button"})" "\n"
           << R"({"frame": 800, "do": "quit"})" "\n";
  }
  // The / binds tighter than +, so each path is joined first and then set between its quotes.
  const std::string args = "--headless --script '" + dir / "play.jsonl" + "' --data-dir '" + dir / "data" +
                           "' --dump '" + dir / "end.json" + "' --suggestions-url " + local.BaseUrl() +
                           " --suggestions-ca '" + TestCertificates::Shared().ca + "'";
  ASSERT_EQ(ry::testing::RunGame(args, dir / "log.txt"), 0) << ry::testing::ReadText(dir / "log.txt");
  nlohmann::json end = ry::testing::ReadJson(dir / "end.json");
  const auto& box = end["suggestions"];
  EXPECT_EQ(box["open"], true);
  EXPECT_EQ(box["server"], true);
  EXPECT_EQ(box["ideas"], 30);
  // 30 ideas at 25 a page: the first page is full and the second holds the other 5.
  EXPECT_EQ(box["rows"], 25);
  EXPECT_EQ(box["pages"], 2);
  EXPECT_TRUE(box["error"].is_null()) << box["error"];
  nlohmann::json prefs = ry::testing::ReadJson(dir / "data/prefs.json");
  EXPECT_EQ(prefs["ints"]["Has Voted For Suggestion ID 7"], 1) << prefs.dump();
  // One vote from "someone" above and one from the game make 2; a click that landed on another row
  // would leave this at 1.
  EXPECT_EQ(local.storage().Get({7}).at(0).score, 2);
}

TEST(SuggestionBoxInTheGame, EachFieldSendsExactlyWhatWasTypedInItEmojiIncluded) {
  LocalServer local;
  ASSERT_TRUE(local.server) << local.error;
  local.storage().Add("Swords", "Sharper ones");
  // Some of these characters take several code points, such as e with a combining accent or the
  // thumb with its skin tone, so an edit by code point or by byte would tear them.
  const std::string title = "AAA 🎉 😀", description = "BBB 𝄞 漢字 e\u0301 👍🏽 ❤️";
  ry::testing::TempDir dir;
  {
    std::ofstream script(dir / "play.jsonl");
    int frame = 0;
    // Takes the gap since the previous line and writes the absolute frame: gaps of 5, 60 and 3
    // give frames 5, 65 and 68. A step can be added without renumbering the ones after it.
    auto line = [&](int after, nlohmann::json j) {
      j["frame"] = frame += after;
      script << j.dump() << "\n";
    };
    auto key = [&](const char* name) {
      line(2, {{"do", "key"}, {"key", name}, {"state", "down"}});
      line(1, {{"do", "key"}, {"key", name}, {"state", "up"}});
    };
    line(5, {{"do", "click"}, {"ui", "Suggest Button"}});
    line(60, {{"do", "click"}, {"ui", "Suggestion Search Field"}});
    line(3, {{"do", "text"}, {"text", "swo"}});
    line(2, {{"do", "text"}, {"text", "rd🗡"}});  // left in the search field
    line(5, {{"do", "click"}, {"ui", "New Idea Button"}});
    line(5, {{"do", "click"}, {"ui", "Idea Title Field"}});
    line(3, {{"do", "text"}, {"text", "AAA 🎉"}});
    // The x is there for Backspace to remove. If it took more than that one character, or nothing,
    // the title would no longer match.
    line(2, {{"do", "text"}, {"text", " 😀x"}});
    key("Backspace");
    line(5, {{"do", "click"}, {"ui", "Idea Description Field"}});
    line(3, {{"do", "text"}, {"text", "BBB 𝄞 漢字 "}});
    line(2, {{"do", "text"}, {"text", "e\u0301 👍🏽 ❤️"}});
    key("Left");  // before the heart, then over it and back: the caret steps by characters
    key("Right");
    line(5, {{"do", "click"}, {"ui", "Send Idea Button"}});
    // Quitting at once could end the game before the idea reached the server.
    line(120, {{"do", "quit"}});
  }
  const std::string args = "--headless --script '" + dir / "play.jsonl" + "' --data-dir '" + dir / "data" +
                           "' --dump '" + dir / "end.json" + "' --suggestions-url " + local.BaseUrl() +
                           " --suggestions-ca '" + TestCertificates::Shared().ca + "'";
  ASSERT_EQ(ry::testing::RunGame(args, dir / "log.txt"), 0) << ry::testing::ReadText(dir / "log.txt");
  std::vector<suggestion_server::Idea> ideas = local.storage().List();
  // Stops the test here if an idea is missing, since both elements are indexed next.
  ASSERT_EQ(ideas.size(), 2u) << "the idea never arrived: " << ry::testing::ReadText(dir / "log.txt");
  // The listing puts the newest first among equal scores: the sent idea is the one that is not "Swords".
  const suggestion_server::Idea& sent = ideas[0].title == "Swords" ? ideas[1] : ideas[0];
  EXPECT_EQ(sent.title, title);
  EXPECT_EQ(sent.description, description);
  nlohmann::json end = ry::testing::ReadJson(dir / "end.json");
  EXPECT_TRUE(end["suggestions"]["error"].is_null()) << end["suggestions"]["error"];
}

// The state is dumped twice: at frame 68, after the first Escape is released and before the second
// goes down at 70, and again at the end of the run. The panel must be open in the first dump and
// closed in the second.
TEST(SuggestionBoxInTheGame, EscapeLeavesTheSearchFieldFirstAndClosesThePanelOnlyWhenPressedAgain) {
  LocalServer local;
  ASSERT_TRUE(local.server) << local.error;
  ry::testing::TempDir dir;
  {
    std::ofstream script(dir / "play.jsonl");
    script << R"({"frame": 5, "do": "click", "ui": "Suggest Button"})" "\n"
           << R"({"frame": 60, "do": "click", "ui": "Suggestion Search Field"})" "\n"
           << R"({"frame": 63, "do": "text", "text": "saw"})" "\n"
           << R"({"frame": 65, "do": "key", "key": "Escape", "state": "down"})" "\n"
           << R"({"frame": 66, "do": "key", "key": "Escape", "state": "up"})" "\n"
           << R"({"frame": 68, "do": "dump", "file": ")" << dir / "left-field.json" << R"("})" "\n"
           << R"({"frame": 70, "do": "key", "key": "Escape", "state": "down"})" "\n"
           << R"({"frame": 71, "do": "key", "key": "Escape", "state": "up"})" "\n"
           << R"({"frame": 73, "do": "quit"})" "\n";
  }
  const std::string args = "--headless --script '" + dir / "play.jsonl" + "' --data-dir '" + dir / "data" +
                           "' --dump '" + dir / "end.json" + "' --suggestions-url " + local.BaseUrl() +
                           " --suggestions-ca '" + TestCertificates::Shared().ca + "'";
  ASSERT_EQ(ry::testing::RunGame(args, dir / "log.txt"), 0) << ry::testing::ReadText(dir / "log.txt");
  EXPECT_EQ(ry::testing::ReadJson(dir / "left-field.json")["suggestions"]["open"], true);
  EXPECT_EQ(ry::testing::ReadJson(dir / "end.json")["suggestions"]["open"], false);
}

// A plain http address must end the run with exit code 2 and a log that names the option at fault.
TEST(SuggestionBoxInTheGame, RefusesAnAddressThatIsNotSecure) {
  ry::testing::TempDir dir;
  EXPECT_EQ(ry::testing::RunGame("--headless --frames 1 --suggestions-url http://ideas.example/", dir / "log.txt"), 2);
  EXPECT_NE(ry::testing::ReadText(dir / "log.txt").find("--suggestions-url"), std::string::npos);
}

}  // namespace
