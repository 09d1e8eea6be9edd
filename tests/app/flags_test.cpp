// The flags of the command line are described in one table: `--help`, the committed manual
// page and the README's table of flags all say what it says, and the game takes exactly
// the flags it lists.
#include <gtest/gtest.h>

#include "app/flags.h"
#include "app/options.h"
#include "run_game.h"

using namespace ry::testing;

namespace {

// The values a flag's arguments are given to see that it is taken.
std::vector<std::string> SampleArgs(const app::Flag& f) {
  const std::string args = f.args;
  if (args.empty()) return {};
  if (args == "W H") return {"640", "480"};
  if (args == "N" || args == "SEED") return {"1"};
  if (args == "URL") return {"https://example.com/"};
  return {"x"};
}

}  // namespace

TEST(Flags, TheManualPageAndTheReadmeSayWhatTheTableSays) {
  for (const app::GeneratedPart& part : app::GeneratedParts()) {
    SCOPED_TRACE(part.file);
    const std::string text = ReadText(std::string(RAGYARD_SOURCE_DIR) + "/" + part.file);
    const auto written = app::WithGeneratedPart(text, part, part.write());
    ASSERT_TRUE(written) << "the marker lines around the flags are missing";
    EXPECT_EQ(*written, text) << "out of date: run `cmake --build BUILD --target ry_docs` to write the flags again";
  }
  // Every flag shows in each, with its arguments.
  const std::string readme = ReadText(std::string(RAGYARD_SOURCE_DIR) + "/README.md");
  const std::string man = app::ManPageOptions();
  for (const app::Flag& f : app::Flags()) {
    const std::string head = std::string(f.name) + (*f.args ? " " + std::string(f.args) : "");
    EXPECT_NE(readme.find("| `" + head + "` |"), std::string::npos) << head;
    EXPECT_NE(app::UsageText().find("  " + head + " "), std::string::npos) << head;
    std::string roffName;
    for (char c : std::string(f.name)) roffName += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(man.find(roffName + (*f.args ? " \"" : "\n")), std::string::npos) << head;
  }
}

TEST(Flags, TheGameTakesEveryFlagOfTheTableAndNoOther) {
  for (const app::Flag& f : app::Flags()) {
    std::vector<std::string> words = {"ragyard", f.name};
    for (const std::string& a : SampleArgs(f)) words.push_back(a);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    app::Options o;
    std::string error;
    app::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
    EXPECT_EQ(error.find("unknown option"), std::string::npos) << f.name << ": " << error;
    EXPECT_EQ(error.find("not taken"), std::string::npos) << f.name << ": " << error;
  }
  std::string fly = "--fly", self = "ragyard";
  char* argv[] = {self.data(), fly.data()};
  app::Options o;
  std::string error;
  EXPECT_FALSE(app::ParseOptions(2, argv, o, error));
  EXPECT_EQ(error, "unknown option --fly (see --help)");

  TempDir dir;
  ASSERT_EQ(RunGame("--help", dir / "out"), 0);
  EXPECT_EQ(ReadText(dir / "out"), app::UsageText()) << "--help prints the table";
}
