/*
 * Sends log lines through one path: Write makes the text printable, shortens it, then hands the
 * same line to stderr, the optional file and the listeners. The settings and listeners live in one
 * state shared by the static methods. LogCapture is a listener that lasts as long as its object.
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
// Built on first use, so code that logs during static initialisation finds it ready.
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
  // A line of 2500 ASCII bytes keeps 2000 and ends in "... [500 more bytes cut]", so the result is
  // a little longer than the limit.
  size_t cut = kMaxLineBytes;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  return line.substr(0, cut) + "... [" + std::to_string(line.size() - cut) + " more bytes cut]";
}

namespace {
// The length of the valid UTF-8 character at s[i] (shortest form, no surrogates, at most
// U+10FFFF), or 0 when the bytes there are not one.
size_t Utf8CharacterAt(const std::string& s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so they get 0,
  // as does a stray continuation byte.
  size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  if (c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
  if (c == 0xED && b(i + 1) >= 0xA0) return 0;  // surrogate
  if (c == 0xF0 && b(i + 1) < 0x90) return 0;   // overlong
  if (c == 0xF4 && b(i + 1) >= 0x90) return 0;  // past U+10FFFF
  return n;
}
}  // namespace

std::string Log::Printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8CharacterAt(text, i);
    if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7F) && c != '\t' && c != '\n')) {
      static constexpr char kHex[] = "0123456789abcdef";
      // Byte 0x1B, for example, becomes the four characters \x1b.
      out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
      ++i;
      continue;
    }
    out.append(text, i, n);
    i += n;
  }
  return out;
}

void Log::Write(LogLevel level, const std::string& raw) {
  auto& s = State();
  const std::string whole = Printable(raw);
  // Cutting comes after escaping because one escaped byte grows to four, which can push a short
  // line over the limit.
  const std::string cut = whole.size() > kMaxLineBytes ? Cut(whole) : std::string();
  const std::string& line = cut.empty() ? whole : cut;
  // The console level filters stderr alone; the file and the listeners get every level.
  if (level >= s.consoleLevel) std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
  if (s.file && *s.file) *s.file << "[" << LevelName(level) << "] " << line << "\n" << std::flush;
  // The map is being walked here, so a listener must not remove itself from inside its call.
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
  State().file = std::make_unique<std::ofstream>(path, std::ios::app);
}

LogCapture::LogCapture() {
  // The listener keeps a pointer to this object, so the destructor must remove it.
  id_ = Log::AddListener([this](LogLevel, const std::string& line) { text_ += line + "\n"; });
}
LogCapture::~LogCapture() { Log::RemoveListener(id_); }

}  // namespace ry
