// The monkey plays by itself, reaches every control, and its input replays exactly.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "app/fault_report.h"
#include "run_game.h"

using namespace ry::testing;
using nlohmann::json;

namespace {

// The names the monkey's script says it pressed ("# frame N: press NAME with ...").
std::set<std::string> Pressed(const std::string& script) {
  std::set<std::string> names;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find(": press ");
    if (line.rfind("# frame ", 0) != 0 || at == std::string::npos) continue;
    std::string rest = line.substr(at + 8);
    names.insert(rest.substr(0, rest.find(" with ")));
  }
  return names;
}

struct MonkeyRun : ::testing::TestWithParam<const char*> {};

TEST_P(MonkeyRun, ItsScriptReplaysToTheSameScene) {
  TempDir dir;
  const std::string flags = std::string("--headless ") + GetParam();
  ASSERT_EQ(RunGame(flags + " --monkey 7 --frames 1500 --monkey-script " + (dir / "m.jsonl") + " --data-dir " +
                        (dir / "a") + " --dump " + (dir / "monkey.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  EXPECT_NE(ReadText(dir / "log").find("monkey seed 7"), std::string::npos) << "prints its seed";
  const std::string script = ReadText(dir / "m.jsonl");
  EXPECT_NE(script.find("--script THIS_FILE"), std::string::npos) << "says how to replay it";
  ASSERT_EQ(RunGame(flags + " --script " + (dir / "m.jsonl") + " --data-dir " + (dir / "b") + " --dump " +
                        (dir / "replay.json"),
                    dir / "log2"),
            0)
      << ReadText(dir / "log2");
  json a = ReadJson(dir / "monkey.json"), b = ReadJson(dir / "replay.json");
  EXPECT_EQ(a["frame"], 1500);
  EXPECT_EQ(a, b);
}

INSTANTIATE_TEST_SUITE_P(MouseAndTouch, MonkeyRun, ::testing::Values("", "--touch"),
                         [](const auto& info) { return std::string(*info.param ? "Touch" : "Mouse"); });

// Found by walking the interface: every toolbar button, every option's control and every
// catalogue entry gets pressed in a run of 50,000 frames (14 minutes of play): the middle
// sliders of the options list are in view only now and then, and every panel the toolbar
// gains shares the monkey's attention.
TEST(Monkey, PressesEveryControlItFinds) {
  TempDir dir;
  ASSERT_EQ(RunGame("--headless --monkey 1 --frames 50000 --monkey-script " + (dir / "m.jsonl") + " --data-dir " +
                        (dir / "data") + " --dump " + (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  const std::set<std::string> pressed = Pressed(ReadText(dir / "m.jsonl"));
  std::string all;
  for (const std::string& p : pressed) all += p + "; ";
  for (const char* button : {"Camera Tool Button", "Grab Tool Button", "Spawn Button", "Options Button", "Time Button",
                             "Restart Button", "Clean Button", "Link Button", "Time Scale Slider", "Pause Button",
                             "Reset Options Button", "Delete Button", "Possess Button", "Delete Mode Button", "Control Button",
                             "Save Button"})
    EXPECT_TRUE(pressed.count(button)) << button << " not among: " << all;
  json end = ReadJson(dir / "end.json");
  for (const auto& [option, value] : end["options"].items())
    EXPECT_TRUE(pressed.count(option + " Slider") || pressed.count(option + " Toggle")) << option << " not among: " << all;
  int previews = 0;
  for (const std::string& p : pressed) previews += p.size() > 8 && p.ends_with(" Preview");
  EXPECT_GE(previews, 4) << all;
}

// A crash says which frame it was in, with the run's context, then ends the process as the
// fault would have.
TEST(FaultReportDeathTest, ACrashNamesItsFrame) {
  EXPECT_DEATH(
      {
        app::FaultReport::Install("monkey seed 3; input so far in m.jsonl");
        app::FaultReport::SetFrame(4321);
        std::abort();
      },
      "crash .* at frame 4321 \\(monkey seed 3; input so far in m.jsonl\\)");
}

}  // namespace

// Without --data-dir the monkey plays in a throwaway data folder: the player's preferences
// stay as they were, it leaves no usage log among them, and the throwaway folder goes too.
TEST(Monkey, WithoutADataFolderLeavesThePlayersFilesAlone) {
  TempDir home;
  const std::filesystem::path data = home.path / "data/Ragyard/Ragyard";
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(home.path / "tmp");
  const std::string prefs = R"({"Options Panel BloodLossOnHit": 7.0})";
  std::ofstream(data / "prefs.json") << prefs;
  const std::string env = "HOME='" + home.path.string() + "' XDG_DATA_HOME='" + (home / "data") + "' TMPDIR='" +
                          (home / "tmp") + "' ";
  ASSERT_EQ(RunGame("--headless --monkey 2 --frames 1500", home / "log", env), 0) << ReadText(home / "log");
  EXPECT_EQ(ReadText((data / "prefs.json").string()), prefs);
  std::vector<std::string> files;
  for (auto& e : std::filesystem::recursive_directory_iterator(data)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"prefs.json"});
  EXPECT_TRUE(std::filesystem::is_empty(home.path / "tmp")) << "the throwaway folder is removed";
}
