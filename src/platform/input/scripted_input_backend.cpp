/*
 * Plays scripted input, one JSON object per line, into InputState frame by frame, and writes such
 * lines back out. Parse checks a line and makes a Parsed record, and Schedule files that under its
 * frame as an event, a command or a frame time. A regular file whose frames never step back is
 * checked whole on loading, then read a second time as playback advances; other input is held in
 * memory. Sample, TakeCommands and TakeFrameTime first call ReadUpTo for their frame, then take
 * out what is due. Sample applies its events to the state and moves on to the next frame.
 */
#include "platform/input/scripted_input_backend.h"
#include "platform/core/json_text.h"
#include "platform/core/stop_request.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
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

ScriptEvent ScriptEvent::Text(std::string utf8) {
  ScriptEvent e;
  e.kind = Kind::Text;
  e.text = std::move(utf8);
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
  // The frame the line is due on. `what` below tells Schedule which one of event, command and
  // frameTime to use; the others keep their defaults or are ignored.
  int frame = 0;
  enum class What { Event, Command, FrameTime } what = What::Event;
  ScriptEvent event;
  ScriptCommand command;
  float frameTime = 0;
};

// A script file read line by line as the frames come, so a long script costs a line's
// memory rather than the whole file's.
struct ScriptedInputBackend::Stream {
  // Opened afresh after the checking pass, so it starts again at the first line.
  std::ifstream in;
  std::string source;
  int lineNumber = 0;
  std::optional<Parsed> pending;  // read, for a frame not reached yet
  int lastFrame = -1;             // the last frame the file schedules anything for
};

namespace {

// Thrown inside the parser only; becomes the line's error text.
struct BadLine {
  std::string why;
};

// Bad values are quoted short: a script line may be as long as kMaxLineBytes.
constexpr size_t kExcerptBytes = 40;

std::string Excerpt(std::string s) {
  if (s.size() <= kExcerptBytes) return s;
  // Steps back while the byte at the cut is a UTF-8 continuation byte. If byte 40 is the second
  // half of a two-byte character, the cut moves to 39 and the whole character is left out.
  size_t cut = kExcerptBytes;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  return s.substr(0, cut) + "... (" + std::to_string(s.size()) + " bytes)";
}

std::string Quoted(const std::string& s) { return "\"" + Excerpt(s) + "\""; }
// By default dump throws on invalid UTF-8. The replace handler substitutes such bytes, so building
// an error text doesn't raise an error of its own.
std::string Excerpt(const json& v) { return Excerpt(v.dump(-1, ' ', false, json::error_handler_t::replace)); }

bool IsSingleUtf8Character(const std::string& s) {
  if (s.empty()) return false;
  auto c = static_cast<unsigned char>(s[0]);
  // The lead byte gives the expected length, and a stray continuation byte gives 0, which no
  // non-empty string matches. "é" starts with 0xC3, so 2 bytes are expected and 2 are there. The
  // bytes after the lead are not examined.
  size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  return length == s.size();
}

// SDL key names are scancode names ("Left Shift", "F11", "Q") or, for keys that type a
// character, that character.
bool IsKeyName(const std::string& name) {
  return SDL_GetScancodeFromName(name.c_str()) != SDL_SCANCODE_UNKNOWN || IsSingleUtf8Character(name);
}

// Typed access to the fields of one parsed line. Problems are thrown as BadLine, which Parse
// catches and turns into the line's error. It keeps a reference to the document, so the document
// must outlive it.
class LineReader {
 public:
  LineReader(const json& doc, std::string verb) : doc_(doc), verb_(std::move(verb)) {}

