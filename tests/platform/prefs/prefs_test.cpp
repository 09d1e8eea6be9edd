// The preference store against real files in a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

using namespace ry;
namespace fs = std::filesystem;

namespace {

// Drives the preference store from outside: open it on a folder, change values, close and reopen
// it, then compare what the getters return with what lies on disk. The store is called without an
// object, so each test shares the one open store with its fixture, which closes it at the end.
// Tests that need a particular starting state plant files before Open, because loading, cleaning
// up and setting aside happen there. A LogCapture is created just before the calls whose messages
// are checked.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// directory_iterator gives entries in no specified order, so the names are sorted to let tests
// compare the folder's whole content with a fixed list.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// rfind with position 0 can match only at the start, so this is a prefix test. Folders match as
// well as files, which the unreadable-file test relies on.
std::vector<fs::path> DamagedFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0) found.push_back(e.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// GoogleTest builds a new fixture for each test, so no test sees files left by another.
struct PrefsTest : ::testing::Test {
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so it needs a writable string; afterwards templ holds
    // the real folder name.
    std::string templ = (fs::temp_directory_path() / "ragyard-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;
  }
  void TearDown() override {
    // Close writes pending changes, and some tests end with unsaved ones, so it must run while the
    // folder still exists.
    Prefs::Close();
    // With an error_code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path file() const { return dir / "prefs.json"; }
  fs::path dir;
};

TEST_F(PrefsTest, ValuesSurviveCloseAndReopenWithFloatsBitExact) {
  // Values that text storage easily loses: fractions with no exact binary form, the sign of zero,
  // the smallest denormal, the extremes, and infinities and NaN, which JSON numbers cannot
  // express.
  const std::vector<float> floats = {0.1f,
                                     5000.0f,
                                     1.0f / 3.0f,
                                     -0.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::lowest(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN()};
  ASSERT_TRUE(Prefs::Open(dir.string()));
  for (size_t i = 0; i < floats.size(); ++i) Prefs::SetFloat("Options Panel Float " + std::to_string(i), floats[i]);
  Prefs::SetInt("Options Panel ShowFramesPerSecond", 1);
  Prefs::SetInt("Has Voted For Suggestion ID 42", 1);
  Prefs::SetInt("lowest", std::numeric_limits<int>::min());
  Prefs::SetInt("Größe \"quoted\" ✓", std::numeric_limits<int>::max());
  // There is no Save before this, so the reopened values also prove that Close writes pending
  // changes.
  Prefs::Close();

  ASSERT_TRUE(Prefs::Open(dir.string()));
  for (size_t i = 0; i < floats.size(); ++i) {
    // The default is a number absent from the list, so a lost key cannot pass for a stored value.
    float back = Prefs::GetFloat("Options Panel Float " + std::to_string(i), 12345.0f);
    // Compares bits because == would reject NaN against itself and accept 0 in place of -0.
    EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(floats[i])) << "float #" << i;
  }
  EXPECT_EQ(Prefs::GetInt("Options Panel ShowFramesPerSecond"), 1);
  EXPECT_EQ(Prefs::GetInt("Has Voted For Suggestion ID 42"), 1);
  EXPECT_EQ(Prefs::GetInt("lowest"), std::numeric_limits<int>::min());
  EXPECT_EQ(Prefs::GetInt("Größe \"quoted\" ✓"), std::numeric_limits<int>::max());
  // Loading values must not count as changing them.
  EXPECT_FALSE(Prefs::IsDirty());

  // Deletions are saved too.
  Prefs::DeleteKey("lowest");
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(dir.string()));
  EXPECT_FALSE(Prefs::HasKey("lowest"));
  EXPECT_TRUE(Prefs::HasKey("Has Voted For Suggestion ID 42"));
  Prefs::DeleteAll();
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(dir.string()));
  EXPECT_FALSE(Prefs::HasKey("Has Voted For Suggestion ID 42"));
}

