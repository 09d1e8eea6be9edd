// Kill safety: a process killed (SIGKILL) at any moment of writing leaves a file that loads
// with the last value it finished writing or the one it was writing, never a damaged one.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

using namespace ry;
namespace fs = std::filesystem;

namespace {

// RAGYARD_KILLS sets the number of kills (scripts/soak asks for 100).
int Kills() {
  const char* n = std::getenv("RAGYARD_KILLS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 20;
}

// The child writes 1, 2, 3... to the store, saving each, and reports each value on the pipe
// once it is saved.
[[noreturn]] void WriteForever(const std::string& folder, int report, int start) {
  Prefs::Open(folder);
  for (int i = start;; ++i) {
    Prefs::SetInt("Counter", i);
    Prefs::SetFloat("Half", static_cast<float>(i) / 2);
    if (Prefs::Save()) {
      if (::write(report, &i, sizeof i) != sizeof i) _exit(3);
    }
  }
}

TEST(PrefsKill, KilledAtAnyMomentTheFileLoadsWithTheLastOrTheValueBeingWritten) {
  std::string templ = (fs::temp_directory_path() / "ragyard-kill-XXXXXX").string();
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  const fs::path dir = templ;
  std::mt19937 rng(std::random_device{}());
  int leftTemporary = 0, last = 0;
  const int kills = Kills();
  for (int k = 0; k < kills; ++k) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      WriteForever(dir.string(), fds[1], last + 1);
    }
    ::close(fds[1]);
    // Once it has saved, let it write for a while: several saves, killed at a random point in one.
    int saved = last, v = 0;
    ASSERT_EQ(::read(fds[0], &saved, sizeof saved), static_cast<ssize_t>(sizeof saved)) << "the writer saved once";
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(rng));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ran until killed";
    while (::read(fds[0], &v, sizeof v) == sizeof v) saved = v;
    ::close(fds[0]);

    leftTemporary += fs::exists(dir / "prefs.json.tmp");
    LogCapture log;
    ASSERT_TRUE(Prefs::Open(dir.string()));
    EXPECT_FALSE(log.Contains("damaged")) << log.Text();
    const int loaded = Prefs::GetInt("Counter", -1);
    EXPECT_TRUE(loaded == saved || loaded == saved + 1) << "kill " << k << ": saved " << saved << ", loaded " << loaded;
    EXPECT_EQ(Prefs::GetFloat("Half"), static_cast<float>(loaded) / 2) << "the file is one write, not a mix";
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp")) << "a leftover temporary file is removed at open";
    Prefs::Close();
    last = std::max(loaded, 0);
  }
  std::printf("%d kills survived; %d left a temporary file that the next open removed\n", kills, leftTemporary);
  fs::remove_all(dir);
}

}  // namespace
