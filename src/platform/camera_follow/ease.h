// Easing functions: progress 0..1 in, eased progress 0..1 out (0 at 0, 1 at 1).
#pragma once

namespace ry {

enum class EaseType {
  Linear,
  EaseIn,     // starts slowly (quadratic)
  EaseOut,    // ends slowly (quadratic)
  EaseInOut,  // starts and ends slowly (smoothstep)
};

// t is clamped to 0..1 first.
float Ease(EaseType type, float t);

}  // namespace ry
