#include "platform/render/material.h"

namespace ry {

Material::Material(ShaderId shader) : shader_(shader) {
  // Every property the shader reads starts at its default, so one material never
  // inherits another's value from the shared program.
  if (shader == ShaderId::Outline) {
    name = "Outline";
    floats_ = {{"_OutlineAlpha", 0.0f}, {"_OutlineWidth", 2.0f},
               {"_OutlineR", 1.0f},     {"_OutlineG", 1.0f},     {"_OutlineB", 1.0f}};
  } else {
    name = "Sprite";
  }
}

const std::shared_ptr<Material>& Material::Default() {
  static const std::shared_ptr<Material> def = Create(ShaderId::Sprite);
  return def;
}

float Material::GetFloat(const std::string& property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

}  // namespace ry
