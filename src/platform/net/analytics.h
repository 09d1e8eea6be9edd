// Usage analytics: custom events by name with optional named parameters, recorded
// locally as one JSON line per event in <folder>/analytics.log:
//
//   {"time":"2024-05-01T12:34:56.789Z","event":"Grab Tool Button Press","params":{"Toggle":true}}
//
// The log is kept small: when an event would take it past kRotateBytes it is renamed to
// analytics.log.1 (replacing the one before) and a new log begins, so the two together never
// hold much more than twice that.
//
// "time" is UTC (ISO 8601, milliseconds). Parameters keep their order and type (text,
// bool, integer or float; a float that is not finite is written as null). Sending never
// fails the caller: a file that cannot be written is reported once per Open and the
// event is dropped. The game switches analytics off in development builds.
#pragma once
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ry {

class Analytics {
 public:
  // One parameter value. Built implicitly from text, bool, int, float or double (kept as float).
  class Value {
   public:
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s ? s : "")) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(i) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(static_cast<float>(d)) {}
    const std::variant<std::string, bool, int, float>& get() const { return v_; }
    bool operator==(const Value&) const = default;

   private:
    std::variant<std::string, bool, int, float> v_;
  };
  using Params = std::vector<std::pair<std::string, Value>>;

  struct Event {
    std::string time;  // as written
    std::string name;
    Params params;
  };

  // Records into <folder>/analytics.log from now on (appending), creating the folder if
  // needed. Returns false (logged) when the folder cannot be created; sends then go
  // nowhere until the next Open.
  static bool Open(const std::string& folder);
  static void Close();
  // "" before Open.
  static std::string FilePath();

  // Records one event, if analytics is enabled. Before Open nothing is written (the
  // event still shows in RecentEvents).
  static void Send(const std::string& eventName, Params params = {});

  static void SetEnabled(bool on);
  static bool IsEnabled();

  // Tests: the events sent since the last ClearRecentEvents (at most the last 256).
  static std::vector<Event> RecentEvents();
  static void ClearRecentEvents();

  static constexpr const char* kFileName = "analytics.log";
  static constexpr const char* kOldFileName = "analytics.log.1";
  static constexpr size_t kRotateBytes = 1024 * 1024;
  // Tests: rotate at this size instead (0 = kRotateBytes).
  static void SetRotateBytesForTests(size_t bytes);
};

}  // namespace ry
