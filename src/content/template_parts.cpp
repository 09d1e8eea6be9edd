#include "content/template_parts.h"

#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

namespace content {

SpriteRenderer* StretchedLook(GameObject* go, const char* sprite, Vec2 size, Color fallback, int order) {
  auto* r = go->AddComponent<SpriteRenderer>();
  const Sprite* s = Sprites::Get(sprite);
  r->sprite = s ? s : Sprites::Square();
  if (!s) r->color = fallback;
  r->drawMode = SpriteDrawMode::Sliced;
  r->size = size;
  r->sortingOrder = order;
  return r;
}

SpriteRenderer* OwnSizeLook(GameObject* go, const char* sprite, Vec2 size, Color fallback, int order) {
  auto* r = go->AddComponent<SpriteRenderer>();
  const Sprite* s = Sprites::Get(sprite);
  r->sprite = s ? s : Sprites::Square();
  if (!s) {
    r->color = fallback;
    r->drawMode = SpriteDrawMode::Sliced;
    r->size = size;
  }
  r->sortingOrder = order;
  return r;
}

Rigidbody2D* DynamicBody(GameObject* go) {
  auto* rb = go->AddComponent<Rigidbody2D>();
  rb->SetUseAutoMass(true);
  return rb;
}

}  // namespace content
