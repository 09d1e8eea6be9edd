// Where the player hears from: the game sets it to the main camera's position every frame.
// Positional sources are panned and attenuated relative to it (see AudioSource).
#pragma once
#include "platform/core/math.h"

namespace ry {

class AudioListener {
 public:
  static Vec2 position() { return position_; }
  static void SetPosition(Vec2 p) { position_ = p; }

 private:
  static inline Vec2 position_{};
};

}  // namespace ry
