// The suggestion box server: its storage (the same cases on SQLite and on PostgreSQL) and
// what it answers to each request, checked without the network.
#include <gtest/gtest.h>

#include <cstdlib>

#include "suggestion_fixture.h"

using namespace suggestion_server;
using suggestions_test::TempFolder;

namespace {

// PostgreSQL runs when scripts/test has started a throwaway cluster and named it here.
const char* PostgresConninfo() { return std::getenv("RAGYARD_TEST_POSTGRES"); }

// Every case runs once per store. The folder is declared before the storage, so it is destroyed
// after it, and a SQLite file is never removed while its store is still open.
struct StorageTest : ::testing::TestWithParam<std::string> {
  TempFolder dir;
  std::unique_ptr<Storage> storage;
  void SetUp() override {
    if (GetParam() == "sqlite") {
      storage = OpenSqlite(dir / "ideas.db");
    } else {
      // A skip in SetUp also keeps the test body from running, so no case meets the null storage.
      if (!PostgresConninfo()) GTEST_SKIP() << "RAGYARD_TEST_POSTGRES is not set (scripts/test starts a cluster)";
      storage = OpenPostgres(PostgresConninfo(), 2);
      // SQLite gets a new file for each test, but the PostgreSQL database is shared, and ideas
      // left by an earlier test would upset the counts.
      storage->Clear();
    }
  }
};

TEST_P(StorageTest, KeepsIdeasInOrderWithTheirTextIntact) {
  const std::string title = "Zombies & ninjas: \"quoted\", 'single', #tag, 100%";
  // Quotes, semicolons and SQL words have to come back as plain text, which a statement pasted
  // together from the values would not manage.
  const std::string description = "Multi-line\nτέλος — конец — 終わり 🎉; DROP TABLE ideas; --";
  int a = storage->Add(title, description);
  int b = storage->Add("Second", "x");
  EXPECT_LT(a, b);
  std::vector<Idea> ideas = storage->List();
  ASSERT_EQ(ideas.size(), 2u);
  EXPECT_EQ(ideas[0].id, a);
  EXPECT_EQ(ideas[0].title, title);
  EXPECT_EQ(ideas[0].description, description);
  EXPECT_EQ(ideas[0].score, 0);
  EXPECT_EQ(ideas[1].title, "Second");
}

TEST_P(StorageTest, CountsAVoteOncePerVoterAndIdea) {
  int id = storage->Add("Idea", "text");
  EXPECT_EQ(storage->Vote(id, "10.0.0.1", 1), VoteResult::Counted);
  EXPECT_EQ(storage->Vote(id, "10.0.0.1", 1), VoteResult::AlreadyVoted);
  // A voter cannot reverse a vote either: the opposite sign is still a second vote. The counted
  // ones are +1, -1 and +1, which gives the final score of 1.
  EXPECT_EQ(storage->Vote(id, "10.0.0.1", -1), VoteResult::AlreadyVoted);
  EXPECT_EQ(storage->Vote(id, "10.0.0.2", -1), VoteResult::Counted);
  EXPECT_EQ(storage->Vote(id, "10.0.0.3", 1), VoteResult::Counted);
  EXPECT_EQ(storage->Vote(id + 100, "10.0.0.1", 1), VoteResult::NoSuchIdea);
  EXPECT_EQ(storage->List().at(0).score, 1);
}

TEST_P(StorageTest, KeepsWhatItStoredAcrossAReopen) {
  if (GetParam() != "sqlite") GTEST_SKIP() << "a PostgreSQL cluster keeps its data by itself";
  int id = storage->Add("Lasting", "idea");
  storage->Vote(id, "a", 1);
  // The first store is closed before the file is opened again. Assigning straight away would build
  // the new store while the old one still held the file.
  storage.reset();
  storage = OpenSqlite(dir / "ideas.db");
  ASSERT_EQ(storage->List().size(), 1u);
  EXPECT_EQ(storage->List()[0].score, 1);
  EXPECT_EQ(storage->Vote(id, "a", 1), VoteResult::AlreadyVoted);
}

// The lambda puts the store's name in the test name in place of an index, so names added here may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothStores, StorageTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

struct ServerAnswers : ::testing::Test {
  TempFolder dir;
  ServerOptions options;
  std::unique_ptr<Server> server;
  ServerAnswers() {
    // With 0 here the cases expect no 429, however many requests they send from the one default
    // address.
    options.requestsPerMinute = 0;
    server = std::make_unique<Server>(OpenSqlite(dir / "ideas.db"), options);
  }
  // A multimap can hold the same name twice, which the repeated "id" case needs. The client
  // address also serves as the voter's identity.
  Answer Get(std::multimap<std::string, std::string> query, const std::string& client = "127.0.0.1") {
    return server->Handle(query, client);
  }
  // Wraps each value in single quotes as the game's submit address does, but without
  // percent-encoding, since Handle takes values already decoded.
  Answer Submit(const std::string& title, const std::string& description) {
    return Get({{"suggestion", "'" + title + "'"}, {"description", "'" + description + "'"}});
  }
};

TEST_F(ServerAnswers, StripsTheQuotesAndListsTheIdea) {
  EXPECT_EQ(Submit("It's mine", "'quoted' inside").status, 200);
  // Only the outer pair of quotes goes: "''quoted' inside'" is stored as "'quoted' inside".
  EXPECT_EQ(Get({}).body, std::string(Server::kHeader) + "<br><br>1<br>It's mine<br>'quoted' inside<br>0");
}

TEST_F(ServerAnswers, RefusesWhatTheListingCouldNotCarry) {
  const std::string longTitle(Server::kMaxTitleCharacters + 1, 'a');
  const std::string longDescription(Server::kMaxDescriptionCharacters + 1, 'b');
  std::string longestTitle;
  // Each ж is two bytes, so a limit counted in bytes would refuse this title at half its length.
  for (int i = 0; i < Server::kMaxTitleCharacters; ++i) longestTitle += "ж";  // characters, not bytes
  struct Case {
    std::string title, description;
    int status;
    const char* reason;
  } cases[] = {
      {"a<br>b", "x", 400, "may not contain <br>"},
      {"x", "one<br>two", 400, "may not contain <br>"},
      {"", "x", 400, "empty"},
      {"x", "   ", 400, "empty"},
      {longTitle, "x", 400, "longer than 100"},
      {"x", longDescription, 400, "longer than 500"},
      {"bad \xC3", "x", 400, "UTF-8"},
      {"bell\a", "x", 400, "control"},
      {"title\nbreak", "x", 400, "control"},
      {longestTitle, "line\nbreak\tok", 200, "Added"},
  };
  for (const Case& c : cases) {
    Answer a = Submit(c.title, c.description);
    EXPECT_EQ(a.status, c.status) << c.title.substr(0, 20) << " / " << c.description.substr(0, 20);
    EXPECT_NE(a.body.find(c.reason), std::string::npos) << a.body;
  }
  // Only the last case is accepted, so one stored idea shows that the refused ones left nothing
  // behind.
  EXPECT_EQ(server->storage().List().size(), 1u);
}

TEST_F(ServerAnswers, TakesExactlyTheThreeRequests) {
  Submit("Idea", "text");
  EXPECT_EQ(Get({{"id", "1"}, {"vote", "1"}}).body, "Voted");
  EXPECT_EQ(Get({{"id", "1"}, {"vote", "1"}}).body, "Already voted");
  EXPECT_EQ(Get({{"id", "1"}, {"vote", "-1"}}, "10.1.1.1").status, 200);
  EXPECT_EQ(Get({{"id", "9"}, {"vote", "1"}}).status, 404);
  for (auto bad : std::vector<std::multimap<std::string, std::string>>{
           {{"id", "1"}, {"vote", "2"}},
           {{"id", "one"}, {"vote", "1"}},
           {{"id", "1"}},
           {{"suggestion", "'x'"}},
           {{"id", "1"}, {"vote", "1"}, {"extra", "1"}},
           {{"id", "1"}, {"id", "2"}},
       })
    EXPECT_EQ(Get(bad).status, 400);
  // The two counted votes, +1 and -1 from different addresses, cancel out; the repeat and the
  // refused requests add nothing.
  EXPECT_EQ(server->storage().List().at(0).score, 0);
}

TEST(ServerRateLimit, SlowsDownOneAddressAndNotTheOthers) {
  TempFolder dir;
  ServerOptions options;
  options.requestsPerMinute = 60;
  options.burst = 5;
  Server server(OpenSqlite(dir / "ideas.db"), options);
  int refused = 0;
  // The burst lets 5 of the 20 through and the other 15 are refused. This relies on the loop
  // ending before another request is due, about a second at 60 per minute.
  for (int i = 0; i < 20; ++i) refused += server.Handle({}, "10.0.0.1").status == 429;
  EXPECT_EQ(refused, 15);
  EXPECT_EQ(server.Handle({}, "10.0.0.2").status, 200);
}

TEST(ServerStart, ServesPlainHttpOnlyOnLoopback) {
  TempFolder dir;
  ServerOptions options;
  options.plain = true;
  options.host = "0.0.0.0";
  // Port 0 lets the system choose a free port, so a busy one cannot be the cause of a failed
  // start.
  options.port = 0;
  Server server(OpenSqlite(dir / "ideas.db"), options);
  std::string error;
  EXPECT_FALSE(server.Start(&error));
  EXPECT_NE(error.find("loopback"), std::string::npos);
  // These options set only the port and leave plain mode and the certificate at their defaults,
  // which Start has to refuse as well.
  ServerOptions tls;
  tls.port = 0;
  Server noCert(OpenSqlite(dir / "other.db"), tls);
  EXPECT_FALSE(noCert.Start(&error));
}

}  // namespace
