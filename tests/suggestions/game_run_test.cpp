// The whole game against the real server: started with --suggestions-url and the test CA,
// a player opens the suggestion box from the toolbar and votes on the best idea.
#include <gtest/gtest.h>

#include "../app/run_game.h"
#include "suggestion_fixture.h"

using namespace suggestions_test;

namespace {

TEST(SuggestionBoxInTheGame, OpensFromTheToolbarListsTheIdeasAndRemembersAVote) {
  LocalServer local;
  ASSERT_TRUE(local.server) << local.error;
  for (int i = 0; i < 30; ++i) local.storage().Add("Idea " + std::to_string(i), "Text");
  local.storage().Vote(7, "someone", 1);  // the best idea, first in the list
  ry::testing::TempDir dir;
  {
    std::ofstream script(dir / "play.jsonl");
    script << R"({"frame": 5, "do": "click", "ui": "Suggest Button"})" "\n"
           << R"({"frame": 400, "do": "click", "ui": "Upvote Button"})" "\n"
           << R"({"frame": 800, "do": "quit"})" "\n";
  }
  const std::string args = "--headless --script '" + dir / "play.jsonl" + "' --data-dir '" + dir / "data" +
                           "' --dump '" + dir / "end.json" + "' --suggestions-url " + local.BaseUrl() +
                           " --suggestions-ca '" + TestCertificates::Shared().ca + "'";
  ASSERT_EQ(ry::testing::RunGame(args, dir / "log.txt"), 0) << ry::testing::ReadText(dir / "log.txt");
  nlohmann::json end = ry::testing::ReadJson(dir / "end.json");
  const auto& box = end["suggestions"];
  EXPECT_EQ(box["open"], true);
  EXPECT_EQ(box["server"], true);
  EXPECT_EQ(box["ideas"], 30);
  EXPECT_EQ(box["rows"], 25);
  EXPECT_EQ(box["pages"], 2);
  EXPECT_TRUE(box["error"].is_null()) << box["error"];
  nlohmann::json prefs = ry::testing::ReadJson(dir / "data/prefs.json");
  EXPECT_EQ(prefs["ints"]["Has Voted For Suggestion ID 7"], 1) << prefs.dump();
  EXPECT_EQ(local.storage().Get({7}).at(0).score, 2);
}

TEST(SuggestionBoxInTheGame, RefusesAnAddressThatIsNotSecure) {
  ry::testing::TempDir dir;
  EXPECT_EQ(ry::testing::RunGame("--headless --frames 1 --suggestions-url http://ideas.example/", dir / "log.txt"), 2);
  EXPECT_NE(ry::testing::ReadText(dir / "log.txt").find("--suggestions-url"), std::string::npos);
}

}  // namespace
