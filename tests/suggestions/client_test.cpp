// Requests on the network seam against the real server on loopback over TLS, and the
// failures a player can meet: refused connections, a certificate nobody vouches for, a
// server that never answers, an error status, an answer too large.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "suggestion_fixture.h"
#include "suggestions/suggestion_box.h"

using namespace suggestions_test;
using ry::Http;

namespace {

// Members are built in declaration order, so the trust in the test CA is set up before the server
// starts and outlasts it on the way down.
struct ClientTest : ::testing::Test {
  TrustTestCa trust;
  LocalServer local;
  // A fatal failure here keeps the test body from running, so the tests use local.storage()
  // without checking the server again.
  void SetUp() override { ASSERT_TRUE(local.server) << local.error; }
};

TEST_F(ClientTest, FetchesTheListingOverTls) {
  local.storage().Add("Title", "Text");
  auto r = Http::Get(local.BaseUrl() + "suggestion_box.php");
  // Get hands back a request still under way, so each test waits for it before reading its status,
  // error or body.
  ASSERT_TRUE(WaitFor(*r));
  ASSERT_FALSE(r->failed()) << r->error();
  EXPECT_EQ(r->status(), 200);
  // Compared as a whole list: an extra entry, or an id other than 1 for the first idea, fails too.
  EXPECT_EQ(SuggestionBox::ParseListing(r->body()), (std::vector<SuggestionData>{{1, "Title", "Text", 0}}));
}

TEST_F(ClientTest, ASubmissionArrivesIntact) {
  // SubmitUrl takes no server address, so the base URL has to be set before it is called. The
  // setting is static and outlives the test, hence the reset at the end.
  ASSERT_TRUE(SuggestionBox::SetBaseUrl(local.BaseUrl()));
  // Unescaped, & would split the query, # would cut it off and + could turn into a space.
  const std::string title = "Guns & roses #2 — it's 100% <b>great</b>";
  const std::string description = "Ελληνικά, русский, 日本語, emoji 🎉 and a + plus";
  auto r = Http::Get(SuggestionBox::SubmitUrl(title, description));
  ASSERT_TRUE(WaitFor(*r));
  ASSERT_FALSE(r->failed()) << r->error();
  auto ideas = local.storage().List();
  ASSERT_EQ(ideas.size(), 1u);
  EXPECT_EQ(ideas[0].title, title);
  EXPECT_EQ(ideas[0].description, description);

  // Some markup is turned away: <b> was stored above, while <br> in a title earns a 400 and the
  // store still holds one idea.
  auto refused = Http::Get(SuggestionBox::SubmitUrl("a <br> b", "x"));
  ASSERT_TRUE(WaitFor(*refused));
  EXPECT_TRUE(refused->failed());
  EXPECT_NE(refused->error().find("400"), std::string::npos) << refused->error();
  EXPECT_EQ(local.storage().List().size(), 1u);
  SuggestionBox::SetBaseUrl("");
}

TEST_F(ClientTest, AnErrorShowsItsOwnReason) {
  ASSERT_TRUE(SuggestionBox::SetBaseUrl(local.BaseUrl()));
  // The URLs are built as the array is initialised, after the base URL is set. 9000 letters break
  // the title limit too, but the request line limit answers first with 414; 200 letters fit the
  // line and reach the title check.
  struct Case {
    std::string url, expected;
  } cases[] = {
      {SuggestionBox::SubmitUrl(std::string(9000, 'a'), "x"), "414 (The request line is longer than"},
      {SuggestionBox::SubmitUrl(std::string(200, 'a'), "x"), "400 (The title is longer than 100"},
      {local.BaseUrl() + "elsewhere.php", "404 (Only /suggestion_box.php"},
  };
  for (const Case& c : cases) {
    auto r = Http::Get(c.url);
    ASSERT_TRUE(WaitFor(*r));
    EXPECT_TRUE(r->failed());
    EXPECT_NE(r->error().find(c.expected), std::string::npos) << r->error();
  }
  SuggestionBox::SetBaseUrl("");
}

TEST_F(ClientTest, FailuresCarryTheirErrorText) {
  // Nothing listening: a port just freed.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, so bind picks a free one and getsockname reads it
  // back.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  const int freePort = ntohs(a.sin_port);
  close(s);

  LocalServer stranger({}, /*stranger=*/true);
  ASSERT_TRUE(stranger.server);
  StandInServer failing([](const httplib::Request&, httplib::Response& res) { res.status = 500; });

  // "onnect" leaves out the first letter so that either capitalisation matches.
  struct Case {
    std::string url, expected;
  } cases[] = {
      {"https://127.0.0.1:" + std::to_string(freePort) + "/suggestion_box.php", "onnect"},
      {stranger.BaseUrl() + "suggestion_box.php", "certificate"},
      {failing.BaseUrl() + "suggestion_box.php", "500"},
      {"http://ideas.example/suggestion_box.php", "secure"},
  };
  for (const Case& c : cases) {
    auto r = Http::Get(c.url);
    ASSERT_TRUE(WaitFor(*r)) << c.url;
    EXPECT_TRUE(r->failed()) << c.url;
    EXPECT_NE(r->error().find(c.expected), std::string::npos) << c.url << ": " << r->error();
    EXPECT_TRUE(r->body().empty());
  }
}

TEST(ClientTimeout, AServerThatNeverAnswersTimesOut) {
  TrustTestCa trust(/*totalTimeoutMs=*/600);
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // Nothing calls accept, so the TCP connection opens but the TLS handshake gets no reply.
  listen(s, 4);  // accepts connections (the kernel does) and never says a word
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  auto started = std::chrono::steady_clock::now();
  auto r = Http::Get("https://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/suggestion_box.php");
  ASSERT_TRUE(WaitFor(*r));
  EXPECT_TRUE(r->failed());
  // Worded by the phase the clock ran out in: "Operation timed out after ..." while waiting
  // for the answer, "SSL connection timeout" when a loaded machine was still in the handshake,
  // "Timeout was reached" when there is no detail.
  std::string error = r->error();
  std::transform(error.begin(), error.end(), error.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_TRUE(error.find("timed out") != std::string::npos || error.find("timeout") != std::string::npos) << error;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  // Closed only after the request has ended: an earlier close would break the connection instead
  // of letting the clock run out.
  close(s);
}

TEST(ClientBodyCap, AnAnswerLargerThanTheCapFails) {
  TrustTestCa trust;
  // Changes the cap alone and keeps the other settings as they are. The answer is 1 MiB, sixteen
  // times the 64 KiB allowed.
  ry::HttpSettings s = Http::Settings();
  s.maxBodyBytes = 64 * 1024;
  Http::SetSettings(s);
  StandInServer big([](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(1 << 20, 'x'), "text/plain");
  });
  auto r = Http::Get(big.BaseUrl() + "suggestion_box.php");
  ASSERT_TRUE(WaitFor(*r));
  EXPECT_TRUE(r->failed());
  EXPECT_NE(r->error().find("larger than 64 KiB"), std::string::npos) << r->error();
}

TEST(ClientRedirects, AreNotFollowedToPlainHttp) {
  TrustTestCa trust;
  StandInServer redirecting([](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://127.0.0.1:1/elsewhere");
  });
  auto r = Http::Get(redirecting.BaseUrl() + "suggestion_box.php");
  ASSERT_TRUE(WaitFor(*r));
  EXPECT_TRUE(r->failed());
  // The error must speak of the protocol; a failed connection to port 1 would read differently.
  EXPECT_NE(r->error().find("rotocol"), std::string::npos) << r->error();
}

}  // namespace
