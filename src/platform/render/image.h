// An RGBA picture in memory, top row first: what a frame or a render texture read back holds.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ry {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows from the top

  bool empty() const { return rgba.empty(); }
  // The pixel at column x, row y (0 = top); zeros outside the picture.
  std::array<uint8_t, 4> At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
  // Writes a PNG; false with a reason on failure.
  bool SavePng(const std::string& path, std::string* error = nullptr) const;
};

}  // namespace ry
