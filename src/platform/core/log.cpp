/*
 * Passes each line, cut if too long, to stderr when its level is high enough, then to the file if
 * one is open, then to the listeners. All of these settings live in one state object created on
 * first use.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

namespace ry {
namespace {
struct LogState {
  std::map<int, Log::Listener> listeners;
  int nextId = 1;
  LogLevel consoleLevel = LogLevel::Info;
  std::unique_ptr<std::ofstream> file;
};
LogState& State() {
  static LogState s;
  return s;
}
const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

std::string Log::Cut(const std::string& line) {
  if (line.size() <= kMaxLineBytes) return line;
  // Backs up while the first byte left out is a UTF-8 continuation byte: a three-byte character
  // starting at byte 1999 moves the cut to 1999.
  size_t cut = kMaxLineBytes;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  return line.substr(0, cut) + "... [" + std::to_string(line.size() - cut) + " more bytes cut]";
}

void Log::Write(LogLevel level, const std::string& whole) {
  auto& s = State();
  // Ordinary lines are not copied. Empty means uncut, since a cut line carries at least its
  // suffix.
  const std::string cut = whole.size() > kMaxLineBytes ? Cut(whole) : std::string();
  const std::string& line = cut.empty() ? whole : cut;
  if (level >= s.consoleLevel) std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
  if (s.file && *s.file) *s.file << "[" << LevelName(level) << "] " << line << "\n" << std::flush;
  for (auto& [id, l] : s.listeners) l(level, line);
}

void Log::DevDebug(const std::string& line) {
  if (IsDevelopmentBuild()) Write(LogLevel::Debug, line);
}

int Log::AddListener(Listener l) {
  auto& s = State();
  int id = s.nextId++;
  s.listeners[id] = std::move(l);
  return id;
}
void Log::RemoveListener(int id) { State().listeners.erase(id); }
void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = level; }
void Log::SetFile(const std::string& path) {
  // Appends to what the file holds; the stream opened before is closed.
  State().file = std::make_unique<std::ofstream>(path, std::ios::app);
}

LogCapture::LogCapture() {
  // The listener keeps this object's address, so the destructor must remove it.
  id_ = Log::AddListener([this](LogLevel, const std::string& line) { text_ += line + "\n"; });
}
LogCapture::~LogCapture() { Log::RemoveListener(id_); }

}  // namespace ry
