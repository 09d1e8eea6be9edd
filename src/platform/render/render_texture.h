// A picture a camera draws into (pose previews), usable as a texture by the UI.
// A colour texture only: sprite masks work inside it too (they draw into a picture of
// their own). Its GPU side is made on first use once a GL context exists; headless it
// only has a size.
// The first texture row is the top of what the camera sees, as with every other
// texture here, so the UI shows it with the usual texture coordinates.
#pragma once
#include <cstdint>

#include "platform/render/image.h"

namespace ry {

class RenderTexture {
 public:
  RenderTexture(int width, int height);
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // The GL colour texture (for ImGui: (ImTextureID)(intptr_t)texture()); 0 without GL.
  uint32_t texture();
  // Binds it for drawing; false without GL or when the GPU refused the framebuffer.
  bool Bind();
  // What was last drawn into it, top row first; empty without GL.
  Image ReadPixels();

 private:
  bool Ensure();
  void Release();
  int width_, height_;
  uint32_t generation_ = 0;
  uint32_t fbo_ = 0, color_ = 0;
  bool complete_ = false;
};

}  // namespace ry
