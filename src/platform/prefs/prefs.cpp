#include "platform/prefs/prefs.h"
#include "platform/prefs/atomic_file.h"
#include "platform/core/json_text.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>
#include <vector>

#include "platform/core/log.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace ry {
namespace {

// File layout: {"ints": {key: integer}, "floats": {key: number}}. The two sections keep
// each key's type explicit. Floats are written as the double of the same value, which
// prints with enough digits to read back the identical float; the non-finite values,
// which JSON has no numbers for, are written as the strings below.
constexpr const char* kInts = "ints";
constexpr const char* kFloats = "floats";
constexpr const char* kNaN = "NaN";
constexpr const char* kInfinity = "Infinity";
constexpr const char* kMinusInfinity = "-Infinity";

using Value = std::variant<int, float>;
using Values = std::map<std::string, Value>;

// Open and Close reset everything by assigning a fresh Store{}, so a new field needs a default
// that means closed and unchanged.
struct Store {
  Values values;
  fs::path folder;            // empty: not opened, memory only
  bool dirty = false;         // a change that is not on disk yet
  bool writeBlocked = false;  // a damaged file could not be moved aside: never write over it
  bool lastWriteFailed = false;
};

// Built on first use, so a setter called before Open, even from another static's initialiser,
// finds a constructed store.
Store& TheStore() {
  static Store s;
  return s;
}

// An empty folder would give the bare relative name prefs.json, which is why Flush and FilePath
// test the folder first.
fs::path FileOf(const Store& s) { return s.folder / Prefs::kFileName; }

// Guards keys because the JSON library's dump() throws on invalid UTF-8: one bad key in the map
// would make every later Serialise fail. Set is the gate.
bool IsValidUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned c = *p;
    int extra;
    uint32_t cp;
    if (c < 0x80) { ++p; continue; }
    // The lead byte's high bits tell how many continuation bytes follow, and its low bits start
    // the code point. A stray continuation byte, or 0xF8 and above, matches no case and is
    // refused.
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
    else return false;
    // The sequence needs extra + 1 bytes. A three-byte lead with only two bytes left gives 2 <= 2
    // and is refused before p[2] would be read past the end.
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 decodes to 0, below the 0x80 that two bytes must reach),
    // surrogates and values past the Unicode range.
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += extra + 1;
  }
  return true;
}

// Sixteen characters with no colon or space, so it suits a file name and sorts by time as text.
std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// --- reading

bool ReadWholeFile(const fs::path& path, std::string* text, std::string* why) {
  std::error_code ec;
  // Follows links, while Load looked at the link itself: a dangling link passes Load's first-run
  // test, fails here and is set aside like a damaged file.
  if (!fs::is_regular_file(path, ec)) {
    *why = ec ? ec.message() : "not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  // An empty file sets failbit on buf, not badbit on in, so it returns as empty text and is
  // refused later by the JSON parser.
  if (in.bad()) {
    *why = "read error";
    return false;
  }
  *text = buf.str();
  return true;
}

// A value of the wrong type or out of range spoils only its own key: the key is left out (its
// reader gets its default) and named in *skipped; the file's other values stand.
void ParseInts(const json& section, Values* out, std::vector<std::string>* skipped) {
  for (const auto& [key, v] : section.items()) {
    bool inRange = false;
    if (v.is_number_unsigned()) {
      inRange = v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    } else if (v.is_number_integer()) {
      int64_t i = v.get<int64_t>();
      inRange = i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
    }
    if (!inRange) {
      skipped->push_back("\"" + key + "\" in \"ints\" (" + (v.is_number_integer() ? "out of range" : "not an integer") + ")");
      continue;
    }
    (*out)[key] = static_cast<int>(v.get<int64_t>());
  }
}

void ParseFloats(const json& section, Values* out, std::vector<std::string>* skipped) {
  for (const auto& [key, v] : section.items()) {
    if (out->count(key)) {
      skipped->push_back("\"" + key + "\" in \"floats\" (also in \"ints\", which is kept)");
      continue;
    }
    float f;
    if (v.is_number()) {
      double d = v.get<double>();
      if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
        skipped->push_back("\"" + key + "\" in \"floats\" (out of range)");
        continue;
      }
      f = static_cast<float>(d);
    } else if (v == kNaN) {
      f = std::numeric_limits<float>::quiet_NaN();
    } else if (v == kInfinity) {
      f = std::numeric_limits<float>::infinity();
    } else if (v == kMinusInfinity) {
      f = -std::numeric_limits<float>::infinity();
    } else {
      skipped->push_back("\"" + key + "\" in \"floats\" (not a number)");
      continue;
    }
    (*out)[key] = f;
  }
}

// The file nests two levels; anything much deeper is not ours.
constexpr int kMaxNesting = 8;

