#include "platform/input/scripted_input_backend.h"

#include <SDL.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/log.h"

using json = nlohmann::json;

namespace ry {

// --- event builders

ScriptEvent ScriptEvent::Mouse(MouseAction action, std::optional<ScriptPoint> at, int button) {
  ScriptEvent e;
  e.kind = Kind::Mouse;
  e.mouseAction = action;
  e.at = at;
  e.button = button;
  return e;
}

ScriptEvent ScriptEvent::Touch(int id, TouchPhase phase, std::optional<ScriptPoint> at) {
  ScriptEvent e;
  e.kind = Kind::Touch;
  e.touchId = id;
  e.phase = phase;
  e.at = at;
  return e;
}

ScriptEvent ScriptEvent::Key(std::string name, bool down) {
  ScriptEvent e;
  e.kind = Kind::Key;
  e.key = std::move(name);
  e.keyDown = down;
  return e;
}

ScriptEvent ScriptEvent::Wheel(float delta) {
  ScriptEvent e;
  e.kind = Kind::Wheel;
  e.wheelDelta = delta;
  return e;
}

ScriptEvent ScriptEvent::ClickUi(std::string elementName) {
  ScriptEvent e;
  e.kind = Kind::Click;
  e.ui = std::move(elementName);
  return e;
}

ScriptEvent ScriptEvent::ClickAt(ScriptPoint at) {
  ScriptEvent e;
  e.kind = Kind::Click;
  e.at = at;
  return e;
}

// --- parsing

struct ScriptedInputBackend::Parsed {
  int frame = 0;
  bool isCommand = false;
  ScriptEvent event;
  ScriptCommand command;
};

namespace {

// Thrown inside the parser only; becomes the line's error text.
struct BadLine {
  std::string why;
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

bool IsSingleUtf8Character(const std::string& s) {
  if (s.empty()) return false;
  auto c = static_cast<unsigned char>(s[0]);
  size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  return length == s.size();
}

// SDL key names are scancode names ("Left Shift", "F11", "Q") or, for keys that type a
// character, that character.
bool IsKeyName(const std::string& name) {
  return SDL_GetScancodeFromName(name.c_str()) != SDL_SCANCODE_UNKNOWN || IsSingleUtf8Character(name);
}

class LineReader {
 public:
  LineReader(const json& doc, std::string verb) : doc_(doc), verb_(std::move(verb)) {}

  void AllowOnly(std::set<std::string> fields) {
    fields.insert({"frame", "do", "comment"});
    for (const auto& [name, value] : doc_.items()) {
      if (!fields.count(name)) throw BadLine{"unknown field " + Quoted(name) + " for " + Quoted(verb_)};
    }
  }
  bool Has(const char* field) const { return doc_.contains(field); }

  std::string Text(const char* field) const {
    const json* v = Find(field);
    if (!v) throw BadLine{Quoted(verb_) + " needs " + Quoted(field)};
    if (!v->is_string()) throw BadLine{Quoted(field) + " must be a text"};
    return v->get<std::string>();
  }
  // One of `choices`, named in the error.
  std::string Choice(const char* field, std::initializer_list<const char*> choices, bool required = true,
                     const char* fallback = "") const {
    std::string list;
    for (const char* c : choices) list += (list.empty() ? "" : ", ") + std::string(c);
    if (!Find(field)) {
      if (required) throw BadLine{Quoted(verb_) + " needs " + Quoted(field) + ": " + list};
      return fallback;
    }
    const json* v = Find(field);
    if (v->is_string()) {
      for (const char* c : choices) {
        if (v->get<std::string>() == c) return c;
      }
    }
    throw BadLine{Quoted(field) + " must be one of " + list + ", not " + v->dump()};
  }
  float Number(const char* field) const {
    const json* v = Find(field);
    if (!v) throw BadLine{Quoted(verb_) + " needs " + Quoted(field)};
    return ToFloat(*v, field);
  }
  int Integer(const char* field, int minimum = std::numeric_limits<int>::min()) const {
    const json* v = Find(field);
    if (!v) throw BadLine{Quoted(verb_) + " needs " + Quoted(field)};
    if (!v->is_number_integer() || (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) ||
        v->get<int64_t>() < minimum || v->get<int64_t>() > std::numeric_limits<int>::max()) {
      throw BadLine{Quoted(field) + " must be a whole number" + (minimum == 0 ? " from 0 up" : "") + ", not " +
                    v->dump()};
    }
    return static_cast<int>(v->get<int64_t>());
  }
  // "x" and "y", or "world": [x, y]; none when neither is given.
  std::optional<ScriptPoint> Point(bool required) const {
    bool screen = Has("x") || Has("y"), world = Has("world");
    if (screen && world) throw BadLine{"give either \"x\"/\"y\" or \"world\", not both"};
    if (world) {
      const json& w = doc_["world"];
      if (!w.is_array() || w.size() != 2) throw BadLine{"\"world\" must be [x, y]"};
      return ScriptPoint::World(ToFloat(w[0], "world"), ToFloat(w[1], "world"));
    }
    if (screen) {
      if (!Has("x") || !Has("y")) throw BadLine{"a screen position needs both \"x\" and \"y\""};
      return ScriptPoint::Screen(Number("x"), Number("y"));
    }
    if (required) throw BadLine{Quoted(verb_) + " needs a position: \"x\" and \"y\", or \"world\": [x, y]"};
    return std::nullopt;
  }