  void AllowOnly(std::set<std::string> fields) {
    // These three are accepted for every verb. Anything else not listed by the verb is refused, so
    // a misspelt field name is reported instead of being passed over.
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
    // The fallback covers only an absent field. One that is present with a wrong value still
    // throws below, even when it is optional.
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
    throw BadLine{Quoted(field) + " must be one of " + list + ", not " + Excerpt(*v)};
  }
  float Number(const char* field) const {
    const json* v = Find(field);
    if (!v) throw BadLine{Quoted(verb_) + " needs " + Quoted(field)};
    return ToFloat(*v, field);
  }
  int Integer(const char* field, int minimum = std::numeric_limits<int>::min()) const {
    const json* v = Find(field);
    if (!v) throw BadLine{Quoted(verb_) + " needs " + Quoted(field)};
    // The unsigned test has to come before the int64_t reads: a value such as 18446744073709551615
    // would turn into -1 there and could pass as in range. A number written as 1.0 is a
    // floating-point value to the JSON library and is refused too.
    if (!v->is_number_integer() || (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) ||
        v->get<int64_t>() < minimum || v->get<int64_t>() > std::numeric_limits<int>::max()) {
      throw BadLine{Quoted(field) + " must be a whole number" + (minimum == 0 ? " from 0 up" : "") + ", not " +
                    Excerpt(*v)};
    }
    return static_cast<int>(v->get<int64_t>());
  }
  // "x" and "y", or "world": [x, y]; none when neither is given.
  std::optional<ScriptPoint> Point(bool required) const {
    // Either coordinate alone counts as a screen position, so a lone "x" reaches the message about
    // needing both, and "x" beside "world" is refused as a mixture.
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
    if (!v.is_number()) throw BadLine{Quoted(field) + " must be a number, not " + Excerpt(v)};
    double d = v.get<double>();
    // Tested as a double before narrowing, since 1e39 doesn't fit a float. The negated comparison
    // also refuses NaN, for which every ordered comparison is false.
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
  // Choice has already limited the name to the five phases, so what remains here is "cancelled".
  return TouchPhase::Cancelled;
}

}  // namespace

// Reads one line into `out` without scheduling it. On failure it returns false and leaves `out`
// untouched, because the record is built in a local and moved over at the end. The error text
// begins with "line N: ", and ReadAll depends on that exact prefix.
bool ScriptedInputBackend::Parse(const std::string& text, int lineNumber, Parsed* out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  if (text.size() > kMaxLineBytes) return fail("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
  // The JSON reader would stop at a NUL byte and take the line for whole.
  if (text.find('\0') != std::string::npos) return fail("the line holds a NUL byte");
  // Measured on the raw text, before the JSON reader builds a document from it, so a line nested
  // too deeply is turned away first.
  if (JsonNestingDepth(text, kMaxNesting) > kMaxNesting)
    return fail("the line nests arrays or objects deeper than " + std::to_string(kMaxNesting) + " levels");
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    const std::string what = JsonErrorText(e.what());
    return fail("not valid JSON (" + what + ")");
  }
  if (!doc.is_object()) return fail("expected an object {\"frame\": N, \"do\": VERB, ...}");
  try {
    if (!doc.contains("do")) throw BadLine{"needs \"do\": the verb"};
    if (!doc["do"].is_string()) throw BadLine{"\"do\" must be a text"};
    const std::string verb = doc["do"].get<std::string>();
    LineReader r(doc, verb);
    Parsed p;
    // Frames count from 0; a negative one is refused here.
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
      // A move is pointless without a target, so it must have one. A down or up may leave it out
      // and then acts where the mouse already is.
      e.at = r.Point(action == "move");
    } else if (verb == "touch") {
      r.AllowOnly({"id", "phase", "x", "y", "world"});
      e.kind = ScriptEvent::Kind::Touch;
      e.touchId = r.Integer("id");
      e.phase = PhaseNamed(r.Choice("phase", {"began", "moved", "stationary", "ended", "cancelled"}));
      // Matches what ApplyTouch insists on: began and moved need a position, while the other
      // phases may leave the finger where it was.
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
    } else if (verb == "text") {
      r.AllowOnly({"text"});
      e.kind = ScriptEvent::Kind::Text;
      e.text = r.Text("text");
    } else if (verb == "dt") {
      r.AllowOnly({"dt"});
      p.what = Parsed::What::FrameTime;
      p.frameTime = r.Number("dt");
      if (!(p.frameTime >= 0 && p.frameTime <= kMaxFrameTime))
        throw BadLine{"\"dt\" must be from 0 to " + std::to_string(static_cast<int>(kMaxFrameTime)) + " seconds"};
    } else if (verb == "click") {
      r.AllowOnly({"ui", "x", "y", "world"});
      e.kind = ScriptEvent::Kind::Click;
      // Optional at this point because "ui" may stand in for it. The checks below make sure that
      // exactly one of the two is given, which Apply relies on when it reads the position.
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
      p.what = Parsed::What::Command;
      p.command.kind = verb == "dump" ? ScriptCommand::Kind::Dump : ScriptCommand::Kind::Screenshot;
      p.command.file = r.Text("file");
      if (p.command.file.empty()) throw BadLine{"\"file\" must not be empty"};
    } else if (verb == "quit") {
      r.AllowOnly({});
      p.what = Parsed::What::Command;
      p.command.kind = ScriptCommand::Kind::Quit;
    } else {
      throw BadLine{"unknown verb " + Quoted(verb) +
                    " (expected mouse, touch, key, wheel, text, click, dt, dump, screenshot or quit)"};
    }
    // Filled in for every verb, though Schedule passes the command on only when `what` is Command.
    p.command.frame = p.frame;
    p.command.line = lineNumber;
    *out = std::move(p);
    return true;
  } catch (const BadLine& bad) {
    return fail(bad.why);
  }
}