bool ParseStore(const std::string& text, Values* out, std::vector<std::string>* skipped, std::string* why) {
  // The JSON reader would stop at a NUL byte and take what came before for the whole file.
  if (text.find('\0') != std::string::npos) {
    *why = "it holds a NUL byte";
    return false;
  }
  if (JsonNestingDepth(text, kMaxNesting) > kMaxNesting) {
    *why = "it nests deeper than " + std::to_string(kMaxNesting) + " levels";
    return false;
  }
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    const std::string what = JsonErrorText(e.what(), 200);
    *why = "not valid JSON: " + what;
    return false;
  }
  if (!doc.is_object()) {
    *why = "the top level is not an object";
    return false;
  }
  for (const auto& [name, section] : doc.items()) {
    if (name != kInts && name != kFloats) {
      *why = "unexpected member \"" + name + "\"";
      return false;
    }
    if (!section.is_object()) {
      *why = "\"" + name + "\" is not an object";
      return false;
    }
  }
  if (doc.contains(kInts)) ParseInts(doc[kInts], out, skipped);
  if (doc.contains(kFloats)) ParseFloats(doc[kFloats], out, skipped);
  return true;
}

// Moves a damaged file aside under a name that is not taken yet (never over another file).
bool SetAside(const fs::path& file, fs::path* movedTo, std::string* why) {
  const std::string base = file.string() + ".damaged-" + UtcStamp();
  std::string candidate = base;
  std::error_code ec;
  // Tries the base name, then base-2, base-3 and so on, so two files set aside in the same second
  // both survive. symlink_status makes a dangling link count as taken too.
  for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n) candidate = base + "-" + std::to_string(n);
  fs::rename(file, candidate, ec);
  if (ec) {
    *why = ec.message();
    return false;
  }
  *movedTo = candidate;
  return true;
}

// A write cut short (the game killed between creating the temporary file and renaming it)
// leaves prefs.json.tmp behind; prefs.json itself is whole, so the leftover goes.
void RemoveStaleTemporary(const Store& s) {
  // Must match the name AtomicTemporaryOf gives for prefs.json, or leftovers would go unnoticed.
  const fs::path tmp = s.folder / (std::string(Prefs::kFileName) + ".tmp");
  std::error_code ec;
  // Only a plain file is removed; a folder or link of that name stays.
  if (fs::symlink_status(tmp, ec).type() != fs::file_type::regular) return;
  if (fs::remove(tmp, ec)) Log::Info("Removed '" + tmp.string() + "', left over from a write that was cut short");
}

void Load(Store& s) {
  RemoveStaleTemporary(s);
  const fs::path file = FileOf(s);
  std::error_code ec;
  fs::file_status st = fs::symlink_status(file, ec);
  if (st.type() == fs::file_type::not_found) return;  // first run

  std::string text, why;
  Values loaded;
  std::vector<std::string> skipped;
  if (ReadWholeFile(file, &text, &why) && ParseStore(text, &loaded, &skipped, &why)) {
    s.values = std::move(loaded);
    for (const std::string& what : skipped)
      Log::Warning("Preferences file '" + file.string() + "': ignored " + what + "; its default is used");
    return;
  }
  fs::path movedTo;
  std::string moveWhy;
  if (SetAside(file, &movedTo, &moveWhy)) {
    Log::Error("Preferences file '" + file.string() + "' is damaged (" + why + "); moved it to '" +
               movedTo.string() + "' and started with empty preferences");
  } else {
    s.writeBlocked = true;
    Log::Error("Preferences file '" + file.string() + "' is damaged (" + why + ") and could not be moved aside (" +
               moveWhy + "); it is left untouched and preferences will not be saved this run");
  }
}

// --- writing

std::string Serialise(const Values& values) {
  // Both sections are created up front, so they appear in the file even when empty.
  json doc = {{kInts, json::object()}, {kFloats, json::object()}};
  for (const auto& [key, v] : values) {
    if (const int* i = std::get_if<int>(&v)) {
      doc[kInts][key] = *i;
    } else {
      float f = std::get<float>(v);
      // dump() would print a non-finite number as null, which ParseFloats refuses, so the next
      // start would treat the whole file as damaged.
      if (std::isnan(f)) doc[kFloats][key] = kNaN;
      else if (std::isinf(f)) doc[kFloats][key] = f > 0 ? kInfinity : kMinusInfinity;
      else doc[kFloats][key] = static_cast<double>(f);
    }
  }
  return doc.dump(2) + "\n";
}

// Writes <folder>/prefs.json.tmp, syncs it and renames it over prefs.json, so a crash at
// any moment leaves either the old file or the new one.
bool WriteAtomically(const fs::path& folder, const std::string& text, std::string* why) {
  return WriteFileAtomically((folder / Prefs::kFileName).string(), text, why);
}