 private:
  const json* Find(const char* field) const {
    auto it = doc_.find(field);
    return it == doc_.end() ? nullptr : &*it;
  }
  static float ToFloat(const json& v, const char* field) {
    if (!v.is_number()) throw BadLine{Quoted(field) + " must be a number, not " + v.dump()};
    double d = v.get<double>();
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) throw BadLine{Quoted(field) + " is out of range"};
    return static_cast<float>(d);
  }

  const json& doc_;
  std::string verb_;
};

TouchPhase PhaseNamed(const std::string& name) {
  if (name == "began") return TouchPhase::Began;
  if (name == "moved") return TouchPhase::Moved;
  if (name == "stationary") return TouchPhase::Stationary;
  if (name == "ended") return TouchPhase::Ended;
  return TouchPhase::Cancelled;
}

}  // namespace

bool ScriptedInputBackend::Parse(const std::string& text, int lineNumber, Parsed* out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    return fail(std::string("not valid JSON (") + e.what() + ")");
  }
  if (!doc.is_object()) return fail("expected an object {\"frame\": N, \"do\": VERB, ...}");
  try {
    if (!doc.contains("do")) throw BadLine{"needs \"do\": the verb"};
    if (!doc["do"].is_string()) throw BadLine{"\"do\" must be a text"};
    const std::string verb = doc["do"].get<std::string>();
    LineReader r(doc, verb);
    Parsed p;
    p.frame = r.Integer("frame", 0);
    ScriptEvent& e = p.event;
    e.line = lineNumber;
    if (verb == "mouse") {
      r.AllowOnly({"button", "which", "x", "y", "world"});
      std::string action = r.Choice("button", {"down", "up", "move"});
      e.kind = ScriptEvent::Kind::Mouse;
      e.mouseAction = action == "down" ? ScriptEvent::MouseAction::Down
                      : action == "up" ? ScriptEvent::MouseAction::Up
                                       : ScriptEvent::MouseAction::Move;
      std::string which = r.Choice("which", {"primary", "secondary", "middle"}, false, "primary");
      e.button = which == "primary" ? kPrimaryButton : which == "secondary" ? kSecondaryButton : kMiddleButton;
      e.at = r.Point(action == "move");
    } else if (verb == "touch") {
      r.AllowOnly({"id", "phase", "x", "y", "world"});
      e.kind = ScriptEvent::Kind::Touch;
      e.touchId = r.Integer("id");
      e.phase = PhaseNamed(r.Choice("phase", {"began", "moved", "stationary", "ended", "cancelled"}));
      e.at = r.Point(e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved);
    } else if (verb == "key") {
      r.AllowOnly({"key", "state"});
      e.kind = ScriptEvent::Kind::Key;
      e.key = r.Text("key");
      if (!IsKeyName(e.key)) throw BadLine{Quoted(e.key) + " is not an SDL key name (such as \"Q\", \"Left Shift\")"};
      e.keyDown = r.Choice("state", {"down", "up"}) == "down";
    } else if (verb == "wheel") {
      r.AllowOnly({"delta"});
      e.kind = ScriptEvent::Kind::Wheel;
      e.wheelDelta = r.Number("delta");
    } else if (verb == "click") {
      r.AllowOnly({"ui", "x", "y", "world"});
      e.kind = ScriptEvent::Kind::Click;
      e.at = r.Point(false);
      if (r.Has("ui")) {
        if (e.at) throw BadLine{"\"click\" takes either \"ui\" or a position, not both"};
        e.ui = r.Text("ui");
        if (e.ui.empty()) throw BadLine{"\"ui\" must name a UI element"};
      } else if (!e.at) {
        throw BadLine{"\"click\" needs \"ui\" (a UI element's name) or a position"};
      }
    } else if (verb == "dump" || verb == "screenshot") {
      r.AllowOnly({"file"});
      p.isCommand = true;
      p.command.kind = verb == "dump" ? ScriptCommand::Kind::Dump : ScriptCommand::Kind::Screenshot;
      p.command.file = r.Text("file");
      if (p.command.file.empty()) throw BadLine{"\"file\" must not be empty"};
    } else if (verb == "quit") {
      r.AllowOnly({});
      p.isCommand = true;
      p.command.kind = ScriptCommand::Kind::Quit;
    } else {
      throw BadLine{"unknown verb " + Quoted(verb) +
                    " (expected mouse, touch, key, wheel, click, dump, screenshot or quit)"};
    }
    p.command.frame = p.frame;
    p.command.line = lineNumber;
    *out = std::move(p);
    return true;
  } catch (const BadLine& bad) {
    return fail(bad.why);
  }
}