// Moves the record's content into the one container its `what` names, where it waits until its
// frame is sampled or taken.
void ScriptedInputBackend::Schedule(Parsed&& p) {
  switch (p.what) {
    case Parsed::What::Command: AddCommand(p.frame, std::move(p.command)); break;
    case Parsed::What::FrameTime: SetFrameTime(p.frame, p.frameTime); break;
    case Parsed::What::Event: Add(p.frame, std::move(p.event)); break;
  }
}

// Checks and schedules a single line; a bad one schedules nothing.
bool ScriptedInputBackend::ParseJsonLine(const std::string& text, int lineNumber, std::string* error) {
  Parsed p;
  if (!Parse(text, lineNumber, &p, error)) return false;
  Schedule(std::move(p));
  return true;
}

namespace {

// After TooLong the rest of the line is still unread, so the next read would start in its middle.
// Callers have to stop there.
enum class LineRead { Line, TooLong, End };

// One line of at most `limit` bytes (its end of line dropped). A longer line is reported
// as soon as it passes the limit, without reading on to its end: a single huge line never
// sits in memory, and an endless input (/dev/zero) is refused at once.
LineRead ReadLine(std::istream& in, std::string& line, size_t limit) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  // Tells a last line without a newline from the real end: "a" followed by the end of input comes
  // back as Line, and only the next call returns End.
  bool any = false;
  for (;;) {
    int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      if (!any) return LineRead::End;
      break;
    }
    any = true;
    if (c == '\n') break;
    // Checked after the newline test, so a line of exactly `limit` bytes passes. With a limit of
    // 5, "abcde" and its newline are accepted, and a sixth byte gives TooLong.
    if (line.size() >= limit) return LineRead::TooLong;
    line.push_back(static_cast<char>(c));
  }
  // Drops the carriage return of a CRLF line end, which would otherwise stay as part of the text.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return LineRead::Line;
}

// A pipe or a device read straight from its descriptor: a read that a signal interrupts
// gives up when the run was asked to stop (the standard file stream would wait on).
class PipeReader : public std::streambuf {
 public:
  // Opening a pipe can block until something opens its other end. Any failure, an interrupted wait
  // included, leaves fd_ at -1, which is_open reports; LoadJsonLines checks that before reading.
  explicit PipeReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~PipeReader() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;
  bool is_open() const { return fd_ >= 0; }

 protected:
  // Called by the stream buffer once its characters are used up. It waits for one successful read,
  // which may bring fewer bytes than the buffer holds, and makes just those available.
  int_type underflow() override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
      if (got > 0) {
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(buffer_[0]);
      }
      // An interruption unrelated to stopping simply tries again. A requested stop comes out as
      // end of input, which is why ReadAll asks StopRequest once more when it sees End.
      if (got < 0 && errno == EINTR && !StopRequest::Asked()) continue;
      return traits_type::eof();
    }
  }

 private:
  int fd_;
  char buffer_[4096];
};

// True for blank lines and for comments, whose first character after spaces and tabs is '#'.
bool IsSkipped(const std::string& line) {
  size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos || line[first] == '#';
}

}  // namespace

