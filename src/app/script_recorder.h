// Records a session's input as a --script file whose replay plays the same frames.
//
// It sits between the frame loop and the real input source: each Sample lets the source
// fill the frame, then writes the lines that turn the previous frame's carried-over state
// into this one (mouse moves and buttons, keys, wheel, typed text, every finger change).
// The loop adds each frame's time step (written when it changes) and the frame the session
// ended at, so the replay runs the same number of frames with the same steps. Lines are
// flushed every frame: a session that crashes keeps its input up to the crash.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/input/input_device.h"

namespace app {

class ScriptRecorder : public ry::InputBackend {
 public:
  explicit ScriptRecorder(ry::InputBackend& source) : source_(source) {}
  ~ScriptRecorder() override;
  ScriptRecorder(const ScriptRecorder&) = delete;
  ScriptRecorder& operator=(const ScriptRecorder&) = delete;

  // Starts the file with `header` as comment lines. False (with `error`) when it cannot be created.
  bool Open(const std::string& path, const std::vector<std::string>& header, std::string* error);
  const std::string& path() const { return path_; }

  void Sample(ry::InputState& next) override;
  // The time step of the frame just sampled.
  void FrameTime(float seconds);
  // A comment line about the frame just sampled.
  void Note(const std::string& text);
  // The session ended at the start of `frame` (that frame is not played).
  void End(int frame);

 private:
  void Write(const std::string& line);

  ry::InputBackend& source_;
  std::FILE* file_ = nullptr;
  std::string path_;
  int frame_ = 0;  // the frame the next Sample records
  bool frameTimeSet_ = false;
  float frameTime_ = 0;
  bool ended_ = false;
  bool warnedResize_ = false;
};

}  // namespace app
