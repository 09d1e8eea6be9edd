/*
 * Stores curves by bone name and evaluates them all at one moment. Sample first maps the time
 * through LocalTime, so the curves see only times within the clip.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace ry {

// Finds the bone's track or adds an empty one. The reference holds only until another track is
// added, which may move the vector's contents.
BoneTrack& AnimationClip::TrackFor(const std::string& bone) {
  for (BoneTrack& t : tracks_)
    if (t.bone == bone) return t;
  tracks_.push_back(BoneTrack{bone, std::nullopt, std::nullopt, std::nullopt});
  return tracks_.back();
}

void AnimationClip::SetRotationCurve(const std::string& bone, AnimationCurve degrees) {
  TrackFor(bone).rotation = std::move(degrees);
}

void AnimationClip::SetPositionCurves(const std::string& bone, AnimationCurve x, AnimationCurve y) {
  BoneTrack& t = TrackFor(bone);
  t.positionX = std::move(x);
  t.positionY = std::move(y);
}

const BoneTrack* AnimationClip::FindTrack(const std::string& bone) const {
  for (const BoneTrack& t : tracks_)
    if (t.bone == bone) return &t;
  return nullptr;
}

float AnimationClip::LocalTime(float time) const {
  if (!std::isfinite(time) || length_ <= 0) return 0.0f;
  if (loop_) {
    float t = mathf::Repeat(time, length_);
    // Rounding can land the wrapped time on the length itself; that counts as the start, keeping
    // the range [0, length). In a clip of 2 seconds, 5 becomes 1.
    return t >= length_ ? 0.0f : t;
  }
  return std::clamp(time, 0.0f, length_);
}

std::vector<BonePose> AnimationClip::Sample(float time) const {
  float t = LocalTime(time);
  std::vector<BonePose> out;
  out.reserve(tracks_.size());
  for (const BoneTrack& tr : tracks_) {
    BonePose p{tr.bone, std::nullopt, std::nullopt};
    if (tr.rotation) p.rotation = tr.rotation->Evaluate(t);
    if (tr.positionX && tr.positionY) p.position = Vec2{tr.positionX->Evaluate(t), tr.positionY->Evaluate(t)};
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace ry
