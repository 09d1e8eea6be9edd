// The game runs headless for a number of frames and reports the scene it leaves.
#include <gtest/gtest.h>

#include "run_game.h"

using namespace ry::testing;
using nlohmann::json;

// Each test runs the game through RunGame in its own temporary directory, so no preferences carry
// over between tests, and judges it by the exit code, the log and the JSON dumps it wrote. A run
// ends at the --frames count or at a quit in its script, and --dump then records the scene it
// ended on. Exit code 0 is asserted before a dump is read, since a failed run may have left none.
// Refused input gives exit code 2, while damaged preferences still let the game run to a normal
// end.
TEST(HeadlessRun, CratesComeToRestOnTheGround) {
  TempDir dir;
  ASSERT_EQ(RunGame("--headless --frames 600 --data-dir " + (dir / "data") + " --dump " + (dir / "d.json"), dir / "log"), 0)
      << ReadText(dir / "log");
  json d = ReadJson(dir / "d.json");
  ASSERT_TRUE(d.is_object());
  EXPECT_EQ(d["frame"], 600);
  // 600 frames make 10 s of game time, so a frame counts as 1/60 s however long the run really
  // took.
  EXPECT_NEAR(d["time"].get<double>(), 10.0, 1e-3);
  int crates = 0;
  for (auto& o : d["objects"]) {
    if (o["name"] != "Crate") continue;
    ++crates;
    EXPECT_LT(std::hypot(o["velocity"][0].get<double>(), o["velocity"][1].get<double>()), 0.05) << o.dump();
    EXPECT_GT(o["position"][1].get<double>(), 0.4) << "above the ground's top (y = 0)";
    EXPECT_LT(o["position"][1].get<double>(), 2.5) << "fell from where it started";
  }
  EXPECT_EQ(crates, 3);
  for (const char* name : {"Ground", "Left Wall", "Right Wall"}) {
    bool found = false;
    for (auto& o : d["objects"])
      if (o["name"] == name) {
        found = true;
        EXPECT_EQ(o["layer"], "Environment");
      }
    EXPECT_TRUE(found) << name;
  }
  for (const char* key : {"people", "ui", "counts", "options", "camera", "timeScale"})
    EXPECT_TRUE(d.contains(key)) << key;
}

TEST(HeadlessRun, ScriptDumpsMidwayAndQuits) {
  TempDir dir;
  {
    // The inner block closes the stream, so the whole script is on disk before the game opens it.
    std::ofstream s(dir / "s.jsonl");
    s << "# drop, look, leave\n"
      << R"({"frame": 5, "do": "dump", "file": ")" << (dir / "early.json") << "\"}\n"
      << R"({"frame": 120, "do": "quit"})" << "\n";
  }
  ASSERT_EQ(RunGame("--headless --script " + (dir / "s.jsonl") + " --data-dir " + (dir / "data") + " --dump " +
                        (dir / "end.json"),
                    dir / "log"),
            0)
      << ReadText(dir / "log");
  EXPECT_EQ(ReadJson(dir / "early.json")["frame"], 5);
  EXPECT_EQ(ReadJson(dir / "end.json")["frame"], 120);
}

TEST(HeadlessRun, BadScriptOrArgumentsAreRefusedClearly) {
  TempDir dir;
  {
    std::ofstream s(dir / "bad.jsonl");
    // The first line is valid and the second is not, so finding ":2:" in the log shows that lines
    // are counted from 1.
    s << R"({"frame": 0, "do": "mouse", "button": "down", "x": 1, "y": 1})" << "\n"
      << R"({"frame": 1, "do": "fly"})" << "\n";
  }
  EXPECT_EQ(RunGame("--headless --frames 10 --data-dir " + (dir / "data") + " --script " + (dir / "bad.jsonl"), dir / "log"), 2);
  EXPECT_NE(ReadText(dir / "log").find(":2:"), std::string::npos) << "names the bad line: " << ReadText(dir / "log");
  EXPECT_EQ(RunGame("--frames", dir / "log2"), 2);
  EXPECT_EQ(RunGame("--headless --data-dir " + (dir / "data"), dir / "log3"), 2) << "headless needs an end";
}

TEST(HeadlessRun, DamagedPreferencesAreSetAsideAndReported) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "data");
  { std::ofstream(dir / "data/prefs.json") << "{ this is not json"; }
  ASSERT_EQ(RunGame("--headless --frames 2 --data-dir " + (dir / "data"), dir / "log"), 0) << ReadText(dir / "log");
  std::string log = ReadText(dir / "log");
  EXPECT_NE(log.find("damaged"), std::string::npos) << log;
  bool kept = false;
  // The test knows only the start of the new name, so it searches the directory for that prefix.
  for (auto& e : std::filesystem::directory_iterator(dir.path / "data"))
    if (e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0)
      kept = ReadText(e.path().string()) == "{ this is not json";
  EXPECT_TRUE(kept) << "the damaged file is kept, unchanged, under another name";
}
