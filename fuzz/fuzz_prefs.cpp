// The preference reader against any file: it never crashes; a file it cannot read is set
// aside with its bytes kept; a file it reads survives a write and a read back unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

using namespace ry;
namespace fs = std::filesystem;

namespace {
fs::path Folder() {
  // In memory where the system has it: every input is a file written and read.
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  return base / ("ragyard-fuzz-prefs-" + std::to_string(::getpid()));
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int damagedReports = 0;
  static const int listener = [] {
    Log::SetConsoleLevel(static_cast<LogLevel>(static_cast<int>(LogLevel::Error) + 1));  // nothing printed
    return Log::AddListener([](LogLevel, const std::string& line) {
      if (line.find("damaged") != std::string::npos) ++damagedReports;
    });
  }();
  (void)listener;
  const fs::path folder = Folder();
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  { std::ofstream(folder / Prefs::kFileName, std::ios::binary) << bytes; }

  damagedReports = 0;
  Prefs::Open(folder.string());
  if (damagedReports > 0) {
    // Set aside whole: the one other file in the folder holds exactly the input.
    int aside = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.path().filename().string().rfind("prefs.json.damaged-", 0) != 0) continue;
      ++aside;
      if (Read(e.path()) != bytes) std::abort();
    }
    if (aside != 1) std::abort();
  } else {
    // Read whole: written out and read back, the store holds the same.
    Prefs::SetInt("Fuzz Marker", 7);
    if (!Prefs::Save()) std::abort();
    const std::string written = Read(folder / Prefs::kFileName);
    Prefs::Close();
    Prefs::Open(folder.string());
    if (damagedReports > 0 || Prefs::GetInt("Fuzz Marker") != 7) std::abort();
    Prefs::SetInt("Fuzz Marker", 7);
    Prefs::SetInt("Fuzz Marker", 8);
    Prefs::SetInt("Fuzz Marker", 7);  // the same store again: the same file
    Prefs::Save();
    if (Read(folder / Prefs::kFileName) != written) std::abort();
  }
  Prefs::Close();
  return 0;
}
