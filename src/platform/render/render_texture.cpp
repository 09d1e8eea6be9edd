/*
 * Ties a colour texture and its framebuffer to the GL context that made them. Drawing, reading
 * back and texture() go through Ensure, which builds the pair on first use and again once
 * Generation() has changed. Release deletes the pair only while that generation still holds.
 */
#include "platform/render/render_texture.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/gl.h"

namespace ry {

using namespace gl;

// Sizes are clamped to 1..8192, so 0 x 9000 becomes 1 x 8192.
RenderTexture::RenderTexture(int width, int height)
    : width_(std::clamp(width, 1, 8192)), height_(std::clamp(height, 1, 8192)) {}

RenderTexture::~RenderTexture() { Release(); }

void RenderTexture::Release() {
  // Names from an earlier context could now belong to other objects, so those are dropped
  // undeleted.
  if (generation_ != 0 && generation_ == Generation() && Available()) {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) {
      ForgetTexture(color_);
      glDeleteTextures(1, &color_);
    }
  }
  fbo_ = color_ = 0;
  generation_ = 0;
  complete_ = false;
}

bool RenderTexture::Ensure() {
  if (!Available()) return false;
  // A refused framebuffer is remembered too: calls return false without retrying until the context
  // changes.
  if (generation_ == Generation()) return complete_;
  fbo_ = color_ = 0;  // made under a context that is gone
  generation_ = Generation();
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  RememberTextureSize(color_, width_, height_);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete_) Log::Error("render texture " + std::to_string(width_) + "x" + std::to_string(height_) +
                             ": framebuffer incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete_;
}

uint32_t RenderTexture::texture() { return Ensure() ? color_ : 0; }

bool RenderTexture::Bind() {
  if (!Ensure()) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return true;
}

Image RenderTexture::ReadPixels() {
  Image img;
  if (!Bind()) return img;
  img.width = width_;
  img.height = height_;
  img.rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  // Rows must be tightly packed to fit the buffer: at alignment 8, a 3-pixel row of 12 bytes would
  // take 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Needs no row flip, as cameras draw here with y inverted.
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return img;
}

}  // namespace ry
