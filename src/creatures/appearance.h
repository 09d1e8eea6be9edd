// How a person looks: random clothes colours, and the invisible pose skeleton.
#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/sprite_renderer.h"

class RandomColor : public ry::Component {
  RY_COMPONENT(RandomColor)
 public:
  float _difference = 10;  // per channel, each farther layer
  std::vector<ry::Ref<ry::SpriteRenderer>> _frontShirtSpriteRenderers;
  std::vector<ry::Ref<ry::SpriteRenderer>> _shirtSpriteRenderers;
  std::vector<ry::Ref<ry::SpriteRenderer>> _backShirtSpriteRenderers;
  std::vector<ry::Ref<ry::SpriteRenderer>> _frontPantsSpriteRenderers;
  std::vector<ry::Ref<ry::SpriteRenderer>> _backPantsSpriteRenderers;
  ry::Ref<ry::SpriteRenderer> _frontBootSpriteRenderer;
  ry::Ref<ry::SpriteRenderer> _backBootSpriteRenderer;
  void Awake() override;
};

class PoseGhost : public ry::Component {
  RY_COMPONENT(PoseGhost)
 public:
  ry::Color _color{1, 1, 1, 1};
  void Awake() override;

 private:
  std::vector<ry::Ref<ry::SpriteRenderer>> _spriteRenderers;
};
