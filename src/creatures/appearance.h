// How a person looks: random clothes colours, and the invisible pose skeleton.
#pragma once
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/sprite_renderer.h"

// The clothes pieces of a person, near side to far side.
struct RandomColorDef {
  float _difference = 10;  // per channel, each farther layer
  std::vector<ry::Ref<ry::SpriteRenderer>> _frontShirtSpriteRenderers;
  std::vector<ry::Ref<ry::SpriteRenderer>> _shirtSpriteRenderers;
  std::vector<ry::Ref<ry::SpriteRenderer>> _backShirtSpriteRenderers;
  std::vector<ry::Ref<ry::SpriteRenderer>> _frontPantsSpriteRenderers;
  std::vector<ry::Ref<ry::SpriteRenderer>> _backPantsSpriteRenderers;
  ry::Ref<ry::SpriteRenderer> _frontBootSpriteRenderer;
  ry::Ref<ry::SpriteRenderer> _backBootSpriteRenderer;
};

class RandomColor : public ry::Component {
  RY_COMPONENT(RandomColor)
 public:
  RandomColor() = default;
  explicit RandomColor(RandomColorDef def) : _def(std::move(def)) {}
  const RandomColorDef& definition() const { return _def; }
  void Awake() override;

  // The three colours drawn on creation (the farther layers are shades of them), and
  // dressing the person in given ones (a person loaded from a save looks as it did).
  ry::Color shirt() const { return _shirt; }
  ry::Color trousers() const { return _trousers; }
  ry::Color boots() const { return _boots; }
  void Dress(ry::Color shirt, ry::Color trousers, ry::Color boots);

 private:
  RandomColorDef _def;
  ry::Color _shirt, _trousers, _boots;
};

class PoseGhost : public ry::Component {
  RY_COMPONENT(PoseGhost)
 public:
  PoseGhost() = default;
  explicit PoseGhost(ry::Color color) : _color(color) {}
  void Awake() override;

 private:
  ry::Color _color{1, 1, 1, 1};
  std::vector<ry::Ref<ry::SpriteRenderer>> _spriteRenderers;
};
