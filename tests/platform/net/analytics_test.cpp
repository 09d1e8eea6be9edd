// Usage analytics recorded as JSON lines in a real folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/log.h"
#include "platform/net/analytics.h"

using namespace ry;
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Checks the analytics log by sending events into a folder of its own and reading the files back,
// so the tests see what is on disk and not only what the class remembers. Analytics is used
// through static calls, so its state outlives a test: SetUp switches it on and clears the recent
// events, and TearDown closes it before the folder is deleted. A test opens a folder, sends, and
// then parses the log with Lines or lists the folder with Names. Failures are judged by counting
// words in the captured program log.
struct AnalyticsFolder : ::testing::Test {
  void SetUp() override {
    // The process id and the test's name keep runs at the same time, and tests within one run, out
    // of each other's folders.
    root = fs::temp_directory_path() /
           ("ragyard-analytics-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    Analytics::SetEnabled(true);
    Analytics::ClearRecentEvents();
  }
  void TearDown() override {
    Analytics::Close();
    Analytics::SetEnabled(true);
    fs::remove_all(root);
  }
  // A file that can't be opened gives an empty list, while a line that isn't complete JSON makes
  // json::parse throw and so fails the test.
  static std::vector<json> Lines(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
  }
  static std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared
    // with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  fs::path root;
};

TEST_F(AnalyticsFolder, EachEventIsOneJsonLineWithItsParameters) {
  fs::path folder = root / "data" / "Ragyard";  // created on open
  ASSERT_TRUE(Analytics::Open(folder.string()));
  Analytics::Send("Reset Button Press");
  Analytics::Send("Grab Tool Button Press", {{"Toggle", true}});
  Analytics::Send("Mixed", {{"count", 3}, {"ratio", 0.1f}, {"label", "a \"quoted\" name"}, {"off", false}});

  // The log is still open here, so each event must have reached the file by the time Send returns.
  std::vector<json> lines = Lines(folder / Analytics::kFileName);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "Reset Button Press");
  EXPECT_EQ(lines[0]["params"], json::object());
  EXPECT_EQ(lines[1]["event"], "Grab Tool Button Press");
  EXPECT_EQ(lines[1]["params"], (json{{"Toggle", true}}));
  EXPECT_TRUE(lines[1]["params"]["Toggle"].is_boolean());
  const json& p = lines[2]["params"];
  EXPECT_TRUE(p["count"].is_number_integer());
  EXPECT_EQ(p["count"], 3);
  // 0.1f widened to a double would print as 0.10000000149011612, so this holds only if the float
  // is written in its short form.
  EXPECT_EQ(p["ratio"].dump(), "0.1");
  EXPECT_EQ(p["label"], "a \"quoted\" name");
  EXPECT_EQ(p["off"], false);
  std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  for (const json& l : lines) EXPECT_TRUE(std::regex_match(l["time"].get<std::string>(), iso)) << l["time"];

  // The test hook sees the same events.
  auto recent = Analytics::RecentEvents();
  ASSERT_EQ(recent.size(), 3u);
  EXPECT_EQ(recent[1].name, "Grab Tool Button Press");
  EXPECT_EQ(recent[1].params, (Analytics::Params{{"Toggle", true}}));

  // A later run appends to the same file.
  Analytics::Close();
  ASSERT_TRUE(Analytics::Open(folder.string()));
  Analytics::Send("Reset Button Press");
  EXPECT_EQ(Lines(folder / Analytics::kFileName).size(), 4u);
}

TEST_F(AnalyticsFolder, TheLogRotatesAtItsSizeKeepingOneOlderFile) {
  Analytics::SetRotateBytesForTests(1000);
  ASSERT_TRUE(Analytics::Open(root.string()));
  for (int i = 0; i < 100; ++i) Analytics::Send("Spawn Button Press", {{"n", i}});
  // The limit is static and TearDown doesn't touch it, so it is set back before the checks, where
  // a failing ASSERT would leave the test.
  Analytics::SetRotateBytesForTests(0);
  const fs::path log = root / Analytics::kFileName, old = root / Analytics::kOldFileName;
  ASSERT_TRUE(fs::exists(old));
  EXPECT_LE(fs::file_size(log), 1000u);
  EXPECT_LE(fs::file_size(old), 1000u);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"analytics.log", "analytics.log.1"})) << "never more than two files";
  // The newest events are in the log, the ones before them in the older file, in order.
  std::vector<json> older = Lines(old), newer = Lines(log);
  ASSERT_FALSE(newer.empty());
  EXPECT_EQ(newer.back()["params"]["n"], 99);
  // No event may be lost or doubled at the change of files: if the log starts at n = 90, the older
  // file must end at 89.
  EXPECT_EQ(older.back()["params"]["n"].get<int>() + 1, newer.front()["params"]["n"].get<int>());
}

TEST_F(AnalyticsFolder, DisabledAnalyticsSendsNothing) {
  ASSERT_TRUE(Analytics::Open(root.string()));
  Analytics::SetEnabled(false);
  Analytics::Send("Reset Button Press");
  Analytics::Send("Grab Tool Button Press", {{"Toggle", false}});
  // Opening succeeded, yet there must be no file: the log appears with the first event written,
  // not with Open.
  EXPECT_FALSE(fs::exists(root / Analytics::kFileName));
  EXPECT_TRUE(Analytics::RecentEvents().empty());

  Analytics::SetEnabled(true);
  Analytics::Send("Reset Button Press");
  // One line, not three: events sent while disabled are dropped, not held back for later.
  EXPECT_EQ(Lines(root / Analytics::kFileName).size(), 1u);
}

TEST_F(AnalyticsFolder, AnUnwritablePlaceIsReportedOnceAndNeverFatal) {
  // A folder that cannot exist: its parent is a file (holds even when running as root).
  fs::create_directories(root);
  // The unnamed stream closes at the end of this statement, so the file is on disk before Open
  // tries to use it as a folder.
  std::ofstream(root / "a-file") << "x";
  {
    LogCapture log;
    EXPECT_FALSE(Analytics::Open((root / "a-file" / "data").string()));
    Analytics::Send("Reset Button Press");
    Analytics::Send("Reset Button Press");
    EXPECT_EQ(Count(log.Text(), "Analytics"), 1) << log.Text();
  }
  // A folder that exists but whose log cannot be written (the name is taken by a folder).
  fs::create_directories(root / "ok" / Analytics::kFileName);
  {
    LogCapture log;
    // Open succeeds because the folder is there; the trouble only shows when Send tries to write.
    ASSERT_TRUE(Analytics::Open((root / "ok").string()));
    Analytics::Send("Reset Button Press");
    Analytics::Send("Grab Tool Button Press", {{"Toggle", true}});
    EXPECT_EQ(Count(log.Text(), "cannot write"), 1) << log.Text();
  }
  // Two sends from each block: neither the failed Open nor the second one clears the recent
  // events.
  EXPECT_EQ(Analytics::RecentEvents().size(), 4u) << "the sends themselves went on";
}

}  // namespace