// A store without changes returns true even when it has no folder or is blocked, so false means
// that changes exist only in memory.
bool Flush(Store& s) {
  if (!s.dirty) return true;
  if (s.folder.empty()) return false;  // not opened: memory only
  if (s.writeBlocked) return false;    // reported once when the file was found damaged
  std::string why;
  if (!WriteAtomically(s.folder, Serialise(s.values), &why)) {
    // Reported once per run of failures: the app flushes every frame.
    if (!s.lastWriteFailed) {
      Log::Error("Could not write preferences to '" + FileOf(s).string() + "': " + why +
                 "; keeping the changes and retrying at the next flush");
    }
    s.lastWriteFailed = true;
    return false;
  }
  if (s.lastWriteFailed) Log::Info("Preferences written to '" + FileOf(s).string() + "' again");
  s.lastWriteFailed = false;
  // Cleared only after the write succeeded; a failure leaves it set, and that is what makes the
  // next flush try again.
  s.dirty = false;
  return true;
}

void Set(const std::string& key, Value v) {
  if (!IsValidUtf8(key)) {
    Log::Error("Preference key is not valid UTF-8; value not stored");
    return;
  }
  Store& s = TheStore();
  auto it = s.values.find(key);
  // A different type is always a change: setting int 1 over float 1 moves the key to the other
  // section. Skipping equal values lets a caller set the same value every frame without causing
  // writes.
  if (it != s.values.end() && it->second.index() == v.index()) {
    // Same type and same bits (so NaN equals itself and -0 differs from 0): no change.
    bool same = std::holds_alternative<int>(v)
                    ? std::get<int>(v) == std::get<int>(it->second)
                    : std::bit_cast<uint32_t>(std::get<float>(v)) == std::bit_cast<uint32_t>(std::get<float>(it->second));
    if (same) return;
  }
  s.values[key] = v;
  s.dirty = true;
}

}  // namespace

bool Prefs::Open(const std::string& folder) {
  Store& s = TheStore();
  if (!s.folder.empty()) {
    // Writes pending changes to the old folder before its path is dropped, so reopening the same
    // folder reads them back.
    Close();
  } else if (s.dirty) {
    Log::Warning("Preferences set before the store was opened are discarded");
  }
  s = Store{};
  // Set before the folder is created, so that after a failure Flush still has a path to retry, and
  // WriteFileAtomically creates the folder when needed.
  s.folder = folder;
  std::error_code ec;
  fs::create_directories(s.folder, ec);
  if (ec) {
    Log::Error("Cannot create the preferences folder '" + folder + "': " + ec.message());
    return false;
  }
  Load(s);
  return true;
}

void Prefs::Close() {
  Store& s = TheStore();
  // Must precede the reset, which drops both the values and the folder they belong to.
  Flush(s);
  s = Store{};
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
  const Values& v = TheStore().values;
  auto it = v.find(key);
  if (it == v.end()) return defaultValue;
  const int* i = std::get_if<int>(&it->second);
  return i ? *i : defaultValue;
}

float Prefs::GetFloat(const std::string& key, float defaultValue) {
  const Values& v = TheStore().values;
  auto it = v.find(key);
  if (it == v.end()) return defaultValue;
  const float* f = std::get_if<float>(&it->second);
  return f ? *f : defaultValue;
}

// The argument's type picks the variant alternative, and with it the section the key is saved in.
void Prefs::SetInt(const std::string& key, int value) { Set(key, value); }
void Prefs::SetFloat(const std::string& key, float value) { Set(key, value); }

bool Prefs::HasKey(const std::string& key) { return TheStore().values.count(key) != 0; }

void Prefs::DeleteKey(const std::string& key) {
  Store& s = TheStore();
  // Erasing an absent key leaves the store unchanged and causes no write.
  if (s.values.erase(key)) s.dirty = true;
}

void Prefs::DeleteAll() {
  Store& s = TheStore();
  if (s.values.empty()) return;
  s.values.clear();
  s.dirty = true;
}

bool Prefs::Save() { return Flush(TheStore()); }
bool Prefs::FlushIfDirty() { return Flush(TheStore()); }
bool Prefs::IsDirty() { return TheStore().dirty; }

std::string Prefs::Folder() { return TheStore().folder.string(); }

std::string Prefs::FilePath() {
  const Store& s = TheStore();
  return s.folder.empty() ? std::string() : FileOf(s).string();
}

std::string Prefs::DefaultFolder() {
#if defined(__EMSCRIPTEN__)
  // The page mounts the browser's storage (IndexedDB) here and loads it before the game starts.
  return "/data";
#endif
  if (char* p = SDL_GetPrefPath("Ragyard", "Ragyard")) {
    std::string path = p;
    SDL_free(p);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  }
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/Ragyard";
  return "Ragyard";
}

}  // namespace ry
