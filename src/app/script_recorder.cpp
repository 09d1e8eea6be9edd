/*
 * Sits between an input source and the game, passing input through while writing it as script
 * lines. Sample compares the state before and after the source fills it and writes the events that
 * lead from one to the other, numbered by frame. FrameTime and Note belong to the frame last
 * sampled, so they come after its Sample call. A quit request adds the closing line through End.
 */
#include "app/script_recorder.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/core/log.h"
#include "platform/input/scripted_input_backend.h"

using namespace ry;

namespace app {

namespace {
using Action = ScriptEvent::MouseAction;

// The presses and releases that take a button (or key) from held-before to this frame's
// edges: the same calls, in an order that leaves the same state.
template <class Emit>
void Edges(bool heldBefore, bool down, bool up, bool held, Emit emit) {
  // The state before decides the order. A button already held that went up and down again gives
  // release, press; if it ended up released, a second release follows. One not held that ends held
  // after both edges gives press, release, press.
  if (heldBefore) {
    if (up) emit(false);
    if (down) emit(true);
    if (down && up && !held) emit(false);
  } else {
    if (down) emit(true);
    if (up) emit(false);
    if (down && up && held) emit(true);
  }
}
}  // namespace

// fclose must not be given null, which is what `file_` is when opening failed.
ScriptRecorder::~ScriptRecorder() {
  if (file_) std::fclose(file_);
}

// Binary mode keeps the line ends as plain \n on every platform. `error` may be null.
bool ScriptRecorder::Open(const std::string& path, const std::vector<std::string>& header, std::string* error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot write the script " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  for (const std::string& h : header) Write("# " + h);
  std::fflush(file_);
  return true;
}

// Without an open file this does nothing, so Sample still passes input on.
void ScriptRecorder::Write(const std::string& line) {
  if (!file_) return;
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
}

void ScriptRecorder::Note(const std::string& text) {
  // Sample has already advanced `frame_`: after sampling frame 5 it is 6, and the note says 5.
  // Before the first Sample the number is held at 0.
  std::string line = "# frame " + std::to_string(std::max(frame_ - 1, 0)) + ": " + text;
  // A line break would end the comment and leave the rest of the text to be read as an event.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  Write(line);
}

void ScriptRecorder::Sample(InputState& next) {
  // The copy has to be taken before the source changes `next`, as every comparison below is
  // against it.
  const InputState before = next;
  source_.Sample(next);
  const int f = frame_++;
  auto put = [&](const ScriptEvent& e) { Write(script_line::Event(f, e)); };

  // The move is written ahead of the buttons, whose events carry no position of their own.
  if (next.mousePosition != before.mousePosition) {
    put(ScriptEvent::Mouse(Action::Move, ScriptPoint::Screen(next.mousePosition.x, next.mousePosition.y)));
  }
  for (int b = 0; b < kMouseButtonCount; ++b) {
    Edges(before.MouseHeld(b), next.MouseDown(b), next.MouseUp(b), next.MouseHeld(b),
          [&](bool press) { put(ScriptEvent::Mouse(press ? Action::Down : Action::Up, std::nullopt, b)); });
  }
  if (next.wheelDelta != 0) put(ScriptEvent::Wheel(next.wheelDelta));

  std::vector<std::string> keys(next.keysDown.begin(), next.keysDown.end());
  keys.insert(keys.end(), next.keysUp.begin(), next.keysUp.end());
  // A key in both lists must go through Edges once, since one call covers both edges; sorting
  // brings the duplicates together for unique.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (const std::string& k : keys) {
    Edges(before.keysHeld.count(k) != 0, next.keysDown.count(k) != 0, next.keysUp.count(k) != 0,
          next.keysHeld.count(k) != 0, [&](bool press) { put(ScriptEvent::Key(k, press)); });
  }
  if (!next.text.empty()) put(ScriptEvent::Text(next.text));

  // Fingers in list order, so new ones are listed in the same order on replay; then the
  // changes the frame held back, which the replay holds back the same way.
  for (const Touch& t : next.touches) {
    const Touch* old = before.FindTouch(t.fingerId);
    // Unchanged since the carry-over (which also applies last frame's held-back changes).
    if (old && old->phase == t.phase && old->position == t.position && old->deltaPosition == t.deltaPosition) continue;
    ScriptPoint at = ScriptPoint::Screen(t.position.x, t.position.y);
    switch (t.phase) {
      case TouchPhase::Began:
        put(ScriptEvent::Touch(t.fingerId, TouchPhase::Began, at));
        break;
      case TouchPhase::Moved:
        put(ScriptEvent::Touch(t.fingerId, TouchPhase::Moved, at));
        break;
      case TouchPhase::Stationary:
        // A resting finger is written only if it is new or its position differs from the one
        // carried over.
        if (!old || old->position != t.position) put(ScriptEvent::Touch(t.fingerId, TouchPhase::Stationary, at));
        break;
      case TouchPhase::Ended:
      case TouchPhase::Cancelled:
        put(ScriptEvent::Touch(t.fingerId, t.phase, at));
        break;
    }
  }
  // Entries up to the old size were there before this frame, so only those added behind them are
  // written: from 1 to 3 entries, indexes 1 and 2.
  for (size_t i = before.deferredTouches.size(); i < next.deferredTouches.size(); ++i) {
    const TouchEvent& d = next.deferredTouches[i];
    std::optional<ScriptPoint> at;
    if (d.position) at = ScriptPoint::Screen(d.position->x, d.position->y);
    put(ScriptEvent::Touch(d.fingerId, d.phase, at));
  }

  // A size change is not written as an event, so it is reported, once per recording.
  if ((next.windowWidth != before.windowWidth || next.windowHeight != before.windowHeight) && !warnedResize_) {
    warnedResize_ = true;
    Log::Warning("The window changed size while recording " + path_ +
                 "; a replay plays at the size given with --windowed");
  }
  if (next.quitRequested) End(f);
}

void ScriptRecorder::FrameTime(float seconds) {
  const int f = frame_ - 1;
  if (f < 0) return;
  // Writes a line only when the time changes: 100 frames of one length followed by a longer one
  // give two lines. Comparing bits keeps the match exact, and a NaN equals itself instead of being
  // written every frame.
  if (frameTimeSet_ && std::bit_cast<uint32_t>(seconds) == std::bit_cast<uint32_t>(frameTime_)) {
    if (file_) std::fflush(file_);
    return;
  }
  frameTimeSet_ = true;
  frameTime_ = seconds;
  Write(script_line::FrameTime(f, seconds));
  // Flushed every frame, so a crash later on does not lose the lines so far.
  if (file_) std::fflush(file_);
}

void ScriptRecorder::End(int frame) {
  // Only the first call writes the quit line; the file stays open until the destructor.
  if (ended_) return;
  ended_ = true;
  Write(script_line::Quit(frame));
  if (file_) std::fflush(file_);
}

}  // namespace app
