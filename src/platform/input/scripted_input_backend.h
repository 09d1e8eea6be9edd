// Input played from a schedule: what tests and `ragyard --script FILE` use in place of the
// real devices.
//
// Frames count from 0: each Sample() is one frame, and the events scheduled for frame N
// apply at the start of frame N, in the order they were added (an event scheduled for a
// frame already past applies at the next Sample). Held state carries over between frames
// as with real devices: a mouse button stays held from its down to its up, a key likewise,
// and a touch that has not ended stays listed as Stationary (delta 0) on later frames;
// an ended or cancelled touch is listed with that phase for one frame, then removed.
//
// From code:
//   ScriptedInputBackend script;
//   script.Add(0, ScriptEvent::Mouse(ScriptEvent::MouseAction::Down, ScriptPoint::Screen(100, 200)));
//   script.Add(3, ScriptEvent::Mouse(ScriptEvent::MouseAction::Up));
//   script.Add(1, ScriptEvent::Touch(0, TouchPhase::Began, ScriptPoint::World(2, 1)));
//   for (int frame = 0; frame < 5; ++frame) InputDevice::Sample(script);
//
// From a file: JSON lines, one object per line, each {"frame": N, "do": VERB, ...}. Blank
// lines and lines starting with '#' are skipped; any line may carry a "comment" text.
// A position is "x" and "y" (screen pixels, origin top-left) or "world": [x, y] (turned
// into screen pixels when applied, through SetWorldToScreen).
//   {"frame":0,"do":"mouse","button":"down","x":640,"y":360}   button: down | up | move;
//       position needed for move, optional for down/up (press where the mouse is);
//       optional "which": primary (default) | secondary | middle
//   {"frame":2,"do":"touch","id":0,"phase":"began","world":[1.5,-2]}   phase: began |
//       moved | stationary | ended | cancelled; position needed for began and moved
//   {"frame":3,"do":"key","key":"Left Shift","state":"down"}   SDL key name; state down | up
//   {"frame":4,"do":"wheel","delta":-1}   positive = forward
//   {"frame":4,"do":"text","text":"hello"}   typed text (UTF-8), for a focused text field
//   {"frame":0,"do":"dt","dt":0.016}   the frame time in seconds from this frame on (until the
//       next "dt" line); see TakeFrameTime. Recorded sessions carry one per frame.
//   {"frame":5,"do":"click","ui":"Spawn Button"}   presses the active UI element's centre
//       (button down this frame, up the next), found through SetUiLocator; a position
//       may be given in place of "ui"
//   {"frame":9,"do":"dump","file":"out.json"}  {"frame":9,"do":"screenshot","file":"a.png"}
//   {"frame":10,"do":"quit"}   these three are commands for the app: see TakeCommands
// A bad line (not JSON, unknown verb or field, missing or mistyped value, unknown key name,
// a NUL byte, nesting deeper than kMaxNesting, longer than kMaxLineBytes) is an error naming
// its line number; a bad value is quoted by its first few dozen bytes only. A file is
// checked whole when loaded, then read as the frames come (frames in order), so its length
// costs no memory. Problems found while playing (a world position with
// no conversion set, an unknown UI element, a touch change that does not fit the touches
// on screen) are logged as errors with the line number and the event is skipped.
#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input_device.h"

namespace ry {

// A scripted position: screen pixels, or a world point converted when the event applies.
struct ScriptPoint {
  Vec2 value;
  bool world = false;
  static ScriptPoint Screen(float x, float y) { return {{x, y}, false}; }
  static ScriptPoint World(float x, float y) { return {{x, y}, true}; }
};

// One scripted input event.
struct ScriptEvent {
  enum class Kind { Mouse, Touch, Key, Wheel, Click, Text };
  enum class MouseAction { Down, Up, Move };

  Kind kind = Kind::Mouse;
  std::optional<ScriptPoint> at;  // mouse, touch, click
  MouseAction mouseAction = MouseAction::Move;
  int button = kPrimaryButton;  // mouse
  int touchId = 0;
  TouchPhase phase = TouchPhase::Began;
  std::string key;  // SDL key name
  bool keyDown = true;
  float wheelDelta = 0;
  std::string ui;  // click: the UI element's name ("" = click at `at`)
  std::string text;  // typed text
  int line = 0;    // the script line it came from (0 when added from code)

