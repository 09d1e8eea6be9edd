// An animation curve: a value as a function of time, given by keyframes with tangents.
//
// Between two keys the value follows the cubic Hermite spline through both keys with the
// first key's out-tangent and the second key's in-tangent (slopes in value per second).
// An infinite tangent on either side makes that segment a step: it holds the first key's
// value until the second key. Before the first key the curve holds the first value, after
// the last key the last value. A curve with one key is that key's value everywhere; an
// empty curve is 0.
#pragma once
#include <vector>

namespace ry {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are kept sorted by time.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line from (t0, v0) to (t1, v1), flat outside.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // From (t0, v0) to (t1, v1), starting and ending with zero slope.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  // The value v from t0 to t1 (and, clamped, everywhere).
  static AnimationCurve Constant(float t0, float t1, float v);

  float Evaluate(float time) const;

  // Inserts a key, keeping the keys sorted (a key at the same time as another goes after it).
  void AddKey(Keyframe key);
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  bool empty() const { return keys_.empty(); }
  // Time of the first and last key (0 for an empty curve).
  float startTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace ry