TEST_F(PrefsTest, EachKeyHoldsOneTypedValue) {
  ASSERT_TRUE(Prefs::Open(dir.string()));
  EXPECT_EQ(Prefs::GetInt("missing", 7), 7);
  EXPECT_EQ(Prefs::GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(Prefs::GetInt("missing"), 0);

  Prefs::SetInt("a", 3);
  Prefs::SetFloat("b", 2.5f);
  // A getter of the other type does not convert: the stored 3 comes back as the default 7.5, not
  // as 3.0.
  EXPECT_EQ(Prefs::GetFloat("a", 7.5f), 7.5f);
  EXPECT_EQ(Prefs::GetInt("b", 9), 9);

  // Setting the other type replaces the value and its type.
  Prefs::SetFloat("a", 1.5f);
  // The default 4 shows that the old integer 3 is gone, not merely hidden behind the new float.
  EXPECT_EQ(Prefs::GetInt("a", 4), 4);
  EXPECT_EQ(Prefs::GetFloat("a"), 1.5f);
  EXPECT_TRUE(Prefs::HasKey("a"));
  Prefs::DeleteKey("a");
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_EQ(Prefs::GetFloat("a", -1.0f), -1.0f);
}

TEST_F(PrefsTest, KeyThatIsNotUtf8IsRefusedWithoutHarmingTheFile) {
  ASSERT_TRUE(Prefs::Open(dir.string()));
  Prefs::SetInt("good", 1);
  LogCapture log;
  // The byte 0xff never occurs in valid UTF-8. If such a key got into the store, it would end up
  // in the file and make the next open treat the whole file as damaged.
  Prefs::SetInt(std::string("bad \xff key"), 2);
  EXPECT_TRUE(log.Contains("UTF-8"));
  EXPECT_FALSE(Prefs::HasKey(std::string("bad \xff key")));
  EXPECT_TRUE(Prefs::Save());
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(dir.string()));
  EXPECT_EQ(Prefs::GetInt("good"), 1);
}

TEST_F(PrefsTest, NothingIsWrittenUntilSomethingChanges) {
  const fs::path nested = dir / "new" / "deeper";
  ASSERT_TRUE(Prefs::Open(nested.string()));
  EXPECT_TRUE(fs::is_directory(nested));
  // Reading a missing key must not store its default, and deleting what is not there must not mark
  // the store dirty.
  Prefs::GetInt("Options Panel ShowFramesPerSecond");
  Prefs::DeleteKey("absent");
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::IsDirty());
  EXPECT_TRUE(Prefs::FlushIfDirty());
  Prefs::Close();
  EXPECT_TRUE(fs::is_empty(nested));

  // Setting a value a key already holds is no change either.
  ASSERT_TRUE(Prefs::Open(dir.string()));
  Prefs::SetFloat("f", 0.5f);
  Prefs::SetInt("i", 2);
  ASSERT_TRUE(Prefs::Save());
  auto written = fs::last_write_time(file());
  // Backdating the file by an hour makes any rewrite visible, even where file times are too coarse
  // to tell two quick writes apart.
  fs::last_write_time(file(), written - std::chrono::hours(1));
  Prefs::SetFloat("f", 0.5f);
  Prefs::SetInt("i", 2);
  EXPECT_FALSE(Prefs::IsDirty());
  Prefs::FlushIfDirty();
  EXPECT_EQ(fs::last_write_time(file()), written - std::chrono::hours(1));
  // But -0 is a different float from 0 when stored.
  Prefs::SetFloat("z", 0.0f);
  Prefs::Save();
  // 0.0f == -0.0f is true, so a plain comparison would miss this change.
  Prefs::SetFloat("z", -0.0f);
  EXPECT_TRUE(Prefs::IsDirty());
}

TEST_F(PrefsTest, WriteReplacesTheFileAndLeavesNoTemporary) {
  WriteFile(dir / "prefs.json.tmp", "left over by a crash");
  ASSERT_TRUE(Prefs::Open(dir.string()));
  Prefs::SetInt("first", 1);
  ASSERT_TRUE(Prefs::FlushIfDirty());
  EXPECT_EQ(Names(dir), std::vector<std::string>{"prefs.json"});
  Prefs::SetInt("second", 2);
  ASSERT_TRUE(Prefs::Save());
  EXPECT_EQ(Names(dir), std::vector<std::string>{"prefs.json"});
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(dir.string()));
  EXPECT_EQ(Prefs::GetInt("first"), 1);
  EXPECT_EQ(Prefs::GetInt("second"), 2);
}

TEST_F(PrefsTest, ATemporaryFileLeftByAnInterruptedWriteIsRemovedAtOpen) {
  WriteFile(file(), "{\"ints\": {\"kept\": 3}}");
  WriteFile(dir / "prefs.json.tmp", "{\"ints\": {\"ke");  // killed mid-write
  LogCapture log;
  ASSERT_TRUE(Prefs::Open(dir.string()));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"prefs.json"}) << "gone even though nothing is written";
  EXPECT_EQ(Prefs::GetInt("kept"), 3);
  EXPECT_TRUE(log.Contains("prefs.json.tmp"));
}

