// The suggestion box server: its storage (the same cases on SQLite and on PostgreSQL) and
// what it answers to each request, checked without the network.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "suggestion_fixture.h"
#include "suggestions/suggestion_box.h"

using namespace suggestion_server;
using suggestions_test::TempFolder;

namespace {

// PostgreSQL runs when scripts/test has started a throwaway cluster and named it here.
const char* PostgresConninfo() { return std::getenv("RAGYARD_TEST_POSTGRES"); }

// Opens an empty storage of the kind named by the parameter, so each case below runs once per
// database. As storage is declared after dir it is destroyed first, and the database is closed
// before its folder object goes.
struct StorageTest : ::testing::TestWithParam<std::string> {
  TempFolder dir;
  std::unique_ptr<Storage> storage;
  void SetUp() override {
    if (GetParam() == "sqlite") {
      storage = OpenSqlite(dir / "ideas.db");
    } else {
      // A skip in SetUp also keeps the test body from running, so no test meets the null storage.
      if (!PostgresConninfo()) GTEST_SKIP() << "RAGYARD_TEST_POSTGRES is not set (scripts/test starts a cluster)";
      storage = OpenPostgres(PostgresConninfo(), 2);
      // The cluster is shared by the tests, so ideas from an earlier one must go. The ids have to
      // start again too: a test below votes for id 1 straight after adding its first idea.
      storage->Clear();
    }
  }
};

TEST_P(StorageTest, RanksBestScoreFirstNewestFirstAndKeepsTheTextIntact) {
  // Quotes, ampersands, line breaks, SQL and several scripts: text that would come back changed if
  // it were pasted into a statement or re-encoded on the way.
  const std::string title = "Zombies & ninjas: \"quoted\", 'single', #tag, 100%";
  const std::string description = "Multi-line\nτέλος — конец — 終わり 🎉; DROP TABLE ideas; --";
  int a = storage->Add(title, description);
  int b = storage->Add("Second", "x");
  int c = storage->Add("Third", "y");
  int best = storage->Add("Best", "z");
  EXPECT_LT(a, b);
  storage->Vote(c, "someone", -1);
  storage->Vote(best, "someone", 1);
  std::vector<Idea> ideas = storage->List();
  ASSERT_EQ(ideas.size(), 4u);
  EXPECT_EQ(ideas[0].id, best);
  EXPECT_EQ(ideas[1].id, b);  // equal scores: the newer first
  EXPECT_EQ(ideas[2].id, a);
  EXPECT_EQ(ideas[2].title, title);
  EXPECT_EQ(ideas[2].description, description);
  EXPECT_EQ(ideas[3].id, c);
  EXPECT_EQ(ideas[3].score, -1);
  // The scores are 1 for best, 0 for b and a, and -1 for c, so a ranking cut at two must keep best
  // and b, in the order of the full list.
  std::vector<Ranked> top = storage->Ranking(2);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].id, best);
  EXPECT_EQ(top[1].id, b);
}

TEST_P(StorageTest, CountsAVoteOncePerVoterAndIdea) {
  int id = storage->Add("Idea", "text");
  EXPECT_EQ(storage->Vote(id, "10.0.0.1", 1), VoteResult::Counted);
  EXPECT_EQ(storage->Vote(id, "10.0.0.1", 1), VoteResult::AlreadyVoted);
  // A voter can't change sides either: the opposite vote is refused like a repeat and leaves the
  // score alone.
  EXPECT_EQ(storage->Vote(id, "10.0.0.1", -1), VoteResult::AlreadyVoted);
  EXPECT_EQ(storage->Vote(id, "10.0.0.2", -1), VoteResult::Counted);
  EXPECT_EQ(storage->Vote(id, "10.0.0.3", 1), VoteResult::Counted);
  EXPECT_EQ(storage->Vote(id + 100, "10.0.0.1", 1), VoteResult::NoSuchIdea);
  // Only the counted votes add up: 1 - 1 + 1 = 1.
  EXPECT_EQ(storage->List().at(0).score, 1);
}

