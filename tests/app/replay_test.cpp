// Every fault the monkey has found, replayed from its script in tests/app/replays/: the game
// plays each to the end without a fault.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "run_game.h"

using namespace ry::testing;
namespace fs = std::filesystem;

namespace {

const fs::path kReplays = fs::path(RAGYARD_SOURCE_DIR) / "tests/app/replays";

// File names listed in PENDING (their fix comes from another branch).
std::set<std::string> Pending() {
  std::set<std::string> names;
  std::istringstream in(ReadText((kReplays / "PENDING").string()));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    names.insert(line.substr(0, line.find_first_of(" \t")));
  }
  return names;
}

// The flags its header gives ("#   ragyard FLAGS --script THIS_FILE") and its last frame.
void ReadReplay(const std::string& text, std::string* flags, long* lastFrame) {
  std::smatch m;
  static const std::regex header(R"(#\s+ragyard (.*) --script THIS_FILE)");
  if (std::regex_search(text, m, header)) *flags = m[1];
  static const std::regex frame(R"(\{"frame":(\d+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), frame); it != std::sregex_iterator(); ++it)
    *lastFrame = std::max(*lastFrame, std::stol((*it)[1]));
}

TEST(Replays, EveryFaultTheMonkeyFoundPlaysThroughNow) {
  const std::set<std::string> pending = Pending();
  int played = 0;
  for (const auto& entry : fs::directory_iterator(kReplays)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".jsonl") continue;
    if (pending.count(name)) {
      std::printf("skipped %s: its fix is pending (tests/app/replays/PENDING)\n", name.c_str());
      continue;
    }
    SCOPED_TRACE(name);
    std::string flags;
    long last = 0;
    ReadReplay(ReadText(entry.path().string()), &flags, &last);
    TempDir dir;
    // Past the last frame it has input for: where the fault was.
    int rc = RunGame(flags + " --frames " + std::to_string(last + 120) + " --script '" + entry.path().string() +
                         "' --data-dir " + (dir / "data"),
                     dir / "log");
    EXPECT_EQ(rc, 0) << ReadText(dir / "log").substr(0, 4000);
    ++played;
  }
  std::printf("%d replays played through\n", played);
}

}  // namespace
