// Bad input as a hostile player or file would give it: each is refused with a clear, short
// message and exit code 2, or set aside, and never crashes, hangs or floods the log.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "run_game.h"

using namespace ry::testing;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps NUL bytes and line ends exactly as given. The stream creates no folders, so a
// test that writes into a subfolder has to make it first.
void Write(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// The brackets are balanced, so only depth or length can be at fault. The line takes 2 * depth +
// 33 bytes before its line end: 20,033 for 10,000 levels, below the 65,536 limit, so the depth
// check answers; 100,033 for 50,000, so the length check does.
std::string Nested(int depth) {
  return R"({"frame":0,"do":"wheel","delta":)" + std::string(depth, '[') + std::string(depth, ']') + "}\n";
}

struct Case {
  const char* name;
  std::function<std::string(const TempDir&)> args;  // writes what it needs, returns the flags
  int exitCode;
  const char* says;  // in the log
};

TEST(BadInput, EachIsRefusedOrSetAsideWithAShortMessage) {
  // Several rows sit right at an edge. Seed 4294967296 is one more than 32 bits hold. The NUL
  // script is built with its length, 29, because the literal would otherwise end at the NUL, and
  // what stands before it is a valid quit action. /dev/zero has no line end, so reading must stop
  // at the limit or the run would hang. The recording case spells the same file as "/./s", which a
  // plain comparison of path texts would miss.
  const Case cases[] = {
      {"script nesting 50,000 arrays", [](const TempDir& d) { Write(d / "s", Nested(50000)); return "--headless --frames 5 --script " + (d / "s"); }, 2, "longer than 65536 bytes"},
      {"script nesting 10,000 arrays", [](const TempDir& d) { Write(d / "s", Nested(10000)); return "--headless --frames 5 --script " + (d / "s"); }, 2, "deeper than 32 levels"},
      {"script line of 1 MB", [](const TempDir& d) { Write(d / "s", "{\"frame\":0,\"do\":\"click\",\"ui\":\"" + std::string(1 << 20, 'x') + "\"}\n"); return "--headless --frames 5 --script " + (d / "s"); }, 2, "longer than 65536 bytes"},
      {"text after a NUL byte in a script", [](const TempDir& d) { Write(d / "s", std::string("{\"frame\":0,\"do\":\"quit\"}\0junk\n", 29)); return "--headless --script " + (d / "s"); }, 2, "NUL byte"},
      {"headless script that never quits", [](const TempDir& d) { Write(d / "s", "{\"frame\":3,\"do\":\"wheel\",\"delta\":1}\n"); return "--headless --script " + (d / "s"); }, 2, "never quits"},
      {"headless script /dev/null", [](const TempDir&) { return std::string("--headless --script /dev/null"); }, 2, "never quits"},
      {"script from an endless input", [](const TempDir&) { return std::string("--headless --frames 5 --script /dev/zero"); }, 2, "longer than 65536 bytes"},
      {"script that is a folder", [](const TempDir& d) { return "--headless --frames 5 --script " + d.path.string(); }, 2, "is a folder"},
      {"--frames too big to hold", [](const TempDir&) { return std::string("--headless --frames 99999999999999999999999"); }, 2, "--frames needs"},
      {"--seed past 32 bits", [](const TempDir&) { return std::string("--headless --frames 5 --seed 4294967296"); }, 2, "from 0 to 4294967295"},
      {"--seed negative", [](const TempDir&) { return std::string("--headless --frames 5 --seed -1"); }, 2, "from 0 to 4294967295"},
      {"--data-dir empty", [](const TempDir&) { return std::string("--headless --frames 5 --data-dir ''"); }, 2, "--data-dir needs a path"},
      {"--monkey with a script", [](const TempDir&) { return std::string("--headless --frames 5 --monkey 1 --script x"); }, 2, "leave out --script"},
      {"--monkey-script alone", [](const TempDir& d) { return "--headless --frames 5 --monkey-script " + (d / "m"); }, 2, "needs --monkey"},
      {"--headless --monkey without an end", [](const TempDir&) { return std::string("--headless --monkey 1"); }, 2, "needs --frames"},
      {"recording over the script it plays", [](const TempDir& d) { Write(d / "s", "{\"frame\":3,\"do\":\"quit\"}\n"); return "--headless --script " + (d / "s") + " --record-script " + d.path.string() + "/./s"; }, 2, "write over the script"},
      {"--monkey-script in a missing folder", [](const TempDir& d) { return "--headless --frames 5 --monkey 1 --monkey-script " + (d / "no/such/m"); }, 2, "cannot write the script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so no script, log or preference file carries over to the next.
    TempDir dir;
    std::string args = c.args(dir);
    // Keeps the run's data inside the temporary folder, except where the case tests --data-dir
    // itself.
    if (args.find("--data-dir") == std::string::npos) args += " --data-dir " + (dir / "data");
    EXPECT_EQ(RunGame(args, dir / "log"), c.exitCode);
    const std::string log = ReadText(dir / "log");
    EXPECT_NE(log.find(c.says), std::string::npos) << log.substr(0, 2000);
    // Catches a message that repeats a large input, such as the 1 MB line.
    EXPECT_LT(log.size(), 4000u) << "a short message, not an echo of the input";
  }
}

// A preference file with text after a NUL byte is damaged: set aside whole, the run goes on.
TEST(BadInput, PreferencesWithANulByteAreSetAside) {
  TempDir dir;
  fs::create_directories(dir.path / "data");
  // The length is passed so that the string goes on past the NUL. The part before it is valid JSON
  // by itself, so a reader that stopped there would take the file as good and report nothing.
  const std::string damaged("{\"ints\": {}}\0{\"ints\": {\"Options Panel ShowFramesPerSecond\": 1}}", 62);
  Write(dir / "data/prefs.json", damaged);
  ASSERT_EQ(RunGame("--headless --frames 2 --data-dir " + (dir / "data"), dir / "log"), 0) << ReadText(dir / "log");
  EXPECT_NE(ReadText(dir / "log").find("NUL byte"), std::string::npos) << ReadText(dir / "log");
  bool kept = false;
  // The name is matched by its beginning only, as the rest of it is not fixed here. Comparing the
  // content shows that the bytes after the NUL were kept too.
  for (const auto& e : fs::directory_iterator(dir.path / "data"))
    if (e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0) kept = ReadText(e.path().string()) == damaged;
  EXPECT_TRUE(kept) << "set aside with its bytes";
}

// A 60 KB element name echoed into the log is cut to a line of bounded length.
TEST(BadInput, LongNamesAreCutInTheLog) {
  TempDir dir;
  // With 60,000 letters the line stays below the 65,536 byte limit, so the script is accepted and
  // the name gets as far as the log. The quit at frame 3 ends the run with code 0.
  Write(dir / "s", "{\"frame\":1,\"do\":\"click\",\"ui\":\"" + std::string(60000, 'n') + "\"}\n{\"frame\":3,\"do\":\"quit\"}\n");
  ASSERT_EQ(RunGame("--headless --script " + (dir / "s") + " --data-dir " + (dir / "data"), dir / "log"), 0);
  const std::string log = ReadText(dir / "log");
  EXPECT_NE(log.find("bytes cut]"), std::string::npos) << log.substr(0, 500);
  EXPECT_LT(log.size(), 5000u);
}

// Pressing the link button of a run without a window opens nothing: a stand-in browser on
// the PATH would leave a mark.
TEST(BadInput, AHeadlessRunOpensNoBrowser) {
  TempDir dir;
  fs::create_directories(dir.path / "bin");
  Write(dir / "bin/xdg-open", "#!/bin/sh\ntouch '" + (dir / "opened") + "'\n");
  fs::permissions(dir.path / "bin/xdg-open", fs::perms::owner_all);
  Write(dir / "s", "{\"frame\":2,\"do\":\"click\",\"ui\":\"Link Button\"}\n{\"frame\":30,\"do\":\"quit\"}\n");
  ASSERT_EQ(RunGame("--headless --script " + (dir / "s") + " --data-dir " + (dir / "data"), dir / "log",
                    "PATH='" + (dir / "bin") + "':\"$PATH\" BROWSER='" + (dir / "bin/xdg-open") + "' "),
            0)
      << ReadText(dir / "log");
  // A browser would run as a process of its own and could outlive the game, so its mark gets a
  // moment to appear before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(dir / "opened")) << ReadText(dir / "log");
  // Shows that the click reached the link code; a missing mark alone would also fit a click that
  // hit nothing.
  EXPECT_NE(ReadText(dir / "log").find("opens no browser"), std::string::npos) << ReadText(dir / "log");
}

}  // namespace