TEST_P(StorageTest, KeepsWhatItStoredAcrossAReopen) {
  if (GetParam() != "sqlite") GTEST_SKIP() << "a PostgreSQL cluster keeps its data by itself";
  int id = storage->Add("Lasting", "idea");
  storage->Vote(id, "a", 1);
  // Closes the database before it is opened again, so what is read next comes from the file and
  // not from the first storage's memory.
  storage.reset();
  storage = OpenSqlite(dir / "ideas.db");
  ASSERT_EQ(storage->List().size(), 1u);
  EXPECT_EQ(storage->List()[0].score, 1);
  // The voters must last as well as the scores, or a restart would let everyone vote again.
  EXPECT_EQ(storage->Vote(id, "a", 1), VoteResult::AlreadyVoted);
}

TEST_P(StorageTest, TwoServerProcessesOnOneDatabaseActAsOne) {
  // A second storage on the same database stands for a second server process.
  std::unique_ptr<Storage> other =
      GetParam() == "sqlite" ? OpenSqlite(dir / "ideas.db") : OpenPostgres(PostgresConninfo(), 2);
  ServerOptions options;
  // Zero turns the rate limit off. The polling loop below sends a request every few milliseconds
  // and would otherwise soon be refused.
  options.requestsPerMinute = 0;
  // The fixture's storage is moved into the first server and is null from here on, so the rest of
  // the test goes through the two servers.
  Server one(std::move(storage), options), two(std::move(other), options);
  EXPECT_EQ(one.Handle({}, "10.0.0.1").Body(), Server::kHeader);  // one's listing is now built
  ASSERT_EQ(two.Handle({{"suggestion", "'Shared'"}, {"description", "'idea'"}}, "10.0.0.1").status, 200);
  EXPECT_EQ(one.Handle({{"id", "1"}, {"vote", "1"}}, "10.0.0.9").Body(), "Voted");
  // The repeat goes to the other server, so the refusal has to come from the shared database and
  // not from one server's memory.
  EXPECT_EQ(two.Handle({{"id", "1"}, {"vote", "1"}}, "10.0.0.9").Body(), "Already voted");
  EXPECT_EQ(two.Handle({{"id", "1"}, {"vote", "1"}}, "10.0.0.8").Body(), "Voted");
  // The other process learns of changes as they are made (PostgreSQL tells it a moment later).
  const std::string expected = std::string(Server::kHeader) + "<br><br>1<br>Shared<br>idea<br>2";
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (one.Handle({}, "10.0.0.1").Body() != expected && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Asks once more after the loop, so that a timeout fails with both texts printed.
  EXPECT_EQ(one.Handle({}, "10.0.0.1").Body(), expected);
  EXPECT_EQ(two.Handle({}, "10.0.0.1").Body(), expected);
}

// The parameter serves as the test's name suffix, so a failure reads "sqlite" or "postgres" rather
// than 0 or 1.
INSTANTIATE_TEST_SUITE_P(BothStores, StorageTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

TEST(SqliteStorage, GivesAnOlderFileTheListingIndex) {
  TempFolder dir;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "ideas.db").c_str(), &db), SQLITE_OK);
    // Builds the tables by hand with no index on the score, and with one idea and one vote whose
    // survival is checked after the upgrade.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE ideas (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, "
                           "description TEXT NOT NULL, score INTEGER NOT NULL DEFAULT 0);"
                           "CREATE TABLE votes (idea_id INTEGER NOT NULL REFERENCES ideas(id) ON DELETE CASCADE, "
                           "voter TEXT NOT NULL, vote INTEGER NOT NULL, PRIMARY KEY (idea_id, voter));"
                           "INSERT INTO ideas (title, description, score) VALUES ('Old', 'idea', 4);"
                           "INSERT INTO votes VALUES (1, 'a', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  // Opening the file is the step that adds the index; the old rows must come through it unchanged.
  std::unique_ptr<Storage> storage = OpenSqlite(dir / "ideas.db");
  ASSERT_EQ(storage->List().size(), 1u);
  EXPECT_EQ(storage->List()[0].score, 4);
  EXPECT_EQ(storage->Vote(1, "a", 1), VoteResult::AlreadyVoted);
  storage.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "ideas.db").c_str(), &db), SQLITE_OK);
  std::string plan;
  // SQLite calls the function once per row of the plan, and it joins all columns into one string.
  // A column may be null, and returning 0 asks for the next row.
  sqlite3_exec(
      db, "EXPLAIN QUERY PLAN SELECT id, score FROM ideas ORDER BY score DESC, id DESC LIMIT 2000",
      [](void* out, int n, char** values, char**) {
        for (int i = 0; i < n; ++i) *static_cast<std::string*>(out) += values[i] ? values[i] : "";
        return 0;
      },
      &plan, nullptr);
  sqlite3_close(db);
  EXPECT_NE(plan.find("ideas_by_score"), std::string::npos) << plan;
  // SQLite reports a temporary B-tree when it must sort the rows itself. Without one, the index
  // already gives score and id in the wanted order and reading can stop at the limit.
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << "no sorting of the whole table: " << plan;
}

