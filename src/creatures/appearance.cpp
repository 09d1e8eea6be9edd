/*
 * Colours a person's clothes from three base colours, random on waking or handed in later, and
 * turns the sprites under a pose skeleton fully transparent.
 */
#include "creatures/appearance.h"

#include "platform/core/core.h"

using namespace ry;

namespace {
// Channel by channel, unclamped; alpha stays as it is.
Color Minus(Color c, float d) { return {c.r - d, c.g - d, c.b - d, c.a}; }
// Entries whose renderer is gone are skipped.
void Paint(const std::vector<Ref<SpriteRenderer>>& list, Color c) {
  for (auto& r : list)
    if (SpriteRenderer* s = r.get()) s->color = c;
}
}  // namespace

void RandomColor::Awake() {
  Color shirt = Random::ColorHSV(0, 1, 0, 1, 0, 1);
  Color trousers = Random::ColorHSV(0, 1, 0, 1, 0, 1);
  Color boots = Random::ColorHSV(0, 1, 0, 1, 0, 1);
  Dress(shirt, trousers, boots);
}

void RandomColor::Dress(Color shirt, Color trousers, Color boots) {
  const float d = _def._difference;
  // The base colours are kept unshaded, and each shade below is worked out from them, so dressing
  // again never adds up the differences.
  _shirt = shirt;
  _trousers = trousers;
  _boots = boots;
  Paint(_def._frontShirtSpriteRenderers, shirt);
  Paint(_def._shirtSpriteRenderers, Minus(shirt, d));
  // Two steps down from the front layer: with a difference of 0.1, red 0.8 becomes 0.6.
  Paint(_def._backShirtSpriteRenderers, Minus(Minus(shirt, d), d));
  Paint(_def._frontPantsSpriteRenderers, trousers);
  Paint(_def._backPantsSpriteRenderers, Minus(trousers, d));
  if (SpriteRenderer* s = _def._frontBootSpriteRenderer.get()) s->color = boots;
  if (SpriteRenderer* s = _def._backBootSpriteRenderer.get()) s->color = Minus(boots, d);
}

void PoseGhost::Awake() {
  // Only alpha is cleared; the sprites still take on the ghost's red, green and blue.
  _color.a = 0;
  _spriteRenderers.clear();
  for (SpriteRenderer* r : GetComponentsInChildren<SpriteRenderer>(true)) {
    _spriteRenderers.emplace_back(r);
    r->color = _color;
  }
}