void ScriptedInputBackend::Schedule(Parsed&& p) {
  if (p.isCommand) AddCommand(p.frame, std::move(p.command));
  else Add(p.frame, std::move(p.event));
}

bool ScriptedInputBackend::ParseJsonLine(const std::string& text, int lineNumber, std::string* error) {
  Parsed p;
  if (!Parse(text, lineNumber, &p, error)) return false;
  Schedule(std::move(p));
  return true;
}

bool ScriptedInputBackend::AddJsonLines(const std::string& text, std::string* error, const std::string& source) {
  std::vector<Parsed> lines;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    Parsed p;
    std::string why;
    if (!Parse(line, number, &p, &why)) {
      // "line N: ..." -> "<source>:N: ..."
      if (error) *error = source + ":" + why.substr(5);
      return false;
    }
    lines.push_back(std::move(p));
  }
  for (Parsed& p : lines) Schedule(std::move(p));
  return true;
}

bool ScriptedInputBackend::LoadJsonLines(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot open the script";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return AddJsonLines(text.str(), error, path);
}

// --- scheduling and playing

void ScriptedInputBackend::Add(int frame, ScriptEvent event) { events_.emplace(frame, std::move(event)); }

void ScriptedInputBackend::AddCommand(int frame, ScriptCommand command) {
  command.frame = frame;
  commands_.emplace(frame, std::move(command));
}

int ScriptedInputBackend::LastFrame() const {
  int last = -1;
  if (!events_.empty()) last = std::max(last, events_.rbegin()->first);
  if (!commands_.empty()) last = std::max(last, commands_.rbegin()->first);
  return last;
}

std::vector<ScriptCommand> ScriptedInputBackend::TakeCommands(int frame) {
  std::vector<ScriptCommand> due;
  auto end = commands_.upper_bound(frame);
  for (auto it = commands_.begin(); it != end; ++it) due.push_back(std::move(it->second));
  commands_.erase(commands_.begin(), end);
  return due;
}

void ScriptedInputBackend::Sample(InputState& next) {
  // Taken out first: applying a click schedules its release for the following frame.
  std::vector<ScriptEvent> due;
  auto end = events_.upper_bound(frame_);
  for (auto it = events_.begin(); it != end; ++it) due.push_back(std::move(it->second));
  events_.erase(events_.begin(), end);
  for (const ScriptEvent& e : due) Apply(e, next);
  ++frame_;
}

namespace {
std::string Where(const ScriptEvent& e) {
  return e.line > 0 ? "Script line " + std::to_string(e.line) + ": " : std::string("Scripted input: ");
}
}  // namespace

std::optional<Vec2> ScriptedInputBackend::Resolve(const ScriptEvent& e) {
  if (!e.at) return std::nullopt;
  if (!e.at->world) return e.at->value;
  if (!worldToScreen_) {
    Log::Error(Where(e) + "a world position needs the world-to-screen conversion, which is not set; skipped");
    return std::nullopt;
  }
  return worldToScreen_(e.at->value);
}

void ScriptedInputBackend::Apply(const ScriptEvent& e, InputState& next) {
  std::optional<Vec2> at = Resolve(e);
  if (e.at && !at) return;  // reported by Resolve
  switch (e.kind) {
    case ScriptEvent::Kind::Mouse:
      if (at) next.MoveMouse(*at);
      if (e.mouseAction == ScriptEvent::MouseAction::Down) next.PressMouse(e.button);
      if (e.mouseAction == ScriptEvent::MouseAction::Up) next.ReleaseMouse(e.button);
      break;
    case ScriptEvent::Kind::Touch:
      if (!next.ApplyTouch({e.touchId, e.phase, at})) {
        Log::Error(Where(e) + "touch " + std::to_string(e.touchId) +
                   (e.phase == TouchPhase::Began ? " is already down" : " is not down") + "; skipped");
      }
      break;
    case ScriptEvent::Kind::Key:
      if (e.keyDown) next.PressKey(e.key);
      else next.ReleaseKey(e.key);
      break;
    case ScriptEvent::Kind::Wheel:
      next.Scroll(e.wheelDelta);
      break;
    case ScriptEvent::Kind::Click: {
      if (!e.ui.empty()) {
        at = uiLocator_ ? uiLocator_(e.ui) : std::nullopt;
        if (!at) {
          Log::Error(Where(e) + "no active UI element named \"" + e.ui + "\" to click; skipped");
          return;
        }
      }
      next.MoveMouse(*at);
      next.PressMouse(kPrimaryButton);
      ScriptEvent release = ScriptEvent::Mouse(ScriptEvent::MouseAction::Up);
      release.line = e.line;
      Add(frame_ + 1, release);
      break;
    }
  }
}

}  // namespace ry