// Calls the server's handler directly on a fresh SQLite file, with no socket involved. The rate
// limit is switched off before the server is built, because the tests send far more requests than
// one address would be allowed.
struct ServerAnswers : ::testing::Test {
  TempFolder dir;
  ServerOptions options;
  std::unique_ptr<Server> server;
  ServerAnswers() {
    options.requestsPerMinute = 0;
    server = std::make_unique<Server>(OpenSqlite(dir / "ideas.db"), options);
  }
  Answer Get(std::multimap<std::string, std::string> query, const std::string& client = "127.0.0.1") {
    return server->Handle(query, client);
  }
  // Wraps both values in single quotes, the form in which the server expects submitted text.
  Answer Submit(const std::string& title, const std::string& description) {
    return Get({{"suggestion", "'" + title + "'"}, {"description", "'" + description + "'"}});
  }
};

TEST_F(ServerAnswers, StripsTheQuotesAndListsTheIdea) {
  EXPECT_EQ(Submit("It's mine", "'quoted' inside").status, 200);
  // Only the outer pair of quotes goes: ''quoted' inside' is stored as 'quoted' inside, and the
  // apostrophe in the title stays.
  EXPECT_EQ(Get({}).Body(), std::string(Server::kHeader) + "<br><br>1<br>It's mine<br>'quoted' inside<br>0");
}

TEST_F(ServerAnswers, RefusesWhatTheListingCouldNotCarry) {
  const std::string longTitle(Server::kMaxTitleCharacters + 1, 'a');
  const std::string longDescription(Server::kMaxDescriptionCharacters + 1, 'b');
  std::string longestTitle;
  // Each of these letters takes two bytes in UTF-8, so a title at the limit of 100 characters is
  // 200 bytes long and must still be accepted.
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
  // Line breaks and tabs are refused as control characters in a title but allowed in a
  // description, as the last case shows.
  for (const Case& c : cases) {
    Answer a = Submit(c.title, c.description);
    EXPECT_EQ(a.status, c.status) << c.title.substr(0, 20) << " / " << c.description.substr(0, 20);
    EXPECT_NE(a.Body().find(c.reason), std::string::npos) << a.Body();
  }
  // Only the last case is valid, so a single idea proves that the refused ones were not stored
  // despite their error.
  EXPECT_EQ(server->storage().List().size(), 1u);
}

