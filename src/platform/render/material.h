// Materials: which built-in shader draws a sprite or an icon, and that shader's named
// float properties. A material is shared by every renderer holding it; Copy() makes one
// that can change on its own (each toolbar button outlines its icon separately).
#pragma once
#include <map>
#include <memory>
#include <string>

namespace ry {

enum class ShaderId {
  Sprite,   // texture times colour
  Outline,  // the sprite plus an outline around its opaque pixels:
            //   "_OutlineAlpha" (1 shows the outline, 0 hides it), "_OutlineWidth" (texels),
            //   "_OutlineR", "_OutlineG", "_OutlineB" (outline colour, 0..1)
};

class Material {
 public:
  // A material with the shader's properties at their defaults.
  explicit Material(ShaderId shader = ShaderId::Sprite);
  static std::shared_ptr<Material> Create(ShaderId shader = ShaderId::Sprite) {
    return std::make_shared<Material>(shader);
  }
  // The outline material with its outline hidden.
  static std::shared_ptr<Material> CreateOutline() { return Create(ShaderId::Outline); }
  // The material renderers without one use.
  static const std::shared_ptr<Material>& Default();
  std::shared_ptr<Material> Copy() const { return std::make_shared<Material>(*this); }

  ShaderId shader() const { return shader_; }
  std::string name;

  void SetFloat(const std::string& property, float value) { floats_[property] = value; }
  // 0 when the material has no such property.
  float GetFloat(const std::string& property) const;
  bool HasFloat(const std::string& property) const { return floats_.count(property) != 0; }
  const std::map<std::string, float>& floats() const { return floats_; }

 private:
  ShaderId shader_;
  std::map<std::string, float> floats_;
};

}  // namespace ry
