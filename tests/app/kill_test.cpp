// The game killed (SIGKILL) at random moments while its options change keeps a preference
// file that the next start loads whole: no damaged-file report, no temporary file left.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "run_game.h"

// Each round starts the game as a child process on one shared data folder, waits for prefs.json,
// kills the child after a random delay, then runs the game again for one frame and checks its log,
// the folder and its dump. The folder carries over between rounds, so once prefs.json exists the
// wait ends at once and the kill can land during startup too.
extern char** environ;

using namespace ry::testing;
namespace fs = std::filesystem;

namespace {

// RAGYARD_KILLS sets the number of kills (scripts/soak asks for 100).
int Kills() {
  const char* n = std::getenv("RAGYARD_KILLS");
  // Unset, non-numeric, zero or negative values all fall back to 6.
  return n && std::atoi(n) > 0 ? std::atoi(n) : 6;
}

pid_t Start(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  std::string bin = RAGYARD_BIN;
  argv.push_back(bin.data());
  std::vector<std::string> copy = args;
  // The loop takes references because argv keeps pointers into these strings, which must live
  // until posix_spawn returns.
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Comes after the open, so that stderr joins stdout in the log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn returns an error number and may leave pid unspecified; -1 makes the caller's
  // assert stop before kill, where -1 would signal every process it may.
  if (posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST(Kill, KilledWhileOptionsChangeTheNextStartLoadsThePreferencesWhole) {
  TempDir dir;
  const std::string data = dir / "data";
  {
    // Open the options, flip a toggle and set a slider, close them (which saves), again and again.
    std::ofstream s(dir / "options.jsonl");
    for (int f = 0; f < 60000; f += 8) {
      // The slider click moves by 56 pixels a round, wrapping within 400 to 899: frame 0 gives
      // 400, frame 8 gives 456, frame 72 gives 404.
      s << R"({"frame":)" << f << R"(,"do":"click","ui":"Options Button"})" << "\n"
        << R"({"frame":)" << f + 2 << R"(,"do":"click","ui":"ShowFramesPerSecond Toggle"})" << "\n"
        << R"({"frame":)" << f + 4 << R"(,"do":"click","x":)" << 400 + (f * 7) % 500 << R"(,"y":480})" << "\n"
        << R"({"frame":)" << f + 6 << R"(,"do":"click","ui":"Options Button"})" << "\n";
    }
    s << R"({"frame":60000,"do":"quit"})" << "\n";
  }
  std::mt19937 rng(std::random_device{}());
  int leftTemporary = 0;
  const int kills = Kills();
  for (int k = 0; k < kills; ++k) {
    pid_t pid = Start({"--headless", "--script", dir / "options.jsonl", "--data-dir", data}, dir / "run.log");
    ASSERT_GT(pid, 0);
    // Wait for the first save, then kill at a random moment of play.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(data + "/prefs.json") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400000)(rng)));
    ::kill(pid, SIGKILL);
    // Reaping the child also ensures it is gone before the next start opens the same folder.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "still playing when killed: " << ReadText(dir / "run.log");
    // Counted before the next start, which removes the file.
    leftTemporary += fs::exists(data + "/prefs.json.tmp");

    ASSERT_EQ(RunGame("--headless --frames 1 --data-dir " + data + " --dump " + (dir / "d.json"), dir / "next.log"), 0)
        << ReadText(dir / "next.log");
    const std::string next = ReadText(dir / "next.log");
    EXPECT_EQ(next.find("damaged"), std::string::npos) << "kill " << k << ": " << next;
    EXPECT_FALSE(fs::exists(data + "/prefs.json.tmp")) << "kill " << k << ": the leftover is removed at start";
    for (const auto& e : fs::directory_iterator(data))
      EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
    nlohmann::json d = ReadJson(dir / "d.json");
    // A missing option reads as null here and fails too.
    EXPECT_TRUE(d["options"]["ShowFramesPerSecond"].is_boolean()) << d["options"].dump();
  }
  std::printf("%d kills of the game survived; %d left a temporary file that the next start removed\n", kills,
              leftTemporary);
}

}  // namespace