TEST_F(ServerAnswers, TakesExactlyTheThreeRequests) {
  Submit("Idea", "text");
  EXPECT_EQ(Get({{"id", "1"}, {"vote", "1"}}).Body(), "Voted");
  EXPECT_EQ(Get({{"id", "1"}, {"vote", "1"}}).Body(), "Already voted");
  EXPECT_EQ(Get({{"id", "1"}, {"vote", "-1"}}, "10.1.1.1").status, 200);
  EXPECT_EQ(Get({{"id", "9"}, {"vote", "1"}}).status, 404);
  // The multimap allows the same name twice, which lets the last case send two ids.
  for (auto bad : std::vector<std::multimap<std::string, std::string>>{
           {{"id", "1"}, {"vote", "2"}},
           {{"id", "one"}, {"vote", "1"}},
           {{"id", "1"}},
           {{"suggestion", "'x'"}},
           {{"id", "1"}, {"vote", "1"}, {"extra", "1"}},
           {{"id", "1"}, {"id", "2"}},
       })
    EXPECT_EQ(Get(bad).status, 400);
  // One vote up and one down from different addresses cancel out; any malformed request that was
  // counted would show here.
  EXPECT_EQ(server->storage().List().at(0).score, 0);
}

TEST_F(ServerAnswers, ReadsTheQueryAsSentSplittingEachPairAtItsFirstEquals) {
  // Ideas 1 to 5 must exist so that a sloppy reading of the bad queries below, such as id=5 with a
  // damaged vote, would hit a real idea and change its score.
  for (int i = 0; i < 5; ++i) Submit("Idea " + std::to_string(i), "text");
  struct Case {
    const char* query;
    int status;
  } cases[] = {
      {"?suggestion='E=mc2'&description='x=1'", 200},
      {"?suggestion='a+b%20c'&description='d%2Be%3D%26'", 200},
      {"?id=999=5&vote=1", 400},
      {"?id=5&vote=1=1", 400},
      {"?id&vote=1", 400},
      {"?id=5&vote", 400},
      {"?=5&id=5&vote=1", 400},
      {"?id=5&&vote=1", 400},
      {"?id=%35&vote=1%", 400},
      {"?id=%3&vote=1", 400},
      {"?id=%zz&vote=1", 400},
  };
  for (const Case& c : cases) {
    // Passes the raw request target, so splitting and percent-decoding are tested too: a+b%20c
    // must become "a b c", while %2B stays a plus.
    Answer a = server->HandleTarget(std::string("/suggestion_box.php") + c.query, "127.0.0.1");
    EXPECT_EQ(a.status, c.status) << c.query << ": " << a.Body();
  }
  std::vector<Idea> ideas = server->storage().List();
  // The five ideas from the start and the two valid submissions.
  ASSERT_EQ(ideas.size(), 7u);
  EXPECT_EQ(ideas[0].title, "a b c");  // the newest first
  EXPECT_EQ(ideas[0].description, "d+e=&");
  EXPECT_EQ(ideas[1].title, "E=mc2");
  EXPECT_EQ(ideas[1].description, "x=1");
  for (const Idea& idea : ideas) EXPECT_EQ(idea.score, 0) << "no vote was counted for " << idea.id;
  EXPECT_EQ(server->HandleTarget("/suggestion_box.php?", "127.0.0.1").status, 200);  // an empty query lists
  EXPECT_EQ(server->HandleTarget("/suggestion_box.phpx", "127.0.0.1").status, 404);
}

