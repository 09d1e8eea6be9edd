/*
 * Feeds flag lists straight to app::ParseOptions, without starting the game, and checks the fields
 * it fills in on success and the error text it gives on refusal. Each parse gets a fresh Options
 * and error string, so nothing carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/options.h"

namespace {
// Puts a program name in front, as in a real argv, so the tests list only flags. Taking args by
// value keeps the insert out of the caller's list.
bool Parse(std::vector<const char*> args, app::Options& o, std::string& err) {
  args.insert(args.begin(), "ragyard");
  return app::ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), o, err);
}
}  // namespace

TEST(Options, ParsesTheDocumentedFlags) {
  app::Options o;
  std::string err;
  ASSERT_TRUE(Parse({"--headless", "--frames", "600", "--windowed", "800", "600", "--touch", "--dump", "d.json",
                     "--script", "s.jsonl", "--data-dir", "/tmp/x", "--seed", "3"},
                    o, err))
      << err;
  EXPECT_TRUE(o.headless && o.touch);
  EXPECT_EQ(*o.frames, 600);
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_EQ(o.dump, "d.json");
  EXPECT_EQ(o.script, "s.jsonl");
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(*o.seed, 3u);
}

TEST(Options, TheMonkeySparesEachCommaSeparatedWord) {
  app::Options o;
  std::string err;
  ASSERT_TRUE(Parse({"--monkey", "4", "--monkey-spare", "Automatically,,Reset Button"}, o, err)) << err;
  // The two commas make three pieces; the empty middle one is dropped, and the space inside "Reset
  // Button" stays.
  EXPECT_EQ(o.monkeySpare, (std::vector<std::string>{"Automatically", "Reset Button"}));
}

TEST(Options, RefusesWhatCannotWork) {
  // The error must contain the text in mentions, so a case refused for an unrelated reason still
  // fails.
  struct Case { std::vector<const char*> args; const char* mentions; };
  for (const Case& c : {Case{{"--frames", "x"}, "--frames"}, Case{{"--frames"}, "--frames"},
                        Case{{"--windowed", "10", "10"}, "--windowed"}, Case{{"--bogus"}, "--bogus"},
                        Case{{"--headless", "--screenshot", "a.png"}, "window"},
                        Case{{"--monkey-spare", "Reset"}, "needs --monkey"},
                        Case{{"--monkey", "1", "--monkey-spare", ",,"}, "at least one word"}}) {
    app::Options o;
    std::string err;
    EXPECT_FALSE(Parse(c.args, o, err));
    EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
  }
}