TEST_F(PrefsTest, DamagedFileIsSetAsideReportedAndTheStoreStartsEmpty) {
  // Each of these spoils the file as a whole: no content, a cut-off object, a wrong root or
  // section type, an unknown section, invalid UTF-8, trailing data, or extreme nesting. The string
  // with the NUL is given an explicit length, since construction from a plain literal would stop
  // at the NUL and leave a valid file.
  const std::vector<std::string> damaged = {
      "",
      "{\"ints\": {\"a\": 1",
      "[1, 2]",
      "{\"ints\": [1]}",
      "{\"ints\": {}, \"strings\": {}}",
      "{\"ints\": {\"bad \xff\": 1}}",
      std::string("{\"ints\": {\"a\": 1}}\0{\"ints\": {\"a\": 2}}", 38),  // text after a NUL byte
      "{\"ints\": {\"a\": " + std::string(20000, '[') + std::string(20000, ']') + "}}",
  };
  for (const std::string& content : damaged) {
    SCOPED_TRACE(content);
    WriteFile(file(), content);
    LogCapture log;
    ASSERT_TRUE(Prefs::Open(dir.string()));
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_FALSE(fs::exists(file()));  // moved, and nothing written in its place yet
    std::vector<fs::path> aside = DamagedFiles(dir);
    // Exactly one, because each round deletes its copy at the end; fatal, because aside[0] is used
    // next.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), content);
    EXPECT_TRUE(log.Contains(file().string()));
    EXPECT_TRUE(log.Contains(aside[0].filename().string()));

    // The store works on; the damaged copy stays as it was.
    Prefs::SetInt("after", 5);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir.string()));
    EXPECT_EQ(Prefs::GetInt("after"), 5);
    EXPECT_EQ(ReadFile(aside[0]), content);
    Prefs::Close();
    fs::remove(aside[0]);
    fs::remove(file());
  }
}

TEST_F(PrefsTest, AValueOfTheWrongTypeCostsOnlyItsOwnKey) {
  // Numbers can be wrong by range as well as by type: 99999999999 is above the int maximum of
  // 2147483647, and 1e39 fits a double but exceeds the float maximum of about 3.4e38.
  const struct {
    const char* bad;       // the member that is wrong, beside two good ones
    const char* section;
  } kCases[] = {
      {"\"a\": 1.5", "ints"},        {"\"a\": 99999999999", "ints"}, {"\"a\": \"str\"", "ints"},
      {"\"a\": \"str\"", "floats"}, {"\"a\": null", "floats"},      {"\"a\": true", "floats"},
      {"\"a\": 1e39", "floats"},     {"\"a\": 1e300", "floats"},      {"\"a\": [1]", "floats"},
  };
  for (const auto& c : kCases) {
    const std::string section = c.section, other = section == "ints" ? "floats" : "ints";
    // The first case gives {"ints": {"before": 3, "a": 1.5, "after": 4}, "floats": {"elsewhere":
    // 5}}. The good keys on both sides show that loading goes on past the bad one and into the
    // other section.
    const std::string content = "{\"" + section + "\": {\"before\": 3, " + c.bad + ", \"after\": 4}, \"" + other +
                                "\": {\"elsewhere\": 5}}";
    SCOPED_TRACE(content);
    WriteFile(file(), content);
    LogCapture log;
    ASSERT_TRUE(Prefs::Open(dir.string()));
    EXPECT_FALSE(Prefs::HasKey("a")) << "the wrong value is not taken";
    EXPECT_EQ(Prefs::GetInt("a", 7), 7);
    EXPECT_EQ(Prefs::GetFloat("a", 0.5f), 0.5f) << "its reader gets its default";
    for (const char* kept : {"before", "after", "elsewhere"}) EXPECT_TRUE(Prefs::HasKey(kept)) << kept << " is kept";
    // Searched with its quotes, since a bare letter a would match almost any message.
    EXPECT_TRUE(log.Contains("\"a\"")) << "the bad key is named";
    EXPECT_TRUE(DamagedFiles(dir).empty()) << "the file is not set aside";
    EXPECT_EQ(ReadFile(file()), content) << "nothing is written until something changes";
    Prefs::Close();
  }
  // A key in both sections keeps its integer.
  WriteFile(file(), "{\"ints\": {\"a\": 1}, \"floats\": {\"a\": 2, \"b\": 2.5}}");
  ASSERT_TRUE(Prefs::Open(dir.string()));
  EXPECT_EQ(Prefs::GetInt("a"), 1);
  EXPECT_EQ(Prefs::GetFloat("b"), 2.5f);
  EXPECT_TRUE(DamagedFiles(dir).empty());
}