// Checks every line up to the end of the input and schedules only if all pass, so a failure leaves
// the schedule as it was. With `keep` false the records are dropped after checking and only
// `summary`, when given, carries the result.
bool ScriptedInputBackend::ReadAll(std::istream& in, const std::string& source, bool keep, Summary* summary,
                                   std::string* error) {
  std::vector<Parsed> lines;
  std::string line;
  for (int number = 1;; ++number) {
    if (StopRequest::Asked()) {
      if (error) *error = source + ": asked to stop while reading the script";
      return false;
    }
    LineRead r = ReadLine(in, line, kMaxLineBytes);
    if (r == LineRead::End && StopRequest::Asked()) {
      if (error) *error = source + ": asked to stop while reading the script";
      return false;
    }
    if (r == LineRead::End) break;
    if (r == LineRead::TooLong) {
      if (error) *error = source + ":" + std::to_string(number) + ": the line is longer than " +
                          std::to_string(kMaxLineBytes) + " bytes";
      return false;
    }
    // Skipped lines still advance the number, so errors name the line as a text editor counts it.
    if (IsSkipped(line)) continue;
    Parsed p;
    std::string why;
    if (!Parse(line, number, &p, &why)) {
      // "line N: ..." -> "<source>:N: ..."
      if (error) *error = source + ":" + why.substr(5);
      return false;
    }
    if (summary) {
      // Compared with the highest frame so far, before that is updated. Frames 3, 5, 5 are in
      // order; 3, 5, 4 are not, and one step back settles it for the whole input.
      summary->inOrder = summary->inOrder && p.frame >= summary->lastFrame;
      summary->lastFrame = std::max(summary->lastFrame, p.frame);
      if (p.what == Parsed::What::Command && p.command.kind == ScriptCommand::Kind::Quit) summary->quits = true;
    }
    if (keep) lines.push_back(std::move(p));
  }
  if (in.bad()) {
    if (error) *error = source + ": read error";
    return false;
  }
  // Reached only after the last line passed, so a script is never scheduled in part.
  for (Parsed& p : lines) Schedule(std::move(p));
  return true;
}

// Takes a script already in memory, all or nothing; `source` only names it in errors.
bool ScriptedInputBackend::AddJsonLines(const std::string& text, std::string* error, const std::string& source) {
  std::istringstream in(text);
  Summary summary;
  if (!ReadAll(in, source, true, &summary, error)) return false;
  quits_ = quits_ || summary.quits;
  return true;
}

// Picks one of three ways: a pipe or device is read once and kept, an ordered regular file is
// checked and then streamed, and an unordered one is checked and then kept.
bool ScriptedInputBackend::LoadJsonLines(const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    if (error) *error = path + ": is a folder, not a script";
    return false;
  }
  Summary summary;
  // A path that doesn't exist also takes this branch and fails when it is opened.
  if (!fs::is_regular_file(path, ec)) {
    // A pipe or a device can be read only once: keep what it holds.
    PipeReader pipe(path);
    std::istream piped(&pipe);
    if (!pipe.is_open()) {
      if (error) *error = path + (StopRequest::Asked() ? ": asked to stop while opening the script" : ": cannot open the script");
      return false;
    }
    if (!ReadAll(piped, path, true, &summary, error)) return false;
    quits_ = quits_ || summary.quits;
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot open the script";
    return false;
  }
  // A file is checked whole first (a bad line stops the run before it starts) ...
  if (!ReadAll(in, path, false, &summary, error)) return false;
  in.close();
  // The check has used up the first stream, so playback gets its own, which must live as long as
  // the script plays.
  auto stream = std::make_unique<Stream>();
  stream->in.open(path, std::ios::binary);
  stream->source = path;
  if (!stream->in) {
    if (error) *error = path + ": cannot open the script";
    return false;
  }
  quits_ = quits_ || summary.quits;
  // Streaming stops at the first line for a later frame. A line for frame 2 placed behind one for
  // frame 9 would stay unread until frame 9, hence the need for order.
  if (!summary.inOrder) {
    // ... and kept whole when its frames are out of order; ...
    return ReadAll(stream->in, path, true, nullptr, error);
  }
  // ... else played as it is read.
  stream->lastFrame = summary.lastFrame;
  stream_ = std::move(stream);
  return true;
}

