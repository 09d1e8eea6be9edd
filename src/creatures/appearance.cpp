#include "creatures/appearance.h"

#include "platform/core/core.h"

using namespace ry;

namespace {
// Channel by channel, unclamped; alpha stays as it is.
Color Minus(Color c, float d) { return {c.r - d, c.g - d, c.b - d, c.a}; }
void Paint(const std::vector<Ref<SpriteRenderer>>& list, Color c) {
  for (auto& r : list)
    if (SpriteRenderer* s = r.get()) s->color = c;
}
}  // namespace

void RandomColor::Awake() {
  Color shirt = Random::ColorHSV(0, 1, 0, 1, 0, 1);
  Paint(_frontShirtSpriteRenderers, shirt);
  Paint(_shirtSpriteRenderers, Minus(shirt, _difference));
  Paint(_backShirtSpriteRenderers, Minus(Minus(shirt, _difference), _difference));
  Color trousers = Random::ColorHSV(0, 1, 0, 1, 0, 1);
  Paint(_frontPantsSpriteRenderers, trousers);
  Paint(_backPantsSpriteRenderers, Minus(trousers, _difference));
  Color boots = Random::ColorHSV(0, 1, 0, 1, 0, 1);
  if (SpriteRenderer* s = _frontBootSpriteRenderer.get()) s->color = boots;
  if (SpriteRenderer* s = _backBootSpriteRenderer.get()) s->color = Minus(boots, _difference);
}

void PoseGhost::Awake() {
  _color.a = 0;
  _spriteRenderers.clear();
  for (SpriteRenderer* r : GetComponentsInChildren<SpriteRenderer>(true)) {
    _spriteRenderers.emplace_back(r);
    r->color = _color;
  }
}
