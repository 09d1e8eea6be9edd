/*
 * Keeps one table of layer names, filled on first use, that lookups read in both directions and
 * Define overwrites.
 */
#include "platform/core/layers.h"

#include <array>

namespace ry {
namespace {
std::array<std::string, Layers::kCount>& Names() {
  static std::array<std::string, Layers::kCount> n = [] {
    std::array<std::string, Layers::kCount> a{};
    a[0] = "Default";
    a[1] = "TransparentFX";
    a[2] = "Ignore Raycast";
    a[4] = "Water";
    a[5] = "UI";
    a[8] = "Environment";
    a[9] = "Garbage";
    a[10] = "Creature";
    a[11] = "Heavy";
    return a;
  }();
  return n;
}
}  // namespace

int Layers::NameToLayer(const std::string& name) {
  auto& n = Names();
  // Unnamed slots hold empty strings, so an empty name must be refused or it would match one. If
  // two layers share a name, the lower number wins.
  for (int i = 0; i < kCount; ++i)
    if (!name.empty() && n[i] == name) return i;
  return -1;
}
std::string Layers::LayerToName(int layer) {
  return layer >= 0 && layer < kCount ? Names()[layer] : std::string();
}
void Layers::Define(int layer, const std::string& name) {
  if (layer >= 0 && layer < kCount) Names()[layer] = name;
}

}  // namespace ry
