// Named object layers (0..31). Physics filters collisions and queries by them.
#pragma once
#include <cstdint>
#include <string>

namespace ry {

class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;
  static constexpr int kUI = 5;
  static constexpr int kEnvironment = 8;
  static constexpr int kGarbage = 9;
  static constexpr int kCreature = 10;  // people's body parts
  static constexpr int kHeavy = 11;     // things heavy enough to crush a body part
  // -1 when no layer has that name.
  static int NameToLayer(const std::string& name);
  static std::string LayerToName(int layer);
  static void Define(int layer, const std::string& name);
  // Bit mask of the named layers.
  template <class... Names> static uint32_t Mask(const Names&... names) {
    uint32_t m = 0;
    ((m |= Bit(NameToLayer(names))), ...);
    return m;
  }
  static uint32_t Bit(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }
  static constexpr uint32_t kAll = 0xFFFFFFFFu;
  // What ray casts and overlap queries see unless told otherwise: every layer but "Ignore Raycast".
  static constexpr uint32_t kDefaultRaycast = ~(1u << kIgnoreRaycast);
};

}  // namespace ry