TEST_F(PrefsTest, DamagedFilesNeverReplaceEarlierOnes) {
  // Both within the same second, most likely: the second one gets a counter.
  WriteFile(file(), "first damage");
  ASSERT_TRUE(Prefs::Open(dir.string()));
  Prefs::Close();
  WriteFile(file(), "second damage");
  ASSERT_TRUE(Prefs::Open(dir.string()));
  std::vector<fs::path> aside = DamagedFiles(dir);
  ASSERT_EQ(aside.size(), 2u);
  // The order of the two names need not follow the order of the damage, so the contents are
  // compared as a sorted pair.
  std::vector<std::string> contents = {ReadFile(aside[0]), ReadFile(aside[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
}

TEST_F(PrefsTest, UnreadableFileIsSetAsideToo) {
  fs::create_directory(file());  // a folder where the file should be
  LogCapture log;
  ASSERT_TRUE(Prefs::Open(dir.string()));
  EXPECT_EQ(DamagedFiles(dir).size(), 1u);
  EXPECT_TRUE(log.Contains(file().string()));
  // With the folder moved out of the way, the name is free again for a regular file.
  Prefs::SetInt("a", 1);
  EXPECT_TRUE(Prefs::Save());
}

TEST_F(PrefsTest, FailedWriteKeepsTheChangesAndRetries) {
  // A folder below a regular file can be neither created nor written, even as root.
  const fs::path blocker = dir / "blocker";
  WriteFile(blocker, "not a folder");
  const fs::path folder = blocker / "prefs";
  LogCapture log;
  // Open reports the failure, yet the store stays usable in memory, so the values set below can be
  // read and later written.
  EXPECT_FALSE(Prefs::Open(folder.string()));
  Prefs::SetInt("kept", 3);
  EXPECT_FALSE(Prefs::FlushIfDirty());
  EXPECT_TRUE(Prefs::IsDirty());
  EXPECT_EQ(Prefs::GetInt("kept"), 3);
  EXPECT_TRUE(log.Contains("Could not write preferences"));
  EXPECT_TRUE(log.Contains(folder.string()));

  // The app flushes every frame: a lasting failure is reported once, not every frame.
  size_t logged = log.Text().size();
  EXPECT_FALSE(Prefs::FlushIfDirty());
  // An unchanged log length means the second failure added no text at all.
  EXPECT_EQ(log.Text().size(), logged);

  fs::remove(blocker);
  fs::create_directory(blocker);
  // Only blocker exists as a folder now, so this flush succeeds only if the missing prefs folder
  // below it is created too.
  EXPECT_TRUE(Prefs::FlushIfDirty());
  EXPECT_FALSE(Prefs::IsDirty());
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(folder.string()));
  EXPECT_EQ(Prefs::GetInt("kept"), 3);
}

// The blocking folder is not empty, so a plain remove of the temporary name cannot clear it and
// the write has to fail. The old file must then keep its exact bytes.
TEST_F(PrefsTest, FailedWriteLeavesTheLastGoodFileInPlace) {
  ASSERT_TRUE(Prefs::Open(dir.string()));
  Prefs::SetInt("old", 1);
  ASSERT_TRUE(Prefs::Save());
  const std::string good = ReadFile(file());
  // The temporary file cannot be created where a folder is in the way, even as root.
  fs::create_directories(dir / "prefs.json.tmp" / "in the way");
  Prefs::SetInt("new", 2);
  LogCapture log;
  EXPECT_FALSE(Prefs::Save());
  EXPECT_TRUE(Prefs::IsDirty());
  EXPECT_TRUE(log.Contains("Could not write preferences"));
  EXPECT_EQ(ReadFile(file()), good);

  fs::remove_all(dir / "prefs.json.tmp");
  // Succeeds without setting anything again: the failed save left the change pending.
  EXPECT_TRUE(Prefs::FlushIfDirty());
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(dir.string()));
  EXPECT_EQ(Prefs::GetInt("old"), 1);
  EXPECT_EQ(Prefs::GetInt("new"), 2);
}

TEST_F(PrefsTest, DefaultFolderIsTheUsersDataFolder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer getenv returned. The pointer itself still
  // tells an unset variable from an empty one when restoring.
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  std::string folder = Prefs::DefaultFolder();
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(folder.rfind(dir.string(), 0), 0u) << folder;
  EXPECT_NE(folder.find("Ragyard"), std::string::npos);
  EXPECT_NE(folder.back(), '/');
}

}  // namespace
