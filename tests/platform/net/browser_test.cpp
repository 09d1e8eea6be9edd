// Opening web addresses: only http(s) addresses reach the browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/net/browser.h"

using namespace ry;

namespace {

struct CapturedOpens : ::testing::Test {
  void SetUp() override {
    Browser::SetOpenerForTests([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  // The opener holds a pointer to this fixture, so it must be gone before the fixture is
  // destroyed.
  void TearDown() override { Browser::SetOpenerForTests({}); }
  std::vector<std::string> opened;
};

TEST_F(CapturedOpens, WebAddressesAreHandedToTheBrowser) {
  for (const char* url : {"https://example.com", "http://example.com/a/b?q=1#top", "HTTPS://Example.com:8080/",
                          "https://user@host.example/path"}) {
    opened.clear();
    EXPECT_TRUE(Browser::OpenUrl(url)) << url;
    EXPECT_EQ(opened, std::vector<std::string>{url});
  }
}

TEST_F(CapturedOpens, AnythingElseIsRefusedAndLogged) {
  const char* refused[] = {
      "",
      "example.com",
      "ftp://example.com/file",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "mailto:someone@example.com",
      "https://",
      "https:///path-without-host",
      "http:/example.com",
      " https://example.com",
      "https://exa mple.com",
      "https://example.com/\nrm -rf",
      "https://example.com\t",
  };
  for (const char* url : refused) {
    // A fresh capture for each address, so that one refusal's message can't stand for the next.
    LogCapture log;
    EXPECT_FALSE(Browser::OpenUrl(url)) << "'" << url << "'";
    EXPECT_TRUE(log.Contains("Refusing to open")) << "'" << url << "'";
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(CapturedOpens, TheOpenersAnswerIsPassedOn) {
  // Replaces the opener from SetUp; TearDown clears this one as well.
  Browser::SetOpenerForTests([](const std::string&) { return false; });
  EXPECT_FALSE(Browser::OpenUrl("https://example.com"));
}

}  // namespace

namespace {

// Runs without a window (and the monkey) switch the browser off: nothing is opened, not
// even through the test opener, and the log says why.
TEST_F(CapturedOpens, SwitchedOffNothingIsOpened) {
  Browser::SetAllowed(false);
  LogCapture log;
  EXPECT_FALSE(Browser::OpenUrl("https://example.com"));
  // Switched back before the checks, as the fixture doesn't restore it.
  Browser::SetAllowed(true);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(log.Contains("opens no browser")) << log.Text();
  EXPECT_TRUE(Browser::OpenUrl("https://example.com"));
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
