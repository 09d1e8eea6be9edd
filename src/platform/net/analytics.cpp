/*
 * Records named events as JSON lines in a log file and keeps the latest ones in memory. State
 * lives in one static sink, and each public method takes its mutex for its whole run, so calls
 * from several threads are serialised. Send stamps the event, builds its line, rotates the log if
 * needed, appends, and finally moves the event into the recent list. Open and Close set or clear
 * the path that decides whether anything reaches the disk.
 */
#include "platform/net/analytics.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace ry {
namespace {

constexpr size_t kRecentLimit = 256;

// The mutex guards the other fields. It is not recursive, so code holding it must not call another
// public Analytics method.
struct Sink {
  std::mutex mutex;
  fs::path file;  // empty: not opened
  bool enabled = true;
  bool failureReported = false;  // a write error was logged since the last Open
  size_t rotateBytes = Analytics::kRotateBytes;
  std::deque<Analytics::Event> recent;
};

Sink& TheSink() {
  static Sink s;
  return s;
}

std::string UtcNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  // Both parts come from the same `now`, so they cannot straddle a second: 1500250 ms since the
  // epoch gives 1500 seconds and 250 here.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];  // room for any year the tm fields can hold
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

// A float as the shortest decimal that reads back as the same float (0.1f is written
// 0.1, not 0.10000000149011612).
json FloatJson(float f) {
  if (!std::isfinite(f)) return nullptr;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  // to_chars writes no terminating zero, hence the string built from the exact range. Parsing it
  // as a double keeps the short decimal when the JSON is printed; widening the float directly
  // would not.
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

json ValueJson(const Analytics::Value& v) {
  return std::visit(
      [](const auto& x) -> json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, float>) return FloatJson(x);
        else return x;
      },
      v.get());
}

// Call with the sink's mutex held. Open and Close reset the flag, which allows one further report.
void ReportOnce(Sink& s, const std::string& what) {
  if (s.failureReported) return;
  s.failureReported = true;
  Log::Error(what);
}

}  // namespace

bool Analytics::Open(const std::string& folder) {
  Sink& s = TheSink();
  std::lock_guard lock(s.mutex);
  s.failureReported = false;
  // Clearing the path first means a failed Open also stops writing to the file used before.
  s.file.clear();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    ReportOnce(s, "Analytics cannot use the folder '" + folder + "': " +
                      (ec ? ec.message() : std::string("not a folder")));
    return false;
  }
  s.file = fs::path(folder) / kFileName;
  return true;
}

void Analytics::Close() {
  Sink& s = TheSink();
  std::lock_guard lock(s.mutex);
  s.file.clear();
  s.failureReported = false;
}

std::string Analytics::FilePath() {
  Sink& s = TheSink();
  std::lock_guard lock(s.mutex);
  return s.file.string();
}

void Analytics::Send(const std::string& eventName, Params params) {
  Sink& s = TheSink();
  std::lock_guard lock(s.mutex);
  // While disabled, an event reaches neither the file nor the recent list.
  if (!s.enabled) return;

  Event e{UtcNow(), eventName, std::move(params)};
  if (!s.file.empty()) {
    json line{{"time", e.time}, {"event", e.name}, {"params", json::object()}};
    for (const auto& [key, value] : e.params) line["params"][key] = ValueJson(value);
    // Text that is not valid UTF-8 is written with replacement characters rather than throwing.
    std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace);
    std::error_code ec;
    uintmax_t size = fs::file_size(s.file, ec);
    // The 1 is the newline. With a limit of 100 and 60 bytes in the file, a 39-byte line still
    // fits and a 40-byte one rotates. An empty log is not rotated, so a line longer than the limit
    // is still written whole. A missing file sets `ec` and skips this too.
    if (!ec && size > 0 && size + text.size() + 1 > s.rotateBytes) {
      // If the rename fails, the event is still appended to the current log, which then grows past
      // the limit.
      fs::rename(s.file, s.file.parent_path() / kOldFileName, ec);
      if (ec) ReportOnce(s, "Analytics cannot rotate '" + s.file.string() + "': " + ec.message());
    }
    std::ofstream out(s.file, std::ios::app | std::ios::binary);
    if (out) out << text << '\n';
    // Flushing now brings a write error to light before the stream is checked below.
    if (out) out.flush();
    if (!out) ReportOnce(s, "Analytics cannot write '" + s.file.string() + "'; events are dropped");
  }
  // The move comes last because the JSON line reads from `e`. The event is kept here even when
  // writing failed.
  s.recent.push_back(std::move(e));
  if (s.recent.size() > kRecentLimit) s.recent.pop_front();
}

void Analytics::SetRotateBytesForTests(size_t bytes) {
  Sink& s = TheSink();
  std::lock_guard lock(s.mutex);
  s.rotateBytes = bytes ? bytes : kRotateBytes;
}

void Analytics::SetEnabled(bool on) {
  Sink& s = TheSink();
  std::lock_guard lock(s.mutex);
  s.enabled = on;
}

bool Analytics::IsEnabled() {
  Sink& s = TheSink();
  std::lock_guard lock(s.mutex);
  return s.enabled;
}

std::vector<Analytics::Event> Analytics::RecentEvents() {
  Sink& s = TheSink();
  std::lock_guard lock(s.mutex);
  // Returns a copy made under the lock, so later sends do not disturb the caller's list.
  return {s.recent.begin(), s.recent.end()};
}

void Analytics::ClearRecentEvents() {
  Sink& s = TheSink();
  std::lock_guard lock(s.mutex);
  s.recent.clear();
}

}  // namespace ry