TEST_F(ServerAnswers, ListsWhatTheGameReadsBestFirst) {
  // Counts ideas by the double break that comes before each one, stepping over its 8 characters
  // after every match.
  auto count = [](const std::string& body) {
    int n = 0;
    for (size_t at = body.find("<br><br>"); at != std::string::npos; at = body.find("<br><br>", at + 8)) ++n;
    return n;
  };
  // 2,100 ideas: the best 2,000 are listed, equal scores newest first.
  for (int i = 1; i <= 2100; ++i) server->storage().Add("Idea " + std::to_string(i), "text");
  // The oldest idea would fall off the end of the list at score 0; one vote must lift it to the
  // top.
  EXPECT_EQ(Get({{"id", "1"}, {"vote", "1"}}).status, 200);
  std::string body = Get({}).Body();
  EXPECT_EQ(count(body), Server::kMaxListed);
  // Idea 1 takes the first place, and the other 1,999 go to ideas 2100 down to 102, so 101 is the
  // first one left out.
  EXPECT_EQ(body.substr(0, body.find("<br><br>2100<br>")),
            std::string(Server::kHeader) + "<br><br>1<br>Idea 1<br>text<br>1");
  EXPECT_NE(body.find("<br><br>102<br>Idea 102<br>text<br>0"), std::string::npos);
  EXPECT_EQ(body.find("<br><br>101<br>"), std::string::npos);
  EXPECT_TRUE(body.ends_with("<br><br>102<br>Idea 102<br>text<br>0"));
  // 1,800 of the longest ideas would make 4.3 MB: the listing stops at what the game reads.
  server->storage().Clear();
  // Emoji of four bytes each make the largest text the limits allow: 400 bytes of title and 2,000
  // of description per idea.
  std::string title, description;
  for (int i = 0; i < Server::kMaxTitleCharacters; ++i) title += "😀";
  for (int i = 0; i < Server::kMaxDescriptionCharacters; ++i) description += "🎉";
  for (int i = 0; i < 1800; ++i) server->storage().Add(title, description);
  body = Get({}).Body();
  EXPECT_LE(body.size(), Server::kMaxListingBytes);
  // The lower bound makes sure that the listing is cut close to the byte limit and not far below
  // it.
  EXPECT_GT(count(body), 1700);
  // The game's own parser must find as many ideas as were written, so the cut has to fall between
  // two ideas and never inside one.
  std::vector<SuggestionData> read = SuggestionBox::ParseListing(body);
  ASSERT_EQ(static_cast<int>(read.size()), count(body));
  // The newest comes first, and its id is 1800 only because clearing the storage also restarted
  // the ids.
  EXPECT_EQ(read.front().id, 1800);
}

// A throwaway cluster of its own (stopping the shared one would fail the other tests).
struct OwnCluster {
  std::string script = std::string(RAGYARD_SOURCE_DIR) + "/scripts/postgres-cluster", dir, conninfo;
  OwnCluster() {
    // The script prints the cluster's folder on one line and its connection string on the next. If
    // it fails, both strings stay empty, which the test checks before going on.
    FILE* out = popen((script + " start 2>/dev/null").c_str(), "r");
    char line[512];
    if (out && fgets(line, sizeof line, out)) dir = std::string(line, strcspn(line, "\n"));
    if (out && fgets(line, sizeof line, out)) conninfo = std::string(line, strcspn(line, "\n"));
    if (out) pclose(out);
  }
  ~OwnCluster() {
    // An empty folder name means nothing was started, so there is nothing to stop.
    if (!dir.empty()) Run("stop");
  }
  bool Run(const char* what) { return std::system((script + " " + what + " " + dir + " >/dev/null").c_str()) == 0; }
};

TEST(PostgresOutage, AnswersUnavailableWhileTheDatabaseIsDownAndNothingFailsAfter) {
  if (!PostgresConninfo()) GTEST_SKIP() << "RAGYARD_TEST_POSTGRES is not set (scripts/test starts a cluster)";
  // Declared before the server so that it is destroyed after it: the cluster stops once the
  // server's connections are gone.
  OwnCluster cluster;
  ASSERT_FALSE(cluster.conninfo.empty());
  ServerOptions options;
  options.plain = true;
  // Port 0 lets the system pick a free port, which the client then reads from the server.
  options.port = 0;
  options.requestsPerMinute = 0;
  Server server(OpenPostgres(cluster.conninfo, 3), options);
  ASSERT_TRUE(server.Start(nullptr));
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(10, 0);
  // Gives -1 when no answer came at all, which keeps a dropped connection apart from an error
  // status.
  auto status = [&](const std::string& path) {
    auto res = client.Get(("/suggestion_box.php" + path).c_str());
    return res ? res->status : -1;
  };
  const std::string submit = "?suggestion='Before'&description='the%20outage'";
  ASSERT_EQ(status(submit), 200);

  ASSERT_TRUE(cluster.Run("pause"));
  // The listing, a new idea and a vote each have to report the outage; the listing may not be
  // answered from what the server remembers.
  for (const std::string& path : {std::string(), submit, std::string("?id=1&vote=1")}) EXPECT_EQ(status(path), 503) << path;
  auto res = client.Get("/suggestion_box.php");
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("unavailable"), std::string::npos) << res->body;
  EXPECT_TRUE(res->has_header("Retry-After"));

  ASSERT_TRUE(cluster.Run("resume"));
  // Every connection of the pool comes back with its statements: not one request fails.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(status(""), 200);
    // Only the first of these votes counts. The other eleven are repeats, which still get status
    // 200, so the score ends at 1.
    EXPECT_EQ(status("?id=1&vote=1"), 200);
    EXPECT_EQ(status(submit), 200);
  }
  EXPECT_EQ(server.storage().Get({1}).at(0).score, 1);
  server.Stop();
}

