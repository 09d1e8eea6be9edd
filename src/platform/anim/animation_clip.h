// A pose clip: keyframed local placements of named bones over time.
//
// Each track names one bone (an object below the animator, found by name) and carries a
// curve of its local z rotation in degrees and, optionally, curves of its local x and y
// position. A looping clip wraps its time into [0, length); a clip that does not loop
// holds its last frame from `length` on (and its first before 0).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/animation_curve.h"
#include "platform/core/math.h"

namespace ry {

struct BoneTrack {
  std::string bone;
  std::optional<AnimationCurve> rotation;                 // local z angle, degrees
  std::optional<AnimationCurve> positionX, positionY;     // local position; both or neither
};

// One bone's placement at a moment of a clip; unset parts are not animated by the clip.
struct BonePose {
  std::string bone;
  std::optional<float> rotation;
  std::optional<Vec2> position;
};

class AnimationClip {
 public:
  AnimationClip() = default;
  AnimationClip(std::string name, float length, bool loop = true)
      : name_(std::move(name)), length_(length < 0 ? 0 : length), loop_(loop) {}

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  float length() const { return length_; }
  void SetLength(float seconds) { length_ = seconds < 0 ? 0 : seconds; }
  bool loop() const { return loop_; }
  void SetLoop(bool on) { loop_ = on; }

  // Sets (or replaces) the rotation curve of a bone.
  void SetRotationCurve(const std::string& bone, AnimationCurve degrees);
  // Sets (or replaces) the local position curves of a bone.
  void SetPositionCurves(const std::string& bone, AnimationCurve x, AnimationCurve y);
  const std::vector<BoneTrack>& tracks() const { return tracks_; }
  const BoneTrack* FindTrack(const std::string& bone) const;

  // The clip's own time for a time since the clip started: wrapped when looping,
  // clamped to [0, length] otherwise.
  float LocalTime(float time) const;
  // Every track's placement at `time` (since the clip started), in track order.
  std::vector<BonePose> Sample(float time) const;

 private:
  BoneTrack& TrackFor(const std::string& bone);

  std::string name_;
  float length_ = 0;
  bool loop_ = true;
  std::vector<BoneTrack> tracks_;
};

}  // namespace ry