  static ScriptEvent Mouse(MouseAction action, std::optional<ScriptPoint> at = std::nullopt,
                           int button = kPrimaryButton);
  static ScriptEvent Touch(int id, TouchPhase phase, std::optional<ScriptPoint> at = std::nullopt);
  static ScriptEvent Key(std::string name, bool down);
  static ScriptEvent Wheel(float delta);
  static ScriptEvent Text(std::string utf8);
  static ScriptEvent ClickUi(std::string elementName);
  static ScriptEvent ClickAt(ScriptPoint at);
};

// A scripted instruction for the app rather than input.
struct ScriptCommand {
  enum class Kind { Dump, Screenshot, Quit };
  Kind kind = Kind::Quit;
  std::string file;  // dump, screenshot
  int frame = 0;     // the frame it was scheduled for
  int line = 0;
};

class ScriptedInputBackend : public InputBackend {
 public:
  // Limits on what a script line may be.
  static constexpr size_t kMaxLineBytes = 64 * 1024;
  static constexpr int kMaxNesting = 32;
  static constexpr float kMaxFrameTime = 60;

  ScriptedInputBackend();
  ~ScriptedInputBackend() override;
  ScriptedInputBackend(ScriptedInputBackend&&) noexcept;
  ScriptedInputBackend& operator=(ScriptedInputBackend&&) noexcept;

  void Add(int frame, ScriptEvent event);
  void AddCommand(int frame, ScriptCommand command);

  // Parses one script line and schedules it. On failure nothing is added and `error`
  // (if given) reads "line N: what is wrong".
  bool ParseJsonLine(const std::string& text, int lineNumber, std::string* error);
  // Parses every line of `text`; all or nothing. Errors read "<source>:N: what is wrong".
  bool AddJsonLines(const std::string& text, std::string* error, const std::string& source = "script");
  // Checks a script file whole, then plays it as it is read; all or nothing. A folder is
  // refused; a pipe or device is read whole at once.
  bool LoadJsonLines(const std::string& path, std::string* error);
  // Some line loaded so far is a "quit".
  bool Quits() const { return quits_; }

  // Frame times: `seconds` for `frame` and the frames after it, until the next one set.
  void SetFrameTime(int frame, float seconds);
  // The frame time in force at `frame` (none when the script sets none); call once per
  // frame, in order.
  std::optional<float> TakeFrameTime(int frame);

  // World point -> screen pixels (the app passes the main camera's conversion).
  void SetWorldToScreen(std::function<Vec2(Vec2)> convert) { worldToScreen_ = std::move(convert); }
  // UI element name -> its centre in screen pixels, or none when no active element has it.
  void SetUiLocator(std::function<std::optional<Vec2>(const std::string&)> locate) {
    uiLocator_ = std::move(locate);
  }

  void Sample(InputState& next) override;
  // The commands scheduled up to and including `frame`, in order; each is handed out once.
  std::vector<ScriptCommand> TakeCommands(int frame);

  // The frame that the next Sample plays.
  int NextFrame() const { return frame_; }
  // The last frame that has anything scheduled, or -1 when nothing is.
  int LastFrame() const;

 private:
  struct Parsed;
  struct Stream;
  struct Summary {
    bool inOrder = true;
    bool quits = false;
    int lastFrame = -1;
  };
  static bool Parse(const std::string& text, int lineNumber, Parsed* out, std::string* error);
  // Reads every line of `in`, scheduling them when `keep`; all or nothing.
  bool ReadAll(std::istream& in, const std::string& source, bool keep, Summary* summary, std::string* error);
  void ReadUpTo(int frame);
  void Schedule(Parsed&& p);
  void Apply(const ScriptEvent& e, InputState& next);
  std::optional<Vec2> Resolve(const ScriptEvent& e);

  std::multimap<int, ScriptEvent> events_;
  std::multimap<int, ScriptCommand> commands_;
  std::map<int, float> frameTimes_;
  std::optional<float> frameTime_;
  std::unique_ptr<Stream> stream_;
  bool quits_ = false;
  std::function<Vec2(Vec2)> worldToScreen_;
  std::function<std::optional<Vec2>(const std::string&)> uiLocator_;
  int frame_ = 0;
};

// Writing scripts: each returns one line (no end of line) that reads back as given.
namespace script_line {
std::string Event(int frame, const ScriptEvent& e);
std::string FrameTime(int frame, float seconds);
std::string Quit(int frame);
}  // namespace script_line

}  // namespace ry