TEST_F(ServerAnswers, TheListingFollowsEveryChangeAsTheStorageWouldListIt) {
  // More ideas than the server keeps ranked in memory, and votes that move old ones in and
  // ranked ones out, compared after each round with the ranking read from the storage.
  std::mt19937 rng(7);
  // Builds the listing anew from the storage, apart from the ranking the server keeps up to date,
  // so a mistake in that upkeep shows as a difference.
  auto expected = [&] {
    std::string body = Server::kHeader;
    for (const Idea& idea : server->storage().List(Server::kMaxListed))
      body += "<br><br>" + std::to_string(idea.id) + "<br>" + idea.title + "<br>" + idea.description + "<br>" +
              std::to_string(idea.score);
    return body;
  };
  int ideas = 0, voter = 0;
  for (int round = 0; round < 12; ++round) {
    // 12 rounds of 250 make 3,000 ideas. The limit of 2,000 is passed in the ninth round, and from
    // then on ideas have to drop out of the list.
    for (int i = 0; i < 250; ++i) Submit("Idea " + std::to_string(++ideas), "text");
    for (int i = 0; i < 300; ++i) {
      int id = 1 + static_cast<int>(rng() % static_cast<unsigned>(ideas));
      // The voters go round 200 addresses, so now and then one may vote for the same idea again,
      // and that must leave the listing as it was.
      Get({{"id", std::to_string(id)}, {"vote", rng() % 2 ? "1" : "-1"}}, "10.9.0." + std::to_string(++voter % 200));
    }
    ASSERT_EQ(Get({}).Body(), expected()) << "round " << round;
  }
}

TEST(ServerRateLimit, SlowsDownOneAddressAndNotTheOthers) {
  TempFolder dir;
  ServerOptions options;
  options.requestsPerMinute = 60;
  options.burst = 5;
  Server server(OpenSqlite(dir / "ideas.db"), options);
  int refused = 0;
  // Adds 1 for each refusal. The burst lets 5 requests through and the other 15 are refused; at 60
  // a minute one more is allowed per second, so the count relies on the loop taking less than
  // that.
  for (int i = 0; i < 20; ++i) refused += server.Handle({}, "10.0.0.1").status == 429;
  EXPECT_EQ(refused, 15);
  EXPECT_EQ(server.Handle({}, "10.0.0.2").status, 200);
}

// Covers two refusals to start: plain HTTP on an address that other machines can reach, and TLS
// with no certificate given.
TEST(ServerStart, ServesPlainHttpOnlyOnLoopback) {
  TempFolder dir;
  ServerOptions options;
  options.plain = true;
  // This address means every network interface, not just the local one, so the server must refuse
  // and say why.
  options.host = "0.0.0.0";
  options.port = 0;
  Server server(OpenSqlite(dir / "ideas.db"), options);
  std::string error;
  EXPECT_FALSE(server.Start(&error));
  EXPECT_NE(error.find("loopback"), std::string::npos);
  ServerOptions tls;
  tls.port = 0;
  Server noCert(OpenSqlite(dir / "other.db"), tls);
  EXPECT_FALSE(noCert.Start(&error));
}

}  // namespace
