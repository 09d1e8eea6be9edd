/*
 * Encodes an image as an RGBA PNG through stb_image_write, first refusing a buffer too short for
 * its dimensions, which stb would read past.
 */
#include "platform/render/image.h"

#include <stb/stb_image_write.h>

namespace ry {

bool Image::SavePng(const std::string& path, std::string* error) const {
  if (empty() || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    if (error) *error = "empty image";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace ry
