// The debug log: lines to stderr, optionally mirrored to a file, and observable by tests.
// A line longer than Log::kMaxLineBytes is cut there (at a character boundary) and says how
// much was left out, so no input, however long, floods the log. Bytes that are not valid
// UTF-8, and control characters other than tab and newline, are written as \xNN: a line may
// quote a stranger's file, and what reaches the terminal is text, never a control sequence.
#pragma once
#include <functional>
#include <sstream>
#include <string>

namespace ry {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
 public:
  static constexpr size_t kMaxLineBytes = 2000;
  static void Write(LogLevel level, const std::string& line);
  // `line` as Write passes it on: cut to kMaxLineBytes.
  static std::string Cut(const std::string& line);
  // `text` with every byte that is not part of a valid UTF-8 character, and every control
  // character but tab and newline, written as \xNN.
  static std::string Printable(const std::string& text);
  static void Debug(const std::string& line) { Write(LogLevel::Debug, line); }
  static void Info(const std::string& line) { Write(LogLevel::Info, line); }
  static void Warning(const std::string& line) { Write(LogLevel::Warning, line); }
  static void Error(const std::string& line) { Write(LogLevel::Error, line); }
  // Development builds only: extra lines (HTTP bodies, blade measurements).
  static void DevDebug(const std::string& line);
  static constexpr bool IsDevelopmentBuild() {
#ifdef RAGYARD_DEV_BUILD
    return true;
#else
    return false;
#endif
  }

  // A listener sees every line (tests use it to check what was reported). Returns an id.
  using Listener = std::function<void(LogLevel, const std::string&)>;
  static int AddListener(Listener l);
  static void RemoveListener(int id);
  // Lines below this level are not printed to stderr (listeners still get them).
  static void SetConsoleLevel(LogLevel level);
  static void SetFile(const std::string& path);
};

// Scoped capture of log lines, for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::string& Text() const { return text_; }
  bool Contains(const std::string& s) const { return text_.find(s) != std::string::npos; }

 private:
  int id_;
  std::string text_;
};

}  // namespace ry