// Schedules the streamed lines due at or before `frame`, reading one line further to find where to
// stop. With lines for frames 0, 0 and 3, a call for 0 schedules two and leaves the third in
// `pending`; a call for 1 then returns without reading. Repeated calls for one frame are harmless,
// which matters as three methods make them.
void ScriptedInputBackend::ReadUpTo(int frame) {
  if (!stream_) return;
  Stream& st = *stream_;
  std::string line;
  for (;;) {
    if (st.pending) {
      if (st.pending->frame > frame) return;
      Schedule(std::move(*st.pending));
      st.pending.reset();
    }
    LineRead r = ReadLine(st.in, line, kMaxLineBytes);
    ++st.lineNumber;
    std::string why;
    Parsed p;
    if (r == LineRead::End) {
      // This destroys what `st` refers to, so nothing may touch it afterwards. LastFrame then goes
      // by the scheduled entries alone.
      stream_.reset();
      return;
    }
    // lineNumber has already been raised, so it keeps matching the numbers of the checking pass.
    if (r == LineRead::Line && IsSkipped(line)) continue;
    if (r == LineRead::TooLong || !Parse(line, st.lineNumber, &p, &why)) {
      // Checked when loaded: the file changed while playing.
      Log::Error(st.source + " changed while playing (line " + std::to_string(st.lineNumber) +
                 "); the rest of the script is left out");
      stream_.reset();
      return;
    }
    st.pending = std::move(p);
  }
}

// --- scheduling and playing

void ScriptedInputBackend::Add(int frame, ScriptEvent event) { events_.emplace(frame, std::move(event)); }

void ScriptedInputBackend::AddCommand(int frame, ScriptCommand command) {
  // Overwrites whatever frame the caller left in the command, so the record agrees with the key it
  // is filed under.
  command.frame = frame;
  commands_.emplace(frame, std::move(command));
}

// Defined here rather than in the header because Stream is complete only in this file, and
// destroying the owned stream needs the full type.
ScriptedInputBackend::ScriptedInputBackend() = default;
ScriptedInputBackend::~ScriptedInputBackend() = default;
ScriptedInputBackend::ScriptedInputBackend(ScriptedInputBackend&&) noexcept = default;
ScriptedInputBackend& ScriptedInputBackend::operator=(ScriptedInputBackend&&) noexcept = default;

void ScriptedInputBackend::SetFrameTime(int frame, float seconds) { frameTimes_.emplace(frame, seconds); }

// The frame time in force at `frame`. frameTime_ persists between calls, so a value set for frame
// 10 is still returned for frame 11, until a later entry replaces it. If several have come due,
// the last in order wins.
std::optional<float> ScriptedInputBackend::TakeFrameTime(int frame) {
  ReadUpTo(frame);
  auto end = frameTimes_.upper_bound(frame);
  for (auto it = frameTimes_.begin(); it != end; ++it) frameTime_ = it->second;
  frameTimes_.erase(frameTimes_.begin(), end);
  return frameTime_;
}

// The highest frame that still has something waiting, or -1 if there is none. Entries already
// taken no longer count, while the streamed file contributes the last frame found by the check.
int ScriptedInputBackend::LastFrame() const {
  int last = stream_ ? stream_->lastFrame : -1;
  if (!frameTimes_.empty()) last = std::max(last, frameTimes_.rbegin()->first);
  if (!events_.empty()) last = std::max(last, events_.rbegin()->first);
  if (!commands_.empty()) last = std::max(last, commands_.rbegin()->first);
  return last;
}

// Hands over, in frame order, the commands due at or before `frame`. Each is removed as it is
// returned, so a second call for the same frame doesn't repeat it.
std::vector<ScriptCommand> ScriptedInputBackend::TakeCommands(int frame) {
  ReadUpTo(frame);
  std::vector<ScriptCommand> due;
  auto end = commands_.upper_bound(frame);
  for (auto it = commands_.begin(); it != end; ++it) due.push_back(std::move(it->second));
  commands_.erase(commands_.begin(), end);
  return due;
}

// Plays the events of the current frame and advances the count, so it has to be called exactly
// once per frame for script frames to match the run's.
void ScriptedInputBackend::Sample(InputState& next) {
  ReadUpTo(frame_);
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
  // Events without a positive line number get the general prefix.
  return e.line > 0 ? "Script line " + std::to_string(e.line) + ": " : std::string("Scripted input: ");
}
}  // namespace

