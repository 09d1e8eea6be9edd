// The screen the game draws to: size in pixels (also set in headless runs, so screen
// positions mean the same with and without a window).
#pragma once

namespace ry {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  // Pixels per logical point on high-DPI displays (1 elsewhere).
  static float dpiScale() { return dpiScale_; }
  static void Set(int w, int h, float dpiScale = 1.0f) {
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
    dpiScale_ = dpiScale > 0 ? dpiScale : 1.0f;
  }

 private:
  static inline int width_ = 1280;
  static inline int height_ = 720;
  static inline float dpiScale_ = 1.0f;
};

}  // namespace ry
