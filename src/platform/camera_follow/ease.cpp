/*
 * Maps clamped progress through short polynomials: at 0.25, EaseIn gives 0.0625, EaseOut 0.4375
 * and EaseInOut 0.15625.
 */
#include "platform/camera_follow/ease.h"

#include "platform/core/math.h"

namespace ry {

float Ease(EaseType type, float t) {
  t = mathf::Clamp01(t);
  switch (type) {
    case EaseType::Linear: return t;
    case EaseType::EaseIn: return t * t;
    case EaseType::EaseOut: return t * (2 - t);
    case EaseType::EaseInOut: return t * t * (3 - 2 * t);
  }
  return t;
}

}  // namespace ry