// Gives the event's position in screen pixels. World points are converted when the event plays,
// not when it is loaded, so the conversion in force at that moment applies. An empty result means
// either that no position was given or that it couldn't be converted; Apply tells the two apart by
// looking at e.at.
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
  // Going on without the position would press or touch wherever the pointer last stood, so the
  // whole event is dropped.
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
    case ScriptEvent::Kind::Text:
      next.TypeText(e.text);
      break;
    case ScriptEvent::Kind::Click: {
      if (!e.ui.empty()) {
        // Looked up by name when the click plays, so the element need not exist when the script is
        // loaded. Without a locator it counts as not found.
        at = uiLocator_ ? uiLocator_(e.ui) : std::nullopt;
        if (!at) {
          Log::Error(Where(e) + "no active UI element named \"" + e.ui + "\" to click; skipped");
          return;
        }
      }
      next.MoveMouse(*at);
      next.PressMouse(kPrimaryButton);
      // frame_ is raised only after all events are applied, so frame_ + 1 is the next sample. A
      // click at frame 5 reads as down and held in 5 and as up in 6. The release has no position
      // and leaves the mouse where it is by then.
      ScriptEvent release = ScriptEvent::Mouse(ScriptEvent::MouseAction::Up);
      release.line = e.line;
      Add(frame_ + 1, release);
      break;
    }
  }
}

// --- writing

namespace script_line {
namespace {
using ordered = nlohmann::ordered_json;

// ordered_json keeps insertion order, so "frame" and "do" come first in the written line.
ordered Head(int frame, const char* verb) { return ordered{{"frame", frame}, {"do", verb}}; }

// Floats go out as the double of the same value, which reads back as the identical float.
void PutPoint(ordered& line, const std::optional<ScriptPoint>& at) {
  if (!at) return;
  if (at->world) {
    // Two plain numbers in braces become a JSON array, the [x, y] form that Point expects.
    line["world"] = {static_cast<double>(at->value.x), static_cast<double>(at->value.y)};
  } else {
    line["x"] = static_cast<double>(at->value.x);
    line["y"] = static_cast<double>(at->value.y);
  }
}

// Counterpart of PhaseNamed; the names must match those that Parse offers to Choice, or written
// touches couldn't be read back.
const char* PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "stationary";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Cancelled: return "cancelled";
  }
  return "cancelled";
}

// An indent of -1 keeps everything on one line, and newlines inside strings are escaped, so the
// result suits the line-based reader. The caller adds the line end. Invalid UTF-8 is replaced
// instead of throwing.
std::string Text(const ordered& line) { return line.dump(-1, ' ', false, ordered::error_handler_t::replace); }
}  // namespace

// Writes an event in the form Parse accepts. The event's own `line` is not written, since a reader
// numbers lines afresh.
std::string Event(int frame, const ScriptEvent& e) {
  ordered line;
  switch (e.kind) {
    case ScriptEvent::Kind::Mouse:
      line = Head(frame, "mouse");
      line["button"] = e.mouseAction == ScriptEvent::MouseAction::Down ? "down"
                       : e.mouseAction == ScriptEvent::MouseAction::Up ? "up"
                                                                       : "move";
      // Left out for the primary button, which Parse assumes when "which" is absent.
      if (e.button != kPrimaryButton) line["which"] = e.button == kSecondaryButton ? "secondary" : "middle";
      PutPoint(line, e.at);
      break;
    case ScriptEvent::Kind::Touch:
      line = Head(frame, "touch");
      line["id"] = e.touchId;
      line["phase"] = PhaseName(e.phase);
      PutPoint(line, e.at);
      break;
    case ScriptEvent::Kind::Key:
      line = Head(frame, "key");
      line["key"] = e.key;
      line["state"] = e.keyDown ? "down" : "up";
      break;
    case ScriptEvent::Kind::Wheel:
      line = Head(frame, "wheel");
      line["delta"] = static_cast<double>(e.wheelDelta);
      break;
    case ScriptEvent::Kind::Text:
      line = Head(frame, "text");
      line["text"] = e.text;
      break;
    case ScriptEvent::Kind::Click:
      line = Head(frame, "click");
      // Only one of the two is written, as Parse refuses a click that has both.
      if (!e.ui.empty()) line["ui"] = e.ui;
      else PutPoint(line, e.at);
      break;
  }
  return Text(line);
}

std::string FrameTime(int frame, float seconds) {
  ordered line = Head(frame, "dt");
  // 0.1f goes out as 0.10000000149011612, and narrowing that on reading gives 0.1f again.
  line["dt"] = static_cast<double>(seconds);
  return Text(line);
}

std::string Quit(int frame) { return Text(Head(frame, "quit")); }
}  // namespace script_line

}  // namespace ry
